// Module UPCASE: raises a-z to A-Z in single-byte characters only, so the
// second byte of a double-byte character is never changed. Nothing else.
#include "drfcnv/str_srv.h"

void UPCASE(std::string& text) {
    text.resize(strsrv::Fit(text, 255).size());
    for (size_t i = 0; i < text.size(); i += strsrv::CharLen(text, i))
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
}
