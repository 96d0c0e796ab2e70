// `karvo vxr read --lib`: the bundled sample read through the earlier
// generations' readers, and a library name the command does not know.
#include <gtest/gtest.h>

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

}  // namespace
