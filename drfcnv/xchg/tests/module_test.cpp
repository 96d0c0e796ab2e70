// DraftXchg loaded by name, as the host loads it: the eight exports are there,
// and a conversion whose module is not built into the library answers
// ERROR_CONVERTER_ABSENT, leaves the target alone and no work file behind.
#include <gtest/gtest.h>

#include <string>

#include "draftdb/builder.h"
#include "karvo_testing/host_root.h"
#include "test_support.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;

using Convert2 = void (*)(const char*, const char*, uint8_t, int32_t*);
using DxfIn = void (*)(const char*, const char*, uint8_t, double, double, int16_t, uint8_t, double, uint8_t, uint8_t,
                       uint8_t, int32_t*);
using DxfOut = void (*)(const char*, const char*, int16_t, uint8_t, uint8_t, int32_t*);
using InJoken = void (*)(int16_t, int32_t*);
using OutJoken = void (*)(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int32_t*);

// The return code of a conversion with no built-in module; a built-in conversion must never answer
// it.
constexpr int32_t kAbsent = 1600;

class DraftXchgModule : public ::testing::Test {
protected:
    // Loading fails the test with the loader's message. The inputs are a minimal VXR file, a DXF
    // with an empty ENTITIES section and a sample draft, and every target is pre-filled with "OLD"
    // so any write shows.
    void SetUp() override {
        ASSERT_TRUE(module_.loaded()) << win::ModuleLoadMessage();
        fs::create_directories(root_.DriveC() / "IN");
        fs::create_directories(root_.DriveC() / "OUT");
        xchg_test::WriteBytes(root_.DriveC() / "IN" / "A.VXR", "VER,1.03\r\n");
        // The smallest DXF file: an empty ENTITIES section.
        xchg_test::WriteBytes(root_.DriveC() / "IN" / "A.DXF", "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
        ASSERT_EQ(draftdb::WriteSample("C:\\IN\\A.DRF", 0), 0);
        for (const char* name : {"A.DRF", "A.VXR", "A.DXF"}) xchg_test::WriteBytes(root_.DriveC() / "OUT" / name, "OLD");
    }
    // No target may differ from "OLD", and no work folder may remain.
    void ExpectTargetsUntouched() {
        for (const char* name : {"A.DRF", "A.VXR", "A.DXF"}) {
            EXPECT_EQ(xchg_test::ReadBytes(root_.DriveC() / "OUT" / name), "OLD") << name;
        }
        EXPECT_TRUE(xchg_test::WorkFoldersLeft().empty());
    }

    karvo_testing::TempHostRoot root_;
    win::Module module_{"DraftXchg"};
};

TEST_F(DraftXchgModule, ExportsAreThereUnderTheirNames) {
    // All eight names must resolve to a symbol.
    for (const char* name : {"DRAFTCONVERTINIT", "DRAFTCONVERTFINISH", "VXR2NEWDRAFTCONVERT", "EXTDRAFT2VXRCONVERT",
                             "DXF2NEWDRAFTJOKEN", "DXF2NEWDRAFTCONVERT", "EXTDRAFT2DXFJOKEN", "EXTDRAFT2DXFCONVERT"}) {
        EXPECT_NE(module_.symbol(name), nullptr) << name;
    }
}

// The DXF writer and reader and the VXR writer and reader are built in (their
// own tests cover them).
TEST_F(DraftXchgModule, TheVxrReaderReplacesItsStandIn) {
    int32_t rtn = -1;
    // The arguments are the source, the target, a flag byte and the return code out.
    module_.function<Convert2>("VXR2NEWDRAFTCONVERT")("C:\\IN\\A.VXR", "C:\\OUT\\A.DRF", 0, &rtn);
    EXPECT_EQ(rtn, 0);
    EXPECT_NE(rtn, kAbsent);
    EXPECT_NE(xchg_test::ReadBytes(root_.DriveC() / "OUT" / "A.DRF"), "OLD");
    EXPECT_TRUE(xchg_test::WorkFoldersLeft().empty());
    // An unsupported version leaves the target as it was.
    xchg_test::WriteBytes(root_.DriveC() / "IN" / "B.VXR", "VER,2.00\r\nLINE,0,0,1,1\r\n");
    xchg_test::WriteBytes(root_.DriveC() / "OUT" / "A.DRF", "OLD");
    module_.function<Convert2>("VXR2NEWDRAFTCONVERT")("C:\\IN\\B.VXR", "C:\\OUT\\A.DRF", 0, &rtn);
    EXPECT_EQ(rtn, 1300);
    ExpectTargetsUntouched();
}

TEST_F(DraftXchgModule, TheDxfReaderIsBuiltIn) {
    int32_t rtn = -1;
    // The condition call with 1 succeeds before the conversion is run.
    module_.function<InJoken>("DXF2NEWDRAFTJOKEN")(1, &rtn);
    EXPECT_EQ(rtn, 0);
    rtn = -1;
    // The DXF conversion runs with a scale of 1.0 and the other flags at zero.
    module_.function<DxfIn>("DXF2NEWDRAFTCONVERT")("C:\\IN\\A.DXF", "C:\\OUT\\A.DRF", 1, 0, 0, 0, 0, 1.0, 0, 0, 0,
                                                  &rtn);
    EXPECT_EQ(rtn, 0);
    EXPECT_NE(xchg_test::ReadBytes(root_.DriveC() / "OUT" / "A.DRF"), "OLD");
    EXPECT_TRUE(xchg_test::WorkFoldersLeft().empty());
}

TEST_F(DraftXchgModule, TheVxrWriterReplacesItsStandIn) {
    int32_t rtn = -1;
    module_.function<Convert2>("EXTDRAFT2VXRCONVERT")("C:\\IN\\A.DRF", "C:\\OUT\\A.VXR", 0, &rtn);
    EXPECT_EQ(rtn, 0);
    // The first 28 bytes are the version line followed by the SYSTEM line.
    EXPECT_EQ(xchg_test::ReadBytes(root_.DriveC() / "OUT" / "A.VXR").substr(0, 28), "VER,1.03\r\nSYSTEM,\"VELDiN+\"\r\n");
    EXPECT_TRUE(xchg_test::WorkFoldersLeft().empty());
}

TEST_F(DraftXchgModule, ChecksStillComeFirst) {
    int32_t rtn = -1;
    // A missing source answers 1103 before any module runs, and nothing is written.
    module_.function<Convert2>("VXR2NEWDRAFTCONVERT")("C:\\IN\\NONE.VXR", "C:\\OUT\\A.DRF", 0, &rtn);
    EXPECT_EQ(rtn, 1103);
    ExpectTargetsUntouched();
}

}  // namespace
