// Drafts through both phases against golden files (sxf/tests/golden; the first
// line of each says how it was made): the stand-in library's call trace of the
// sample draft, and the whole SFC file of an empty draft at a fixed clock.
// With KARVO_WRITE_GOLDEN=<file> a test writes its result there instead of
// comparing.
#include <gtest/gtest.h>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "sxf/SxfConverter.h"
#include "sxf_test_util.h"
#include "win/runtime.h"

extern const unsigned char kSxfSampleTrace[];
extern const size_t kSxfSampleTraceSize;
extern const unsigned char kSxfEmptySfc[];
extern const size_t kSxfEmptySfcSize;
extern const unsigned char kSxfEmptyP21[];
extern const size_t kSxfEmptyP21Size;

namespace {

TEST(GoldenTrace, SampleDraftThroughAllPhases) {
    karvo_testing::TempHostRoot root;
    ASSERT_EQ(draftdb::WriteSample("C:\\SAMPLE.DRF", 0), 0);
    SxfConverter c(nullptr, "C:\\SAMPLE.DRF", "C:\\SAMPLE.SFC", 1, "", "");
    ASSERT_EQ(c.ReadDraft(), 0);
    ASSERT_EQ(c.WriteSxf(), 0);
    sxf_test::CompareWithGolden(sxf_test::ReadTrace(), kSxfSampleTrace, kSxfSampleTraceSize,
                                "The stand-in library's call trace of the sample draft (draftdb::WriteSample) converted with "
                                "default settings");
}

// The file of an empty draft in the given format, converted at a fixed clock.
std::string EmptyDraftFile(const karvo_testing::TempHostRoot& root, int format, const std::string& name) {
    win::SetClockOverride(win::MakeTime(2024, 4, 1, 9, 0, 0));
    DBCB cb{};
    EXPECT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\EMPTY.DRF", 0), 0);
    EXPECT_EQ(DB_SAVE_LONG(cb), 0);
    DB_CLOSE(cb);
    SxfConverter c(nullptr, "C:\\EMPTY.DRF", "C:\\" + name, format, "", "");
    EXPECT_EQ(c.ReadDraft(), 0);
    EXPECT_EQ(c.WriteSxf(), 0);
    win::SetClockOverride(std::nullopt);
    return sxf_test::ReadText(root.DriveC() / name);
}

TEST(GoldenSfc, EmptyDraftAtAFixedClock) {
    karvo_testing::TempHostRoot root;
    sxf_test::CompareWithGolden(EmptyDraftFile(root, 1, "EMPTY.SFC"), kSxfEmptySfc, kSxfEmptySfcSize,
                                "The SFC file of an empty draft converted with default settings at 2024-04-01 09:00:00");
}

TEST(GoldenP21, EmptyDraftAtAFixedClock) {
    karvo_testing::TempHostRoot root;
    sxf_test::CompareWithGolden(EmptyDraftFile(root, 2, "EMPTY.P21"), kSxfEmptyP21, kSxfEmptyP21Size,
                                "The P21 file of an empty draft converted with default settings at 2024-04-01 09:00:00");
}

}  // namespace
