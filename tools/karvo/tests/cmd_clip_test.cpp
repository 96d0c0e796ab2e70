// `karvo clip` end to end: ClipCmd loaded by name copies the sample's area,
// pastes it into a second drawing, converts it back (the elements return at
// the paste place) and writes the copied picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "karvo_run.h"

namespace {

namespace fs = std::filesystem;

class KarvoClip : public KarvoRun {
protected:
    bool Shows(const std::string& text) const { return out_.find(text) != std::string::npos; }
};

TEST_F(KarvoClip, CopyPasteConvertAndLook) {
    const fs::path out = root_.path() / "clip";
    ASSERT_EQ(Run({"clip", "paste", "--out", out.string()}), 0);
    EXPECT_TRUE(fs::is_regular_file(out / "clip.emf"));
    EXPECT_TRUE(Shows("kind=7 flags=128"));
    EXPECT_TRUE(Shows("IMAGE"));
    EXPECT_TRUE(fs::is_regular_file(out / "editbar.png"));  // the bar over the message bar

    ASSERT_EQ(Run({"clip", "todem", "--out", out.string()}), 0);
    EXPECT_TRUE(Shows("kind=16 flags=128"));
    EXPECT_TRUE(Shows("CIRCLE"));
    EXPECT_TRUE(Shows("r=15.0"));

    ASSERT_EQ(Run({"clip", "look", "--out", out.string()}), 0);
    EXPECT_TRUE(fs::is_regular_file(out / "clip.png"));
    EXPECT_TRUE(fs::is_regular_file(out / "viewer.png"));
    EXPECT_NE(Run({"clip", "nothing"}), 0);
}

}  // namespace
