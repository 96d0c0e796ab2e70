// Fuzz target of the SXF converter's two phases: the sample draft, changed
// byte by byte as the input says (pairs of a 32-bit offset and a byte), is
// read, scanned and written into the stand-in SXF library. Whatever the
// draft holds, the run must end with a result code, never crash or hang.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "draftdb/builder.h"
#include "karvo_testing/host_root.h"
#include "sxf/SxfConverter.h"
#include "sxf/SxfLibrary.h"

namespace {

karvo_testing::TempHostRoot& Root() {
    static karvo_testing::TempHostRoot root;
    return root;
}

const std::string& Sample() {
    static const std::string bytes = [] {
        draftdb::WriteSample("C:\\SAMPLE.DRF", 0);
        std::ifstream in(Root().DriveC() / "SAMPLE.DRF", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

}  // namespace

// The converter opens and closes the stand-in SXF library on every run; the
// fuzzer keeps counters inside that library, so it must never be unmapped:
// one reference held for the whole process, never closed.
void KeepLibraryLoaded() {
    static const bool kept = [] {
        const auto file = SxfLibrary::FindLibrary(1);
        return !file.empty() && ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) != nullptr;
    }();
    (void)kept;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Root();
    KeepLibraryLoaded();
    std::string draft = Sample();
    if (draft.empty()) return 0;
    for (size_t i = 0; i + 5 <= size; i += 5) {
        uint32_t offset = 0;
        std::memcpy(&offset, data + i, 4);
        draft[offset % draft.size()] = static_cast<char>(data[i + 4]);
    }
    {
        std::ofstream out(Root().DriveC() / "F.DRF", std::ios::binary | std::ios::trunc);
        out << draft;
    }
    SxfConverter c(nullptr, "C:\\F.DRF", "C:\\F.SFC", 1, "", "C:\\F.INI");
    if (c.ReadDraft() == 0) c.WriteSxf();
    return 0;
}
