// The PDF helper library PdfOut: per-kind PDF name settings in the binder's
// DPDF_<kind>.INI, the settings dialog, the name maker, and printing a page
// into a PDF through the distiller's PostScript printer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace owl {
class TWindow;
class TPrintDC;
}  // namespace owl
struct DEVMODE;

extern "C" {
// Settings dialog of the kind on `parent`: 1 when closed with OK (settings
// written), else 0.
int PDFINFODLG(unsigned char kind, owl::TWindow* parent);
// The kind's CHEK value: 0 online folder, 1 fixed folder, 2 ask every time.
int GETPDFINFO(unsigned char kind);
// Fills `outputPath` (260 bytes) with the next PDF path of the kind: -1 ask
// the user, 0 made, 1 characters not allowed, 2 every number taken, 3 folder
// cannot be made, 4 empty name, 5 path too long.
int GETPDFNAME(char* outputPath, const char* documentName, unsigned char kind);

// 0 made; 1 no device mode; 2 no distiller or printer; 3 no printer DC; 4 no
// DC object. Paper length and width in tenths of a millimetre.
int DISTILLER_START(const char* psPath, unsigned short length, unsigned short width, DEVMODE** devMode,
                    owl::TPrintDC** dc);
// 0 done; 1 clean-up only (run 0); 2 distiller not started; 3 the distiller
// answered -1; 4 another answer or no answer.
int DISTILLER_END(int run, int show, const char* pdfPath, const char* psPath, DEVMODE* devMode,
                  owl::TPrintDC* dc);
DEVMODE* DISTILLER_CREATEDEVMODE();
void DISTILLER_DELETEDEVMODE(DEVMODE* devMode);
// Fills `buffer` (260 bytes) with the temporary PostScript path.
char* TEMPPS_GETFILENAME(char* buffer);
// -1 when the temporary PostScript file is missing or read-only, else 0 when
// it was deleted.
int TEMPPS_DELETE();
}

// The settings-file path of a kind: binder folder + "\DPDF_" + T/F/K/x + ".INI".
std::string GetPdfIniPath(int kind);
// The kind's settings: template (HEAD), fixed folder (HOLD), choice (CHEK).
struct PdfSettings {
    std::string head = "$N$";
    std::string hold = "C:\\";
    int chek = 0;
};
PdfSettings ReadPdfSettings(int kind);
// The online-application folder of a kind, with "補正用\" appended (and
// `adjusted` set) when the application there is signed or under online
// application.
std::string PdfOnlineFolder(int kind, bool* adjusted);

// The distiller's steps, for callers and tests that take them one by one.
// The program path of the registry (false when unreadable, too long or no
// such file; `path` holds what was read).
bool ReadDistillerPath(std::string& path);
// The leading number of the program's FileVersion: -1 no path, 0 no version.
int DistillerMajorVersion();
// The first local printer, in four passes (printer name, then driver name,
// with "Adobe", then with "Distiller"), whose port holds "\*.pdf".
bool FindDistillerPrinter(std::string& printer);
// Custom paper (tenths of a millimetre) merged into the device mode; true
// when the printer's printable area matches it within 10 mm on the width,
// else on the length.
bool SetDistillerPaper(const std::string& printer, DEVMODE* dm, unsigned short length, unsigned short width);
// The fix of one driver's private byte 876; true when it applied.
bool ApplyDistillerDriverFix(DEVMODE* dm, bool nt, int version);
// The job message for a distiller version: the 524-byte record below 4,
// the command line from 4; false when a quoted path does not fit its field.
bool MakeDistillerJob(int version, const std::string& ps, const std::string& pdf, uint32_t& id,
                      std::vector<unsigned char>& data);
// Sends the job to the running distiller and waits for its answer: the
// transport code (0, -5 no distiller window, -6 no answer window, -7 the
// job does not fit its record, -8 a file of the log's name could not be set
// aside) and the answer (-99 none). A file of the log's name that is there
// before the job is set aside under a unique name in its folder and given
// its name back afterwards, whatever the job's result; the log the job wrote
// is offered (a failed job) and deleted.
int SendDistillerJob(const std::string& ps, const std::string& pdf, int& answer);

// The name maker: codes 0 to 5 of GETPDFNAME; `output` as that table gives.
int MakePdfFileName(const std::string& folder, const std::string& nameTemplate,
                    const std::string& documentName, std::string& output);
// Replaces every character not allowed in a name with "@" (both bytes of a
// double-byte character); 0 for an empty text, else 1.
int SanitizePdfName(std::string& text);
// 1 when every character of the text is allowed in a name, else 0.
int IsValidPdfName(const std::string& text);
