// Module PATHSEP: splits a path into its folder part (with the drive and the
// last "\") and its file name. A 0x5C trail byte is no separator.
#include "drfcnv/str_srv.h"

void PATHSEP(std::string_view path, std::string& dir, std::string& name) {
    std::string_view p = strsrv::Fit(path, 80);
    dir.clear();
    name.clear();
    if (size_t colon = p.find(':'); colon != std::string_view::npos) {
        dir.assign(p.substr(0, colon + 1));
        p.remove_prefix(colon + 1);
    }
    size_t last = std::string_view::npos;
    // The last byte is not examined: a path ending in "\" names no file.
    for (size_t i = 0; i + 1 < p.size(); i += strsrv::CharLen(p, i))
        if (p[i] == '\\') last = i;
    if (last != std::string_view::npos) {
        dir.append(p.substr(0, last + 1));
        name.assign(strsrv::Fit(p.substr(last + 1), 16));
    } else if (p.size() < 17) {
        name.assign(p);
    }
    dir.resize(strsrv::Fit(dir, 80).size());
}
