// The tables of the single-byte Windows code pages the platform reads
// (codepage_tables.cpp, made from Python's codecs): the upper half of each.
#pragma once

namespace codepage::tables {

extern const char16_t CP874[128];
extern const char16_t CP1250[128];
extern const char16_t CP1251[128];
extern const char16_t CP1252[128];
extern const char16_t CP1253[128];
extern const char16_t CP1254[128];
extern const char16_t CP1255[128];
extern const char16_t CP1256[128];
extern const char16_t CP1257[128];
extern const char16_t CP1258[128];

}  // namespace codepage::tables
