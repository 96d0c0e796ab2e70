// Fuzz target of the building-database file reader: any bytes either fail
// without records or give a database whose file the reader reads back to the
// same file bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "buildingdb/buildingdb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZRDB db;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!buildingdb::Parse(bytes, db.houses, db.lands)) {
        if (!db.houses.empty() || db.lands.Num() != 0) __builtin_trap();
        return 0;
    }
    if (db.lands.Num() > ZrLndDB::kMax) __builtin_trap();
    for (const ZR_HOUSE& h : db.houses)
        if (h.RecordNo() == ZR_END) __builtin_trap();
    std::string once;
    if (!buildingdb::Format(db, once)) __builtin_trap();
    ZRDB again;
    if (!buildingdb::Parse(once, again.houses, again.lands)) __builtin_trap();
    std::string twice;
    if (!buildingdb::Format(again, twice) || twice != once) __builtin_trap();
    return 0;
}
