// Stand-in of the building registration program's online-application writer:
// records the call with the values as received.
#include "cmdcursor/cadinf.h"
#include "record.h"

namespace owl {
class TWindow;
}
struct ZRDB;

extern "C" int RegsOnline(owl::TWindow* w, CADINF* cad, ZRDB* db, short row, short col, short mode, short count,
                          const int* rows, const char* outFile) {
    std::string list;
    for (int i = 0; rows && i < count; ++i) list += (i ? "," : "") + filing::Num(rows[i]);
    return filing::Answer("RegsOnline",
                          {"filingprep2", filing::Ptr(w), cad ? cad->IniPath() : "(null)", filing::Ptr(db),
                           filing::Num(row), filing::Num(col), filing::Num(mode), filing::Num(count), list,
                           outFile ? outFile : "(null)"},
                          1);
}
