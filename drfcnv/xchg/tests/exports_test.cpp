// The exports of DraftXchg with test conversion modules: the checks and their
// codes (through the drive overrides), the free-space boundary, the copies
// that must never report a failure as success or overwrite the target, the
// DEBUG.STD rule of the log, the condition exports, and two conversions
// running at once in two processes.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/xdrfcnv.h"
#include "drivecheck/drivecheck.h"
#include "fake_modules.h"
#include "karvo_testing/host_root.h"
#include "test_support.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;
using xchg_test::ReadBytes;
using xchg_test::WorkFoldersLeft;
using xchg_test::WriteBytes;

constexpr const char* kVxr = "C:\\IN\\PLAN.VXR";
constexpr const char* kDxf = "C:\\IN\\PLAN.DXF";
constexpr const char* kSrcDraft = "C:\\IN\\PLAN.DRF";
constexpr const char* kNewDraft = "C:\\OUT\\NEW.DRF";
constexpr const char* kVxrOut = "C:\\OUT\\PLAN.VXR";
constexpr const char* kDxfOut = "C:\\OUT\\PLAN.DXF";

class Exports : public ::testing::Test {
protected:
    // Every test starts with no drive overrides, no fault plan and fresh fake-module state, so the
    // codes and call counts a test sees come from its own exports.
    void SetUp() override {
        fake::Reset();
        win::ClearDriveOverrides();
        win::ClearFaultPlan();
        fs::create_directories(root_.DriveC() / "IN");
        fs::create_directories(root_.DriveC() / "OUT");
        WriteBytes(root_.DriveC() / "IN" / "PLAN.VXR", "VER,1.03\r\n");
        WriteBytes(root_.DriveC() / "IN" / "PLAN.DXF", "0\r\nEOF\r\n");
        // The sample draft is the source of both write-out exports; if it cannot be written, the
        // test stops before any export runs.
        ASSERT_EQ(draftdb::WriteSample(kSrcDraft, 0), 0);
    }
    void TearDown() override {
        win::ClearDriveOverrides();
        win::ClearFaultPlan();
        // gtest evaluates the streamed message only on failure, so front() is reached only when a
        // leftover folder exists; every export, failing or not, must remove its work folders.
        EXPECT_TRUE(WorkFoldersLeft().empty()) << WorkFoldersLeft().front();
    }

    int32_t VxrIn(const char* drf = kNewDraft) {
        // Starting at -1 lets a test see whether the export wrote any code at all.
        int32_t rtn = -1;
        VXR2NEWDRAFTCONVERT(kVxr, drf, 0, &rtn);
        return rtn;
    }
    int32_t VxrOut(const char* vxr = kVxrOut) {
        int32_t rtn = -1;
        EXTDRAFT2VXRCONVERT(kSrcDraft, vxr, 0, &rtn);
        return rtn;
    }
    int32_t DxfIn(const char* dxf = kDxf, uint8_t auto_size = 1) {
        int32_t rtn = -1;
        // The arguments in order are AutoSize, SizH 297, SizW 420, Kei 2, AutoScale 1, Scale 0.5,
        // DwgFlag 0, PrcDisp 0 and pdmflg 1; with the default auto_size of 1, the export replaces
        // 297 x 420 by 841 x 1189.
        DXF2NEWDRAFTCONVERT(dxf, kNewDraft, auto_size, 297.0, 420.0, 2, 1, 0.5, 0, 0, 1, &rtn);
        return rtn;
    }
    int32_t DxfOut() {
        int32_t rtn = -1;
        // Kei 3 and DwgFlag 0 reach the DXF writer.
        EXTDRAFT2DXFCONVERT(kSrcDraft, kDxfOut, 3, 0, 0, &rtn);
        return rtn;
    }
    // Out gives the host path of a file in C:\OUT, so a test can read or write targets without
    // going through the exports.
    fs::path Out(const char* name) { return root_.DriveC() / "OUT" / name; }

    karvo_testing::TempHostRoot root_;
};

TEST_F(Exports, EveryConversionSucceedsWithItsModule) {
    EXPECT_EQ(VxrIn(), 0);
    EXPECT_EQ(fake::calls.vxr_in, 1);
    draftdb::WriteSample(kNewDraft, 0);  // a real draft for the round trip below
    EXPECT_EQ(VxrOut(), 0);
    EXPECT_EQ(ReadBytes(Out("PLAN.VXR")), "RESULT\r\n");
    EXPECT_EQ(DxfIn(), 0);
    EXPECT_EQ(DxfOut(), 0);
    EXPECT_EQ(ReadBytes(Out("PLAN.DXF")), "RESULT\r\n");
    // DxfIn passed Kei 2 and DxfOut passed 3 after it; the recorded value is the last one, so 3
    // shows that the writer got its own argument.
    EXPECT_EQ(fake::calls.coord_mode, 3);
}

TEST_F(Exports, NewDraftHoldsTheReadersRecordsOnAnA0Frame) {
    ASSERT_EQ(VxrIn(), 0);
    DBCB cb{};
    ASSERT_EQ(DB_OPEN_LONG(cb, kNewDraft), 0);
    double x0, y0, x1, y1;
    // VxrIn hands h 841 and w 1189 to OpenNewWorkDraft, so the frame's far corner has x 1189 and y
    // 841: the width lies on x.
    GET_PFRAME(cb, x0, y0, x1, y1);
    EXPECT_EQ(x1, 1189.0);
    EXPECT_EQ(y1, 841.0);
    // Reading from the head, the first record must be the line the test reader wrote, which shows
    // that the reader's records were saved into the work draft and moved onto the target.
    DB_HEAD(cb);
    int32_t n = 0;
    ASSERT_EQ(DB_RTN(cb, n), 0);
    line_rec line{};
    DB_GET(cb, &line, sizeof line);
    EXPECT_EQ(line.pkd, PKD_Line);
    EXPECT_EQ(line.xe, 10.0);
    DB_CLOSE(cb);
}

// The checks run in order: readiness of each path, protection of the target,
// then the source; each stops the export before anything is converted.
struct CheckCase {
    // The name is shown by SCOPED_TRACE, so a failure names its case.
    const char* name;
    const char* prefix;  // overridden folder
    const char* value;
    int export_kind;     // 0 VXR in, 1 VXR out, 2 DXF in, 3 DXF out
    // 1100 means not ready, 1101 protected and 1103 a missing source, following the order in which
    // Checks tests them.
    int32_t expected;
};

TEST_F(Exports, ChecksGiveTheirCodesBeforeAnyConversion) {
    const CheckCase cases[] = {
        {"vxr source not ready", "C:\\IN", "notready", 0, 1100},
        {"vxr target not ready", "C:\\OUT", "notready", 0, 1100},
        {"vxr target protected", "C:\\OUT", "protected", 0, 1101},
        {"draft source not ready", "C:\\IN", "notready", 1, 1100},
        {"vxr out target protected", "C:\\OUT", "protected", 1, 1101},
        {"dxf target not ready", "C:\\OUT", "notready", 2, 1100},
        {"dxf target protected", "C:\\OUT", "protected", 2, 1101},
        // Only the target's readiness is tested: the source then fails as missing.
        {"dxf source not ready", "C:\\IN", "notready", 2, 1103},
        {"dxf out target not ready", "C:\\OUT", "notready", 3, 1100},
        {"dxf out target protected", "C:\\OUT", "protected", 3, 1101},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Reset();
        win::ClearDriveOverrides();
        // The previous override is cleared first, so no earlier case can decide this case's code.
        win::SetDriveOverride(c.prefix, c.value);
        int32_t got = c.export_kind == 0 ? VxrIn() : c.export_kind == 1 ? VxrOut() : c.export_kind == 2 ? DxfIn() : DxfOut();
        EXPECT_EQ(got, c.expected);
        // Zero module calls show that ConvertExport ran no body: Checks returned non-zero before
        // any reader or writer could start.
        EXPECT_EQ(fake::calls.vxr_in + fake::calls.vxr_out + fake::calls.dxf_in + fake::calls.dxf_out, 0);
        EXPECT_FALSE(fs::exists(Out("NEW.DRF")));
        EXPECT_TRUE(WorkFoldersLeft().empty());
    }
}

// Checks tests the target's protection before the source's existence, so a protected target with a
// missing source gives 1101, not 1103.
TEST_F(Exports, ProtectionIsReportedBeforeAMissingSource) {
    win::SetDriveOverride("C:\\OUT", "protected");
    int32_t rtn = -1;
    VXR2NEWDRAFTCONVERT("C:\\IN\\MISSING.VXR", kNewDraft, 0, &rtn);
    EXPECT_EQ(rtn, 1101);
}

TEST_F(Exports, MissingSourceGives1103AndLeavesNoWorkFile) {
    int32_t rtn = -1;
    // With the drives ready and unprotected, each of the four exports reaches the L_FSTAT check of
    // its source; rtn is reused, but each export overwrites it.
    VXR2NEWDRAFTCONVERT("C:\\IN\\MISSING.VXR", kNewDraft, 0, &rtn);
    EXPECT_EQ(rtn, 1103);
    EXTDRAFT2VXRCONVERT("C:\\IN\\MISSING.DRF", kVxrOut, 0, &rtn);
    EXPECT_EQ(rtn, 1103);
    EXPECT_EQ(DxfIn("C:\\IN\\MISSING.DXF"), 1103);
    EXTDRAFT2DXFCONVERT("C:\\IN\\MISSING.DRF", kDxfOut, 0, 0, 0, &rtn);
    EXPECT_EQ(rtn, 1103);
    EXPECT_TRUE(WorkFoldersLeft().empty());
}

TEST_F(Exports, FreeSpaceBoundaryCountsWholeKilobytesAndTheReplacedTarget) {
    // This run uses the same source and the same 841 x 1189 paper as the runs below, so its result
    // has the size the work draft will have.
    ASSERT_EQ(VxrIn("C:\\OUT\\PROBE.DRF"), 0);  // the size the work draft will have
    // The rounding matches CheckSpaceAndCopy: a 5000-byte draft needs (5000 + 1023) / 1024 = 5 KB.
    const int64_t needed = (static_cast<int64_t>(fs::file_size(Out("PROBE.DRF"))) + 1023) / 1024;

    // The override sets the free kilobytes of C:\OUT; one below needed gives 1102 and no target,
    // since the move comes only after the check.
    win::SetDriveOverride("C:\\OUT", "free:" + std::to_string(needed - 1));
    EXPECT_EQ(VxrIn(), 1102);
    EXPECT_FALSE(fs::exists(Out("NEW.DRF")));
    // An equal amount passes, because the export refuses only when needed exceeds available.
    win::SetDriveOverride("C:\\OUT", "free:" + std::to_string(needed));
    EXPECT_EQ(VxrIn(), 0);
    EXPECT_TRUE(fs::exists(Out("NEW.DRF")));

    // An existing target of 2049 bytes (3 KB rounded up) is replaced, so its
    // space counts as free.
    WriteBytes(Out("NEW.DRF"), std::string(2049, 'x'));
    // needed - 3 free plus the existing target's 3 KB equals needed, so the DXF import passes.
    win::SetDriveOverride("C:\\OUT", "free:" + std::to_string(needed - 3));
    EXPECT_EQ(DxfIn(), 0);
    WriteBytes(Out("NEW.DRF"), std::string(2049, 'x'));
    // needed - 4 plus 3 is one short, so the export gives 1102 and the old 2049 bytes stay.
    win::SetDriveOverride("C:\\OUT", "free:" + std::to_string(needed - 4));
    EXPECT_EQ(DxfIn(), 1102);
    EXPECT_EQ(ReadBytes(Out("NEW.DRF")), std::string(2049, 'x'));
}

TEST_F(Exports, AReaderFailureNeverReplacesTheTarget) {
    WriteBytes(Out("NEW.DRF"), "OLD");
    // Reader codes are returned unchanged, even one outside the export's own range such as 7;
    // CheckSpaceAndCopy runs only when the reader gave 0, so the target keeps OLD.
    const int32_t codes[] = {1300, 7};
    for (int32_t code : codes) {
        fake::vxr_reader = [code](DBCB&, const std::string&, int32_t& rtn) { rtn = code; };
        EXPECT_EQ(VxrIn(), code);
        EXPECT_EQ(ReadBytes(Out("NEW.DRF")), "OLD");
    }
    fake::dxf_reader = [](DBCB&, const std::string&, int32_t& rtn) { rtn = 1201; };
    EXPECT_EQ(DxfIn(), 1201);
    EXPECT_EQ(ReadBytes(Out("NEW.DRF")), "OLD");
}

TEST_F(Exports, AWriterFailureNeverReplacesTheTarget) {
    WriteBytes(Out("PLAN.VXR"), "OLD");
    // The writer's code comes back as is, even though 1102 is also the export's free-space code;
    // the move runs only when rtn is 0.
    fake::vxr_writer = [](DBCB&, const std::string&, int32_t& rtn) { rtn = 1102; };
    EXPECT_EQ(VxrOut(), 1102);
    EXPECT_EQ(ReadBytes(Out("PLAN.VXR")), "OLD");
}

// WriteOutDraft turns any failed move into 1501, and the old target must stay as it was.
TEST_F(Exports, AResultThatCannotBeMovedGives1501AndKeepsTheTarget) {
    WriteBytes(Out("PLAN.VXR"), "OLD");
    WriteBytes(Out("PLAN.DXF"), "OLD");
    // The target turns read-only while the writer runs, after the checks
    // that come before it: the finished result cannot replace it.
    auto write_then_protect_target = [](const fs::path& target) {
        return [target](DBCB&, const std::string& name, int32_t& rtn) {
            // A failed write gives 9, which differs from 1501, so the expectation can tell a
            // writer failure from a failed move.
            rtn = win::WriteFileAtomic(name, "RESULT") ? 0 : 9;
            fs::permissions(target, fs::perms::owner_write, fs::perm_options::remove);
        };
    };
    fake::vxr_writer = write_then_protect_target(Out("PLAN.VXR"));
    fake::dxf_writer = write_then_protect_target(Out("PLAN.DXF"));
    EXPECT_EQ(VxrOut(), 1501);
    EXPECT_EQ(ReadBytes(Out("PLAN.VXR")), "OLD");
    EXPECT_EQ(DxfOut(), 1501);
    EXPECT_EQ(ReadBytes(Out("PLAN.DXF")), "OLD");
}

TEST_F(Exports, AResultIsMovedOntoTheTargetEvenWhenTheDiskFillsMeanwhile) {
    WriteBytes(Out("PLAN.DXF"), "OLD");
    // The result lies on the target's file system already: replacing the
    // target by a rename needs no room.
    fake::dxf_writer = [](DBCB&, const std::string& name, int32_t& rtn) {
        rtn = win::WriteFileAtomic(name, "RESULT") ? 0 : 9;
        // The full-disk fault is set only after the result has been written; WriteOutDraft checks
        // no free space and only moves the work copy, which must still succeed.
        win::FaultPlan full;
        full.disk_full = true;
        win::SetFaultPlan(full);
    };
    EXPECT_EQ(DxfOut(), 0);
    win::ClearFaultPlan();
    EXPECT_EQ(ReadBytes(Out("PLAN.DXF")), "RESULT");
}

TEST_F(Exports, ASourceThatCannotBeCopiedGives1500AndTheReaderNeverRuns) {
    ASSERT_EQ(VxrIn("C:\\OUT\\WARM.DRF"), 0);  // makes the mode template
    // Count the writes up to the reader: the last one is the source's copy.
    int writes_at_reader = -1;
    fake::vxr_reader = [&](DBCB&, const std::string&, int32_t& rtn) {
        writes_at_reader = win::WritesSoFar();
        rtn = 0;
    };
    win::ClearFaultPlan();
    // This probe run, made with no fault plan, records the write count at the moment the reader
    // starts.
    ASSERT_EQ(VxrIn("C:\\OUT\\PROBE.DRF"), 0);
    ASSERT_GT(writes_at_reader, 0);

    WriteBytes(Out("NEW.DRF"), "OLD");
    fake::Reset();
    win::FaultPlan plan;
    // Set one write short of that count, the fault is aimed at the source copy made just before
    // the reader; a failing FILECOPYLONG gives 1500, and the reader is skipped.
    plan.fail_write_after = writes_at_reader - 1;
    win::SetFaultPlan(plan);
    EXPECT_EQ(VxrIn(), 1500);
    // vxr_in is still 0 after the Reset above, so the reader was never called.
    EXPECT_EQ(fake::calls.vxr_in, 0);
    win::ClearFaultPlan();
    // After a failed copy, ReadIntoNewDraft skips CheckSpaceAndCopy, so the target keeps OLD.
    EXPECT_EQ(ReadBytes(Out("NEW.DRF")), "OLD");

    // The DXF reader's source copy fails the same way.
    fake::dxf_reader = [&](DBCB&, const std::string&, int32_t& rtn) {
        writes_at_reader = win::WritesSoFar();
        rtn = 0;
    };
    // The DXF import is probed for its own write count rather than reusing the VXR one.
    ASSERT_EQ(DxfIn(), 0);
    fake::Reset();
    plan.fail_write_after = writes_at_reader - 1;
    win::SetFaultPlan(plan);
    EXPECT_EQ(DxfIn(), 1500);
    EXPECT_EQ(fake::calls.dxf_in, 0);
}

TEST_F(Exports, ModulesGetWholeWorkFileNamesAndLongPathsAreNeverCut) {
    std::string deep = "C:\\OUT";
    // Each segment adds 32 characters plus its number: 12 x 32 + 10 + 4 = 398, plus 6 for C:\OUT
    // and 28 for the file name, giving 432 in all.
    for (int i = 0; i < 12; ++i) deep += "\\folder-with-a-rather-long-name-" + std::to_string(i);
    fs::create_directories(win::MapPath(deep));
    const std::string target = deep + "\\RESULT-WITH-A-LONG-NAME.DRF";
    // This guard keeps the test exercising a name longer than 300 characters.
    ASSERT_GT(target.size(), 300u);
    int32_t rtn = -1;
    VXR2NEWDRAFTCONVERT(kVxr, target.c_str(), 0, &rtn);
    EXPECT_EQ(rtn, 0);
    EXPECT_TRUE(fs::exists(win::MapPath(target)));
    // last_name is the work-copy name the reader received, whole down to its .WF ending.
    EXPECT_NE(fake::calls.last_name.find(".WF"), std::string::npos);
    // ReadIntoNewDraft deletes the work copy after the run, so reading that name back must give
    // nothing.
    EXPECT_EQ(ReadBytes(win::MapPath(fake::calls.last_name)).size(), 0u) << "work copy removed after the run";
}

TEST_F(Exports, DxfArgumentsReachTheReaderAndAutoSizeMakesA0) {
    int32_t rtn = -1;
    // AutoSize 0 keeps the requested 297 x 420, which the size read below shows as x 420 and y
    // 297.
    DXF2NEWDRAFTCONVERT(kDxf, kNewDraft, 0, 297.0, 420.0, 2, 1, 0.5, 0, 0, 1, &rtn);
    ASSERT_EQ(rtn, 0);
    // Kei 2, AutoScale 1, Scale 0.5 and pdmflg 1 arrive unchanged, while AutoSize reaches the
    // reader as false.
    EXPECT_EQ(fake::calls.coord_mode, 2);
    EXPECT_TRUE(fake::calls.auto_scale);
    EXPECT_EQ(fake::calls.scale, 0.5);
    EXPECT_TRUE(fake::calls.pdmflg);
    EXPECT_FALSE(fake::calls.auto_size);
    DBCB cb{};
    ASSERT_EQ(DB_OPEN_LONG(cb, kNewDraft), 0);
    double x0, y0, x1, y1;
    GET_PSIZE(cb, x0, y0, x1, y1);
    EXPECT_EQ(x1, 420.0);
    EXPECT_EQ(y1, 297.0);
    DB_CLOSE(cb);

    // AutoSize (only its lowest bit counts) makes 841 x 1189 whatever is asked.
    DXF2NEWDRAFTCONVERT(kDxf, kNewDraft, 0xFF, 297.0, 420.0, 2, 0, 1.0, 0, 0, 0, &rtn);
    ASSERT_EQ(rtn, 0);
    ASSERT_EQ(DB_OPEN_LONG(cb, kNewDraft), 0);
    GET_PSIZE(cb, x0, y0, x1, y1);
    EXPECT_EQ(x1, 1189.0);
    EXPECT_EQ(y1, 841.0);
    DB_CLOSE(cb);
}

TEST_F(Exports, DxfLogIsKeptOnlyWithDebugStd) {
    // The reader starts the log itself, writes one entry and fails with 1201; the export then adds
    // its own line naming the caller's DXF.
    fake::dxf_reader = [](DBCB&, const std::string&, int32_t& rtn) {
        LOGOUTINIT();
        LOGOUT(1201, "block");
        rtn = 1201;
    };
    fs::create_directories(root_.DriveC() / "RUN");
    // DebugStdRule looks for DEBUG.STD in the current folder, so the test sets that folder itself.
    ASSERT_TRUE(SetCurrentDirectory("C:\\RUN"));
    EXPECT_EQ(DxfIn(), 1201);
    const fs::path log = win::MapPath(LOG_FILE_NAME());
    // Without DEBUG.STD, DebugStdRule calls LOGOUTINIT, and the log is gone after the export.
    EXPECT_FALSE(fs::exists(log));

    WriteBytes(root_.DriveC() / "RUN" / "DEBUG.STD", "");
    EXPECT_EQ(DxfIn(), 1201);
    ASSERT_TRUE(fs::exists(log));
    // The reader's code 1201 survives as a CODE entry in the log.
    EXPECT_NE(ReadBytes(log).find("CODE,Q915,1201\r\n"), std::string::npos);
    // An export stopped by its checks leaves the log alone.
    win::SetDriveOverride("C:\\OUT", "protected");
    // The checks stop DxfOut before its body, and DebugStdRule runs only inside the body, so the
    // log written above stays.
    EXPECT_EQ(DxfOut(), 1101);
    EXPECT_TRUE(fs::exists(log));
}

TEST_F(Exports, ProgressFlagIsSeenByTheModuleAndClearedAfterwards) {
    bool seen = false;
    fake::vxr_writer = [&](DBCB&, const std::string& name, int32_t& rtn) {
        seen = PROCESSDISPLAY();
        rtn = win::WriteFileAtomic(name, "R") ? 0 : 9;
    };
    int32_t rtn = -1;
    // 0x01 has bit 0 set, so WriteOutDraft sets PRC_DISP to true before the writer runs, and
    // DRAFTCONVERTFINISH clears it afterwards.
    EXTDRAFT2VXRCONVERT(kSrcDraft, kVxrOut, 0x01, &rtn);
    EXPECT_EQ(rtn, 0);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(PROCESSDISPLAY());
    EXTDRAFT2VXRCONVERT(kSrcDraft, kVxrOut, 0x02, &rtn);  // bit 0 clear
    // The second writer run overwrites seen, so false here is the module's own view of bit 0.
    EXPECT_FALSE(seen);
    EXPECT_FALSE(CURRENTDRAFTOK());
    // PELTADRAVELTSYSTEM returns a fixed false.
    EXPECT_FALSE(PELTADRAVELTSYSTEM());
}

TEST_F(Exports, ConditionExportsHandTheirRecordsOnAndNeverHideAFailure) {
    int32_t rtn = -1;
    // Font goes into DXFINJOKEN, and the test module records the record it received.
    DXF2NEWDRAFTJOKEN(5, &rtn);
    EXPECT_EQ(rtn, 0);
    EXPECT_EQ(fake::calls.in_joken.Font, 5);
    // 0x1FF keeps its low byte 0xFF, which as int8_t is -1; -2 is 0xFFFE, whose low byte 0xFE is
    // again -2.
    EXTDRAFT2DXFJOKEN(14, 1, 0x1FF, -2, 3, 4, &rtn);
    EXPECT_EQ(rtn, 0);
    EXPECT_EQ(fake::calls.out_joken.Version, 14);
    EXPECT_EQ(fake::calls.out_joken.Haiti, -1);  // low byte 0xFF
    EXPECT_EQ(fake::calls.out_joken.Kinto, -2);
    EXPECT_EQ(fake::calls.out_joken.BFont, 4);
    // The module's result, here 4, is returned as it stands.
    fake::joken_result = 4;
    DXF2NEWDRAFTJOKEN(5, &rtn);
    EXPECT_EQ(rtn, 4);
}

TEST_F(Exports, InitAndFinishOnTheirOwnLeaveTheSameState) {
    std::string name;
    // Getting a work name creates the file in the work folder, so its existence shows that the
    // folder is there.
    COMMON_GET_WFNM(name);
    ASSERT_TRUE(fs::exists(win::MapPath(name)));
    // DRAFTCONVERTINIT removes the work directory, and the file goes with it.
    DRAFTCONVERTINIT();
    EXPECT_FALSE(fs::exists(win::MapPath(name)));
    // FINISH may run twice in a row; each call reaches FILL_BUFF_HEAP_FINISH, so that call is
    // counted twice.
    DRAFTCONVERTFINISH();
    DRAFTCONVERTFINISH();
    DRAFTCONVERTINIT();
    EXPECT_TRUE(WorkFoldersLeft().empty());
    EXPECT_EQ(fake::calls.fill_finish, 2);
}

// Waits (at most half a minute, so a broken test fails instead of hanging)
// for one byte on fd.
bool Receive(int fd) {
    pollfd p{fd, POLLIN, 0};
    char c;
    // The wait lasts at most 30000 ms; the result is true only when the descriptor becomes
    // readable and one byte is read, so a closed pipe (read returns 0) or a timeout gives false.
    return ::poll(&p, 1, 30000) == 1 && ::read(fd, &c, 1) == 1;
}

TEST_F(Exports, TwoProcessesConvertingAtOnceKeepTheirOwnWorkFiles) {
    // Each child runs a conversion whose reader tells the parent it started,
    // waits until both have started (so the second one's DRAFTCONVERTINIT ran
    // while the first one was working), then checks its own work copy.
    int started[2][2], go[2][2];
    for (int i = 0; i < 2; ++i) {
        // started[i] carries one byte from child i to the parent, and go[i] carries one byte back.
        ASSERT_EQ(::pipe(started[i]), 0);
        ASSERT_EQ(::pipe(go[i]), 0);
    }
    const char* targets[2] = {"C:\\OUT\\A.DRF", "C:\\OUT\\B.DRF"};
    const char* sources[2] = {"C:\\IN\\A.VXR", "C:\\IN\\B.VXR"};
    // The different contents let each child tell its own work copy from the other's.
    WriteBytes(win::MapPath(sources[0]), "VER,1.03\r\nA\r\n");
    WriteBytes(win::MapPath(sources[1]), "VER,1.03\r\nBB\r\n");
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
        pids[i] = ::fork();
        ASSERT_GE(pids[i], 0);
        if (pids[i] == 0) {
            const std::string expected = ReadBytes(win::MapPath(sources[i]));
            // The reader reports 77 when its work copy is not its own source; the export passes
            // that code back, and the child exits with 1.
            fake::vxr_reader = [&](DBCB&, const std::string& name, int32_t& rtn) {
                char c = 's';
                (void)::write(started[i][1], &c, 1);
                // A missing go byte ends the child with status 3 instead of leaving it blocked.
                if (!Receive(go[i][0])) _exit(3);
                rtn = ReadBytes(win::MapPath(name)) == expected ? 0 : 77;
            };
            int32_t rtn = -1;
            VXR2NEWDRAFTCONVERT(sources[i], targets[i], 0, &rtn);
            _exit(rtn == 0 ? 0 : 1);
        }
        // The parent forks the second child only after the first has reached its reader, so the
        // second DRAFTCONVERTINIT runs while the first conversion is working.
        ASSERT_TRUE(Receive(started[i][0]));
    }
    for (int i = 0; i < 2; ++i) {
        char c = 'g';
        // Both children are released only after both have started.
        ASSERT_EQ(::write(go[i][1], &c, 1), 1);
    }
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        ASSERT_EQ(::waitpid(pids[i], &status, 0), pids[i]);
        // Exit status 0 means the child's export returned 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << i << " status " << status;
        EXPECT_TRUE(fs::exists(win::MapPath(targets[i])));
    }
    for (auto& p : started) ::close(p[0]), ::close(p[1]);
    for (auto& p : go) ::close(p[0]), ::close(p[1]);
}

TEST_F(Exports, AnExceptionInTheDxfWriterLeavesNoWorkFolder) {
    // The writer has made its temporary DXF and a section file in the work
    // folder when it fails by an exception: the whole folder goes, the target
    // stays, and the failure is reported.
    fs::path folder;
    // The files are written under the folder that TEMPDIRECTORYGET gives, then the writer throws;
    // ConvertExport catches the exception and gives 1501.
    fake::dxf_writer = [&](DBCB&, const std::string&, int32_t&) {
        std::string dir;
        TEMPDIRECTORYGET(dir);
        folder = win::MapPath(dir);
        WriteBytes(win::MapPath(dir + "########.DXF"), "  0\r\nSECTION\r\n");
        WriteBytes(win::MapPath(dir + "00000002.WFP"), "  2\r\nENTITIES\r\n");
        throw std::runtime_error("writer failed");
    };
    WriteBytes(Out("PLAN.DXF"), "OLD");
    EXPECT_EQ(DxfOut(), XDRFCNV::ERROR_DST_WORKFILE_COPY_DENIED);
    ASSERT_FALSE(folder.empty());
    // DRAFTCONVERTFINISH removes the work directory, and the test expects the whole folder, with
    // both files, to be gone.
    EXPECT_FALSE(fs::exists(folder));
    // The move never ran, so the target keeps OLD.
    EXPECT_EQ(ReadBytes(Out("PLAN.DXF")), "OLD");
}

TEST_F(Exports, TwoConversionsAtOnceLeaveALogOfOneOfThem) {
    // Each child's writer starts the log, writes its first entry, waits until
    // both have done so, then writes two more lines: the log that remains
    // holds everything of one child and nothing of the other.
    fs::create_directories(root_.DriveC() / "RUN");
    WriteBytes(root_.DriveC() / "RUN" / "DEBUG.STD", "");
    // DEBUG.STD in the current folder keeps the log after the DXF export.
    ASSERT_TRUE(SetCurrentDirectory("C:\\RUN"));
    std::string folder;
    DRIVETESTDIRECTORY(44, folder);
    // The log is expected in the folder that DRIVETESTDIRECTORY gives for 44, under the name
    // DRFCNV.LOG.
    const fs::path log = win::MapPath(folder + "DRFCNV.LOG");
    int started[2][2], go[2][2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(::pipe(started[i]), 0);
        ASSERT_EQ(::pipe(go[i]), 0);
    }
    const char* targets[2] = {"C:\\OUT\\A.DXF", "C:\\OUT\\B.DXF"};
    const std::string names[2] = {"A", "B"};
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
        pids[i] = ::fork();
        ASSERT_GE(pids[i], 0);
        if (pids[i] == 0) {
            fake::dxf_writer = [&](DBCB&, const std::string& name, int32_t& rtn) {
                LOGOUTINIT();
                // Codes 1 and 2 tell the two children's CODE entries apart.
                LOGOUT(static_cast<int16_t>(1 + i), names[i] + "1");
                char c = 's';
                (void)::write(started[i][1], &c, 1);
                if (!Receive(go[i][0])) _exit(3);
                DOUT(names[i] + "2");
                DOUT(names[i] + "3");
                rtn = win::WriteFileAtomic(name, "RESULT\r\n") ? 0 : 9;
            };
            int32_t rtn = -1;
            EXTDRAFT2DXFCONVERT(kSrcDraft, targets[i], 3, 0, 0, &rtn);
            _exit(rtn == 0 ? 0 : 1);
        }
        ASSERT_TRUE(Receive(started[i][0]));
    }
    for (int i = 0; i < 2; ++i) {
        char c = 'g';
        ASSERT_EQ(::write(go[i][1], &c, 1), 1);
    }
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        ASSERT_EQ(::waitpid(pids[i], &status, 0), pids[i]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << i << " status " << status;
    }
    for (auto& p : started) ::close(p[0]), ::close(p[1]);
    for (auto& p : go) ::close(p[0]), ::close(p[1]);

    const std::string text = ReadBytes(log);
    // Which child's log remains is not fixed, so the survivor is found from the A1 message, and
    // the rest of the log is checked against that child.
    const bool a = text.find("MSGS,Q915,A1\r\n") != std::string::npos;
    const std::string own = a ? "A" : "B", other = a ? "B" : "A";
    // The CODE entry carries the surviving child's code: 1 for A, 2 for B.
    EXPECT_NE(text.find("CODE,Q915," + std::string(a ? "1" : "2") + "\r\n"), std::string::npos) << text;
    // The message entry must be followed directly by a TIME entry.
    EXPECT_NE(text.find("MSGS,Q915," + own + "1\r\n" + "TIME,Q915,"), std::string::npos) << text;
    // The two DOUT lines must follow in order, each on a line of its own.
    EXPECT_NE(text.find("\r\n" + own + "2\r\n" + own + "3\r\n"), std::string::npos) << text;
    // The other child's letter must appear nowhere in the log.
    EXPECT_EQ(text.find(other), std::string::npos) << text;
    // Exactly six line ends means no line of the other child, and no extra line, remains.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
}

}  // namespace
