// Module BAISTCUT: the leading part of a text of at most n bytes, made of
// whole characters. Nothing else.
#include "drfcnv/str_srv.h"

void BAISTCUT(std::string_view src, int16_t n, std::string& dst) {
    std::string_view s = strsrv::Fit(src, 255);
    dst.clear();
    if (s.empty() || n <= 0) return;
    dst.assign(s.substr(0, strsrv::CutPoint(s, static_cast<size_t>(n))));
}
