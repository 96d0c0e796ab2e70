// Test fixture for the VXR reader: a throw-away host root with its folders, a
// fresh drawing, and helpers that write a VXR text, store it as the file to
// read and run the reader (through the export or the class on a stream).
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "vxr/vxr102.h"

namespace vxrtest {

// Lines joined with CR LF, each line ending with it.
inline std::string Vxr(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        z = ZUMEN::Make(1);
    }

    // Writes the file C:\DATA\T.VXR and stores it as the path to read.
    void Store(const std::string& bytes) {
        root.WriteFile("drives/c/DATA/T.VXR", bytes);
        VXRJKN_READ cond;
        cond.path = "C:\\DATA\\T.VXR";
        ASSERT_TRUE(cond.Save());
    }

    int ReadExport(const std::string& bytes, unsigned short type = 1, int mode = 2, char* msg = nullptr) {
        Store(bytes);
        return VXR102READFILE(z.get(), type, &paper, nullptr, mode, msg);
    }

    // Runs a reader on the bytes from memory and keeps it for inspection.
    VxrRead102& RunReader(const std::string& bytes, unsigned short type = 1, int mode = 2) {
        buf_ = bytes;
        reader = std::make_unique<VxrRead102>(z.get(), type, &paper, nullptr, mode);
        FILE* f = buf_.empty() ? fmemopen(nullptr, 1, "w+b") : fmemopen(buf_.data(), buf_.size(), "rb");
        reader->Run(f);
        return *reader;
    }

    // Every live element in block order.
    std::vector<const DEMELM*> Elements() const {
        std::vector<const DEMELM*> out;
        const DEM* dem = z->GetDEM();
        for (size_t i = 1; i <= dem->BlockCount(); ++i) {
            const DEMBLOCK* b = dem->Block(static_cast<uint16_t>(i));
            if (!b || b->deleted) continue;
            for (const DEMELM& e : b->elems)
                if (!e.deleted) out.push_back(&e);
        }
        return out;
    }

    karvo_testing::TempHostRoot root;
    std::unique_ptr<ZUMEN> z;
    PAPERSET paper{"A3"};
    std::unique_ptr<VxrRead102> reader;

private:
    std::string buf_;
};

}  // namespace vxrtest
