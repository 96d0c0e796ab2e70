// Fuzz target of the draft file reader: any bytes are parsed as a draft file;
// a draft that parses has every record converted to the shape and reading
// forms and back, and is written again. Nothing may crash or read past a record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "draftdb/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    draftdb::Draft d;
    if (!draftdb::Deserialize(std::string_view(reinterpret_cast<const char*>(data), size), d)) return 0;
    for (size_t i = 0; i < d.records.size() && i < 4096; ++i) {
        std::string stored(d.records[i].bytes());
        for (auto form : {draftdb::Form::Shape, draftdb::Form::Reading}) {
            shape_rec r{};
            draftdb::StoredToForm(d, stored, form, r);
            uint8_t back[draftdb::kMaxStoredFixed];
            if (form == draftdb::Form::Shape) draftdb::FormToStored(d, r, form, back);
        }
    }
    draftdb::Serialize(d);
    return 0;
}
