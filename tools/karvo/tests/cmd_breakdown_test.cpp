// `karvo draft breakdown` end to end on the sample draft: a copy is broken
// down unless --in-place is given, the mask decides what is taken apart, and
// missing or broken files and bad options are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "karvo_run.h"

namespace {

namespace fs = std::filesystem;

// Each test starts from a fresh sample draft at s.drf in the test root, made in SetUp by a karvo
// run. Bytes reads that file whole, so a test can tell whether a later run changed it.
class KarvoBreakdown : public KarvoRun {
protected:
    void SetUp() override {
        draft_ = root_.path() / "s.drf";
        // An ASSERT in SetUp ends the test before its body if the sample cannot be made.
        ASSERT_EQ(Run({"draft", "sample", draft_.string()}), 0) << out_;
    }
    bool Shows(const std::string& text) const { return out_.find(text) != std::string::npos; }
    std::string Bytes() const {
        std::ifstream in(draft_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path draft_;
};

TEST_F(KarvoBreakdown, WorksOnACopyUnlessAskedAndFollowsTheMask) {
    // These are the draft's bytes before any breakdown, so the test can show that a run without
    // --in-place leaves the file itself as it was.
    const std::string original = Bytes();
    ASSERT_EQ(Run({"draft", "breakdown", draft_.string()}), 0) << out_;
    // With no options the run reports mode 1 and mask 15. Leaders and dimensions are taken apart
    // (1 -> 0), but only in the copy.
    EXPECT_TRUE(Shows("(mode 1, mask 15)")) << out_;
    EXPECT_TRUE(Shows("leader (10) 1 -> 0\n")) << out_;
    EXPECT_TRUE(Shows("dimension (11) 1 -> 0\n")) << out_;
    EXPECT_TRUE(Shows("left as it was")) << out_;
    EXPECT_EQ(Bytes(), original);

    // Mask 0 takes nothing apart, so each count stays 1 -> 1.
    ASSERT_EQ(Run({"draft", "breakdown", draft_.string(), "--mask", "0", "--mode", "2"}), 0) << out_;
    EXPECT_TRUE(Shows("leader (10) 1 -> 1\n")) << out_;
    EXPECT_TRUE(Shows("dimension (11) 1 -> 1\n")) << out_;

    ASSERT_EQ(Run({"draft", "breakdown", draft_.string(), "--mask", "4", "--in-place"}), 0) << out_;
    EXPECT_TRUE(Shows("wrote " + draft_.string())) << out_;
    EXPECT_NE(Bytes(), original);
    // Mask 4 rewrote the file, so this plain run no longer finds a leader to report.
    ASSERT_EQ(Run({"draft", "breakdown", draft_.string()}), 0) << out_;
    EXPECT_FALSE(Shows("leader (10)")) << out_;  // gone from the file itself
}

TEST_F(KarvoBreakdown, MissingBrokenAndBadArgumentsAreRefused) {
    EXPECT_EQ(Run({"draft", "breakdown", (root_.path() / "none.drf").string()}), 1);
    const fs::path junk = root_.path() / "junk.drf";
    std::ofstream(junk) << "not a draft";
    // A broken file is refused with 1 even under --in-place, and its bytes stay untouched.
    EXPECT_EQ(Run({"draft", "breakdown", junk.string(), "--in-place"}), 1);
    std::ifstream in(junk);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "not a draft");
    // Exit code 2 is given for an "=" form, an option without its value, an unknown option, mask
    // 16, mode 3 and a missing path.
    for (const char* bad : {"--mask=3", "--mode", "--fast"})
        EXPECT_EQ(Run({"draft", "breakdown", draft_.string(), bad}), 2);
    EXPECT_EQ(Run({"draft", "breakdown", draft_.string(), "--mask", "16"}), 2);
    EXPECT_EQ(Run({"draft", "breakdown", draft_.string(), "--mode", "3"}), 2);
    EXPECT_EQ(Run({"draft", "breakdown"}), 2);
}

}  // namespace
