// Module BAILENG: the character count of a text (double-byte characters count
// once). Nothing else.
#include "drfcnv/str_srv.h"

int16_t BAILENG(const std::string& st) { return BAILENGTHLONG(st); }
