// Test fixture for the VXR 1.01 writer: a throw-away host root, a fresh
// drawing on page 1, the write conditions naming C:\DATA\DRAW.VXR (clipping
// off unless a test turns it on), and helpers to run the formatters alone,
// write the drawing and list the lines of a file.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../src/vxrwrite101.h"
#include "drawing/transferopts.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/text_lines.h"
#include "owl/scripted_user.h"
#include "vxr/vxrfile.h"
#include "win/files.h"
#include "win/user.h"
#include "win/winapi.h"

namespace vxrwritertest {

namespace w = vxrfile101;

inline constexpr const char* kOut = "C:\\DATA\\DRAW.VXR";

// The lines of a file without their CR LF (an EOV line keeps its LF).
inline std::vector<std::string> Lines(const std::string& bytes) { return karvo_testing::CrlfLines(bytes); }

inline std::string Bytes(const char* path) {
    std::string b;
    win::ReadWholeFile(path, b);
    return b;
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        CreateDirectory("C:\\DATA");
        z = ZUMEN::Make(1);
        z->GetDEM()->Cur().page = 1;
        Conditions([](VXRJKN_WRITE&) {});
    }
    void TearDown() override {
        VxrSetByteBudget(-1);
        win::ClearDriveOverrides();
        win::ClearFaultPlan();
    }

    template <typename F>
    void Conditions(F edit) {
        VXRJKN_WRITE cond;
        cond.path = kOut;
        cond.clip = false;
        edit(cond);
        ASSERT_TRUE(cond.Save());
    }

    // The formatters alone: an output file with room enough, the calls,
    // and the lines they wrote.
    std::vector<std::string> Format(const std::function<void()>& calls) {
        w::S().cur_name = kOut;
        w::S().out = std::make_unique<win::AtomicFileWriter>(kOut);
        w::ResetState();
        w::SetByteBudget(1 << 20);
        w::DiskFreeCheck();
        calls();
        EXPECT_EQ(w::FinishOutput(), 1);
        w::SetByteBudget(-1);
        return Lines(Bytes(kOut));
    }

    uint16_t Block() { return z->GetDEM()->AppendBlk(0); }

    int Write(ZUMEN* d = nullptr) { return VxrWriteFile(d ? d : z.get(), 1, rect, page, paper); }

    karvo_testing::TempHostRoot root;
    std::unique_ptr<ZUMEN> z;
    RECTX rect{0, 0, 100, 100};
    MTRX page, paper;
};

}  // namespace vxrwritertest
