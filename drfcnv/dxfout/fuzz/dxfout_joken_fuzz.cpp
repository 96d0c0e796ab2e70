// Fuzz target of the DXF output-condition reader: the input is a list of
// patches (2-byte offset, 2-byte value) applied to a well-formed 27,125-byte
// condition file; the record read back must keep every table and text within
// its capacity and write back to a file of the same size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dxfout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dxfout_joken_rec base;
    base.Lknd = {{0, "HIDDEN"}, {1, ""}};
    base.font = {{0, "STANDARD", "TXT", "BIGFONT", 0, 5, 1.0}};
    std::string bytes = DXFOUTJOKENBYTES(base);
    for (size_t i = 0; i + 4 <= size; i += 4) {
        const size_t off = (data[i] | (data[i + 1] << 8)) % bytes.size();
        bytes[off] = static_cast<char>(data[i + 2]);
        if (off + 1 < bytes.size()) bytes[off + 1] = static_cast<char>(data[i + 3]);
    }
    dxfout_joken_rec rec;
    DXFOUTJOKENFROMBYTES(bytes, rec);
    bool ok = rec.Lknd.size() <= LKND_MAX && rec.Layr.size() <= LAYR_MAX && rec.font.size() <= FONT_MAX;
    ok = ok && (rec.Base.Version == 12 || rec.Base.Version == 13 || rec.Base.Version == 14);
    for (const auto& k : rec.Lknd) ok = ok && k.Lstyl.size() <= LSTYL_LEN;
    for (const auto& l : rec.Layr) ok = ok && l.Gasou.size() <= GASOU_LEN;
    for (const auto& f : rec.font) ok = ok && f.Styl.size() <= STYL_LEN && f.Han.size() <= STYL_LEN;
    ok = ok && DXFOUTJOKENBYTES(rec).size() == static_cast<size_t>(DXFOUT_FILE_SIZE);
    if (!ok) std::abort();
    return 0;
}
