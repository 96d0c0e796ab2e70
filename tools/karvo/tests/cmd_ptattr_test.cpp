// `karvo ptattr` and `karvo ptattr2` end to end: the plug-ins loaded by name
// annotate the sample drawing, the dump shows the blocks, and the drawing and
// dialog pictures are written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "karvo_run.h"

namespace {

namespace fs = std::filesystem;

// Adds helpers that search the output of the last Run.
class KarvoPtAttr : public KarvoRun {
protected:
    bool Shows(const std::string& text) const { return out_.find(text) != std::string::npos; }
    // Counts matches by restarting one byte past each hit, so overlapping hits count, e.g. "aa" in
    // "aaa" counts 2.
    size_t Count(const std::string& text) const {
        size_t n = 0;
        for (size_t at = out_.find(text); at != std::string::npos; at = out_.find(text, at + 1)) ++n;
        return n;
    }
};

TEST_F(KarvoPtAttr, OnePointAndAllPoints) {
    const fs::path out = root_.path() / "one";
    ASSERT_EQ(Run({"ptattr", "one", "15.2", "14.9", "--out", out.string()}), 0);
    // Each annotation block appears in the dump as kind=152: one for a single point, six for all
    // points, none after a cancel.
    EXPECT_EQ(Count("kind=152"), 1u);
    EXPECT_TRUE(Shows("\"T1\""));
    EXPECT_TRUE(Shows("\"1005.000\""));
    EXPECT_TRUE(Shows("ptattr: 1 undo step(s)"));
    for (const char* f : {"drawing.png", "SelectFuncDlg.png", "SetAttrDlg.png"})
        EXPECT_TRUE(fs::is_regular_file(out / f)) << f;

    ASSERT_EQ(Run({"ptattr", "all", "--out", out.string()}), 0);
    EXPECT_EQ(Count("kind=152"), 6u);
    // A u8 literal is char8_t in C++20, hence the cast to compare it with the std::string output.
    EXPECT_TRUE(Shows(reinterpret_cast<const char*>(u8"\"境界1\"")));  // the dump is UTF-8

    ASSERT_EQ(Run({"ptattr", "all", "--cancel", "--out", out.string()}), 0);
    EXPECT_EQ(Count("kind=152"), 0u);
}

TEST_F(KarvoPtAttr, PickedPlacesWithConfirmation) {
    const fs::path out = root_.path() / "two";
    ASSERT_EQ(Run({"ptattr2", "--confirm", "yes", "--out", out.string(), "40.25", "30.5"}), 0);
    EXPECT_EQ(Count("kind=152"), 1u);
    // The picked place 40.25,30.5 gives the X label at x+2 and the Y label a further 2 lower, at
    // (42.25,28.5).
    EXPECT_TRUE(Shows("(42.250000,30.500000) \"X=1020.500\""));
    EXPECT_TRUE(Shows("(42.250000,28.500000) \"Y=2030.250\""));
    for (const char* f : {"drawing.png", "JokenDlg.png", "KakuninDlg.png"})
        EXPECT_TRUE(fs::is_regular_file(out / f)) << f;

    ASSERT_EQ(Run({"ptattr2", "--confirm", "no", "--out", out.string(), "40.25", "30.5"}), 0);
    EXPECT_EQ(Count("kind=152"), 0u);
    // Even when the answer is no and no block is left, the run reports 2 undo steps.
    EXPECT_TRUE(Shows("ptattr2: 2 undo step(s)"));
}

TEST_F(KarvoPtAttr, BadArgumentsShowTheUsage) {
    // Each run is refused with 2: a point with one coordinate, a non-number, an unknown confirm
    // answer, or no arguments.
    EXPECT_EQ(Run({"ptattr", "one", "15"}), 2);
    EXPECT_EQ(Run({"ptattr", "area", "1", "2", "x", "4"}), 2);
    EXPECT_EQ(Run({"ptattr2", "--confirm", "maybe", "1", "2"}), 2);
    EXPECT_EQ(Run({"ptattr2"}), 2);
}

}  // namespace
