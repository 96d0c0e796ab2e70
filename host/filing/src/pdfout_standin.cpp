// Test stand-in of the PDF helper library: the settings dialog is recorded,
// the PDF settings and the name-making result are scripted, and a made name
// is "C:\PDF\<document>.pdf".
#include "record.h"

namespace owl {
class TWindow;
}
using filing::Answer;
using filing::Num;
using filing::Ptr;

extern "C" void PDFINFODLG(unsigned char kind, owl::TWindow* w) { Answer("PDFINFODLG", {Num(kind), Ptr(w)}, 0); }

extern "C" int GETPDFINFO(unsigned char kind) { return Answer("GETPDFINFO", {Num(kind)}, 0); }

extern "C" int GETPDFNAME(char* out, const char* document, unsigned char kind) {
    const int code = Answer("GETPDFNAME", {document ? document : "(null)", Num(kind)}, 0);
    if (code == 0) filing::Fill(out, std::string("C:\\PDF\\") + (document ? document : "") + ".pdf");
    return code;
}
