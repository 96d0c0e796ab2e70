// `karvo vxr read --lib`: the bundled sample read through the earlier
// generations' readers, and a library name the command does not know.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "karvo_run.h"

namespace {

class KarvoVxrEarlier : public KarvoRun {};

TEST_F(KarvoVxrEarlier, SampleReadsThroughBothLibraries) {
    const std::string sample = std::string(KARVO_SOURCE_DIR) + "/vxr/samples/sample.vxr";
    for (const char* lib : {"VxrFile", "vxrlib"}) {
        SCOPED_TRACE(lib);
        ASSERT_EQ(Run({"vxr", "read", sample, "--lib", lib, "--type", "1"}), 0);
        EXPECT_NE(out_.find(std::string("(") + lib + "): result 1 (VxrError 0)"), std::string::npos) << out_;
        EXPECT_EQ(out_.find(" 0 elements"), std::string::npos) << out_;
    }
    EXPECT_EQ(Run({"vxr", "read", sample, "--lib", "VXR9"}), 2);
}

TEST_F(KarvoVxrEarlier, SampleWritesThroughVxrFileInVolumesAndReadsBack) {
    const std::string out = "draw.vxr";  // in the work folder the program runs in
    ASSERT_EQ(Run({"vxr", "write", out, "--lib", "VxrFile"}), 0);
    EXPECT_NE(out_.find("written through VxrFile: result 1 (VxrError 0)"), std::string::npos) << out_;
    ASSERT_EQ(Run({"vxr", "read", out, "--lib", "VxrFile", "--type", "1"}), 0);
    EXPECT_EQ(out_.find(" 0 elements"), std::string::npos) << out_;
    // A budget of 2000 bytes: further volumes beside OUT, the first ending with EOV.
    ASSERT_EQ(Run({"vxr", "write", out, "--lib", "VxrFile", "--budget", "2000"}), 0);
    EXPECT_TRUE(std::filesystem::exists(root_.path() / "work" / "draw.T01"));
    EXPECT_EQ(Run({"vxr", "write", out, "--budget", "2000"}), 2);  // only VxrFile takes a budget
}

}  // namespace
