// Module BAISTCUT: the leading part of a text of at most n bytes, made of
// whole characters. Nothing else.
#include <algorithm>

#include "drfcnv/str_srv.h"

void BAISTCUT(std::string_view src, int16_t n, std::string& dst) {
    std::string_view s = strsrv::Fit(src, 255);
    dst.clear();
    if (s.empty() || n <= 0) return;
    size_t limit = std::min<size_t>(static_cast<size_t>(n), s.size());
    size_t i = 0;
    while (i < s.size()) {
        size_t len = strsrv::CharLen(s, i);
        if (i + len > limit) break;
        i += len;
    }
    dst.assign(s.substr(0, i));
}
