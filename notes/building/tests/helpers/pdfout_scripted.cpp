// A PDF helper library whose name results are scripted, for the notes'
// direct-PDF tests: GETPDFINFO answers "name made by the program" and
// GETPDFNAME records the asked name and kind, fills the output with a fixed
// path and returns the scripted result "PDFTEST:GETPDFNAME" (0 by default).
#include <cstring>
#include <string>

#include "hostenv/control.h"

extern "C" int GETPDFINFO(unsigned char) { return 0; }

extern "C" int GETPDFNAME(char* outputPath, const char* documentName, unsigned char kind) {
    hostenv::RecordCall("PDFTEST:GETPDFNAME", {documentName ? documentName : "(null)", std::to_string(kind)});
    std::strcpy(outputPath, "C:\\PDF\\OUT.PDF");
    return hostenv::ScriptedResult("PDFTEST:GETPDFNAME", 0);
}
