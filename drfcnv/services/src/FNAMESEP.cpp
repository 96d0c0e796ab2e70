// Module FNAMESEP: splits a path into the path without its extension and the
// extension (after the first "." of the file name). Nothing else.
#include "drfcnv/str_srv.h"

void FNAMESEP(std::string_view path, std::string& base, std::string& ext) {
    std::string name;
    PATHSEP(path, base, name);
    ext.clear();
    size_t dot = name.find('.');
    if (dot != std::string::npos) {
        base.append(name, 0, dot);
        ext.assign(strsrv::Fit(std::string_view(name).substr(dot + 1), 16));
    } else {
        base.assign(strsrv::Fit(path, 80));
    }
    base.resize(strsrv::Fit(base, 80).size());
}
