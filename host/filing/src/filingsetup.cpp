// Stand-in of the online-application settings library: the settings dialogs
// are recorded, the online folder of a kind is "C:\KARVO\ONLINE\<kind>\"
// and the online type is scripted (1 when not).
#include "record.h"

namespace owl {
class TWindow;
}
using filing::Answer;
using filing::Num;
using filing::Ptr;

extern "C" void ONLINEINFODLG(owl::TWindow* w) { Answer("ONLINEINFODLG", {Ptr(w)}, 0); }

extern "C" void GETONLINEPATH(char* out, unsigned char kind) {
    Answer("GETONLINEPATH", {Num(kind)}, 0);
    filing::Fill(out, "C:\\KARVO\\ONLINE\\" + Num(kind) + "\\");
}

extern "C" void ONLINETTYPDLG(unsigned char kind, owl::TWindow* w) { Answer("ONLINETTYPDLG", {Num(kind), Ptr(w)}, 0); }

extern "C" int GETONLINETTYP(unsigned char kind) { return Answer("GETONLINETTYP", {Num(kind)}, 1); }
