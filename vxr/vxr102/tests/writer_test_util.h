// Test fixture for the VXR writer: a throw-away host root, a fresh drawing on
// page 1, the write conditions naming C:\OUT\T.VXR, and helpers that write
// through the export and read the file back as lines.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/text_lines.h"
#include "vxr/vxr102.h"
#include "win/files.h"
#include "win/winapi.h"

namespace vxrtest {

constexpr const char* kOutFile = "C:\\OUT\\T.VXR";

// The file's lines without their CR LF.
inline std::vector<std::string> Lines(const std::string& bytes) { return karvo_testing::CrlfLines(bytes); }

// The lines after the header (VER, SYSTEM, ZUMEN and the LAY records) up to
// and without END.
inline std::vector<std::string> Figures(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (l.rfind("VER,", 0) == 0 || l.rfind("SYSTEM,", 0) == 0 || l.rfind("ZUMEN,", 0) == 0 ||
            l.rfind("LAY,", 0) == 0 || l == "END")
            continue;
        out.push_back(l);
    }
    return out;
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        CreateDirectory("C:\\OUT");
        z = ZUMEN::Make(1);
        z->GetDEM()->Cur().page = 1;  // blocks on the page the writer walks
        VXRJKN_WRITE cond;
        cond.path = kOutFile;
        cond.clip = clip;
        ASSERT_TRUE(cond.Save());
    }

    void SetClip(bool on) {
        VXRJKN_WRITE cond;
        cond.clip = on;
        ASSERT_TRUE(cond.Save());
    }

    uint16_t Block(uint8_t kind = 0) { return z->GetDEM()->AppendBlk(kind); }

    // A mapping file (CADOUT.DIZ or SXFOUT.DIZ) in the system folder.
    void Mapping(const char* name, const std::string& text) {
        root.WriteFile(std::string("drives/c/KARVO/SYSTEM/CADDATA/") + name, text);
    }

    // The write conditions as stored, changed by `edit` and stored again.
    template <typename F>
    void Conditions(F edit) {
        VXRJKN_WRITE cond;
        edit(cond);
        ASSERT_TRUE(cond.Save());
    }

    int Write(int mode = 2, char* msg = nullptr, unsigned short type = 1) {
        return VXR102WRITEFILE(z.get(), type, rect, out, paper, nullptr, mode, msg);
    }

    std::string Bytes() const {
        std::string b;
        win::ReadWholeFile(kOutFile, b);
        return b;
    }

    std::vector<std::string> WrittenFigures(int mode = 2) {
        EXPECT_EQ(Write(mode), 0);
        return Figures(Lines(Bytes()));
    }

    karvo_testing::TempHostRoot root;
    std::unique_ptr<ZUMEN> z;
    RECTX rect{0, 0, 100, 100};
    MTRX out, paper;
    bool clip = true;
};

}  // namespace vxrtest
