// Fuzz target of the symbol sheet reader and the line-symbol development:
// the input's first two bytes give the length of the index file, the rest
// after it is the data file. Both sheets are opened on these files; every
// number the index names (and the next one) is looked up and its records
// read up to its count, and a line with that line symbol is written into a
// sink. Nothing may crash, hang or read outside its buffers; the answers are
// not checked. A line symbol may repeat a figure past the run's output bound:
// the write then throws as in a run, which ends the input, and the next input
// starts on a fresh converter. The bound is lowered so that such an input
// ends quickly.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "elements/CadShapes.h"
#include "karvo_testing/host_root.h"
#include "sxf/SxfConverter.h"
#include "sxf/SymbolSheet.h"

namespace {

// Looks up every number the index names (and the next one) and writes a
// line with that line symbol.
void WriteLines(SxfConverter* conv, const std::string& idx) {
    SymbolSheet* symbols = conv->SymbolSheetCursor();
    SymbolSheet* lines = conv->LineSymbolSheet();
    for (size_t i = 0; symbols && lines && i + 4 <= idx.size() && i < 4 * 64; i += 4) {
        int16_t n = 0;
        std::memcpy(&n, &idx[i], 2);
        for (int16_t probe : {n, static_cast<int16_t>(n + 1)}) {
            SymbolHeader h;
            if (FindSymbol(*symbols, probe, h)) {
                unsigned char rec[kSymbolRecordSize];
                for (int16_t k = 0; k < h.count && NextSymbolRecord(*symbols, rec); ++k) {
                }
            }
            CadLine line(2);
            line.SetConverter(conv);
            ltype_ex2 lt{};
            lt.lno = static_cast<int16_t>(-probe);
            line.SetAttributes(1, 1, lt);
            line.start = {0, 0};
            line.end = {25, 10};
            line.Write(sxfgeom::kIdentity, sxfgeom::kIdentity, 0, 0);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static karvo_testing::TempHostRoot root;
    if (size < 2) return 0;
    SxfConverter converter(nullptr, "C:\\F.DRF", "C:\\F.SFC", 1, "", "");
    SxfConverter* conv = &converter;
    conv->SetFeatureSink([](const char*, void*) { return 0; });
    conv->SetOutputBound(OutputBound{200000, int64_t{16} << 20, 400000});
    const size_t idx_len = std::min<size_t>(size - 2, static_cast<size_t>(data[0] | (data[1] << 8)));
    const std::string idx(reinterpret_cast<const char*>(data) + 2, idx_len);
    const std::string dat(reinterpret_cast<const char*>(data) + 2 + idx_len, size - 2 - idx_len);
    const std::string base = (root.DriveC() / "Fuzzseat").string();
    std::ofstream(base + ".idx", std::ios::binary | std::ios::trunc) << idx;
    std::ofstream(base + ".dat", std::ios::binary | std::ios::trunc) << dat;
    conv->OpenSymbolSheetsAt(base, base);
    try {
        WriteLines(conv, idx);
    } catch (const OutputBoundPassed&) {
    }
    conv->CloseSymbolSheets();
    return 0;
}
