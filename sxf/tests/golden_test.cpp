// The sample draft through both phases: the stand-in library's call trace
// equals the golden trace (sxf/tests/golden/sample.trace; its first line says
// how it was made). With KARVO_WRITE_GOLDEN=<file> the test writes the trace
// there instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "draftdb/builder.h"
#include "sxf/SxfConverter.h"
#include "sxf_test_util.h"

extern const unsigned char kSxfSampleTrace[];
extern const size_t kSxfSampleTraceSize;

namespace {

TEST(GoldenTrace, SampleDraftThroughAllPhases) {
    karvo_testing::TempHostRoot root;
    ASSERT_EQ(draftdb::WriteSample("C:\\SAMPLE.DRF", 0), 0);
    SxfConverter c(nullptr, "C:\\SAMPLE.DRF", "C:\\SAMPLE.SFC", 1, "", "");
    ASSERT_EQ(c.ReadDraft(), 0);
    ASSERT_EQ(c.WriteSxf(), 0);
    std::string trace = sxf_test::ReadTrace();
    if (const char* out = std::getenv("KARVO_WRITE_GOLDEN")) {
        std::ofstream(out, std::ios::binary)
            << "# The stand-in library's call trace of the sample draft (draftdb::WriteSample) converted "
               "with "
               "default settings, written by golden_test with KARVO_WRITE_GOLDEN set.\n"
            << trace;
        GTEST_SKIP() << "golden trace written to " << out;
    }
    std::string golden(reinterpret_cast<const char*>(kSxfSampleTrace), kSxfSampleTraceSize);
    golden.erase(0, golden.find('\n') + 1);
    EXPECT_EQ(trace, golden);
}

}  // namespace
