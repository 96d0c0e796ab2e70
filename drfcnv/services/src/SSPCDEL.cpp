// Module SSPCDEL: removes every blank by a plain byte search. Nothing else.
#include <algorithm>

#include "drfcnv/str_srv.h"

void SSPCDEL(std::string& text) {
    text.resize(strsrv::Fit(text, 255).size());
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
}
