// The run of one parsed sxfexport command line, as the program entry drives
// it: the old report and destination go, the converter checks the files and
// runs both phases, a failure is reported and leaves no destination. It does
// not parse the command line nor map the result to an exit status.
#include <cstdio>

#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"
#include "win/user.h"
#include "win/winapi.h"

void ShowUnknownException(void* owner, const char* text, const char* caption) {
    MessageBox(static_cast<HWND>(owner), text, caption, MB_ICONERROR);
}

int RunConversion(const CommandLine& cl, const ConverterMaker& make) {
    if (FileExists(cl.report)) DeleteFile(cl.report.c_str());
    if (FileExists(cl.destination)) DeleteFile(cl.destination.c_str());

    int result = 0;
    std::unique_ptr<SxfConverter> converter;
    try {
        converter = make ? make(cl)
                         : std::make_unique<SxfConverter>(cl.owner, cl.source, cl.destination, cl.format,
                                                          cl.settings, cl.report);
        result = converter->CheckFiles();
        if (result == 0) result = converter->ReadDraft();
        if (result == 0) result = converter->WriteSxf();
        if (result != 0) converter->ReportResult(result);
        converter.reset();
    } catch (...) {
        ShowUnknownException(cl.owner, "Unknown Exception 処理を中止します。", cl.caption.c_str());
        // A failure that escaped its step is still a failure: the step's code.
        if (result == 0 && converter) result = converter->RunningStep();
        if (result == 0) result = SXF_ELEMENTS;
        converter.reset();
    }
    if (result != 0) {
        DeleteFile(cl.destination.c_str());
        std::fprintf(stderr, "sxfexport: result %d\n", result);
        ConvertReport(cl.report).Write("ERROR", "CODE", std::to_string(result));
    }
    return result;
}
