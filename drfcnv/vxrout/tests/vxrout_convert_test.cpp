// The VXR writer's whole conversion: the header group, the contour pass, a
// draft without live records, and the failures that leave the target as it
// was (too little free space, a work file that cannot be written).
#include <algorithm>
#include <cstring>

#include "drfcnv/convmods.h"
#include "drfcnv/file_srv.h"
#include "filesvc/filesvc.h"
#include "vxrout_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class VxrOutConvert : public VxrOutDraft {
protected:
    // Writes the draft to C:\OUT\X.VXR; the result code.
    int32_t Convert() {
        int32_t rtn = -1;
        VXROUTCONVERTMAIN(cb_, "C:\\OUT\\X.VXR", rtn);
        return rtn;
    }
    Lines Output() {
        std::string bytes;
        win::ReadWholeFile("C:\\OUT\\X.VXR", bytes);
        return Split(bytes);
    }
    int32_t ContourSet(int32_t version, int32_t member) {
        set_rec s{};
        s.pkd = PKD_SETPRM;
        const std::string name = std::string("等高線") + std::string(10, ' ');
        std::memcpy(s.set_name, name.data(), 16);
        const float interval = 2.5f;
        std::memcpy(s.set_msg, &interval, 4);
        std::memcpy(s.set_msg + 4, &version, 4);
        return Put(s, &member, sizeof member);
    }
};

TEST_F(VxrOutConvert, ContourSetsComeFirstAndTheirMembersOnce) {
    const int16_t laid = Line(1, 0);
    const conta_point_rec pts[2] = {{0, 0, 0, 0, 1}, {10, 5, 0.5, 0, 1}};
    PutLine(laid, 0, 0, 1, 1);
    const int32_t in_set = Put(conta_rec{PKD_CONTA, 1, 1, laid}, pts, sizeof pts);
    const int32_t other = Put(conta_rec{PKD_CONTA, 1, 1, laid}, pts, sizeof pts);
    ContourSet(1, in_set);
    ContourSet(2, other);  // not a contour set: its member is an ordinary record
    ASSERT_EQ(Convert(), 0);
    const Lines lines = Output();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "VER,1.03");
    EXPECT_EQ(lines[1], "SYSTEM,\"VELDiN+\"");
    EXPECT_EQ(lines[2].substr(0, 6), "ZUMEN,");
    const auto sets = std::find(lines.begin(), lines.end(), "SETS, 0, \"等高線\"");
    ASSERT_NE(sets, lines.end());
    EXPECT_EQ(*(sets + 1), "CONTAH, 2.50");
    const auto sete = std::find(sets, lines.end(), "SETE");
    ASSERT_NE(sete, lines.end());
    EXPECT_EQ(std::count(sets, sete, std::string("CONTAS")), 1);
    EXPECT_EQ(Starting(lines, "SETS").size(), 1u);
    EXPECT_EQ(Starting(lines, "CONTAS").size(), 2u) << "each contour once";
    EXPECT_EQ(Starting(lines, "LINE").size(), 1u);
    EXPECT_LT(std::find(lines.begin(), lines.end(), "CONTAS") - lines.begin(),
              std::find(lines.begin(), lines.end(), "LINE,0.00000,0.00000,1.00000,1.00000") - lines.begin());
    EXPECT_TRUE(Starting(lines, "END").empty());
    EXPECT_TRUE(Starting(lines, "EOV").empty());
}

TEST_F(VxrOutConvert, ADraftWithoutLiveRecordsGivesTheHeaderGroup) {
    const int32_t p = PutLine(Line(1, 0), 0, 0, 1, 1);
    ASSERT_EQ(DB_IDDEL(cb_, p), 0);
    ASSERT_EQ(Convert(), 0);
    const Lines lines = Output();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].substr(0, 6), "LAY,1,");
}

TEST_F(VxrOutConvert, TooLittleFreeSpaceLeavesTheTargetUntouched) {
    PutLine(Line(1, 0), 0, 0, 1, 1);
    ASSERT_TRUE(win::WriteFileAtomic("C:\\OUT\\X.VXR", "old"));
    win::SetDriveOverride("C:\\OUT", "free:0");
    EXPECT_EQ(Convert(), 1102);
    std::string bytes;
    win::ReadWholeFile("C:\\OUT\\X.VXR", bytes);
    EXPECT_EQ(bytes, "old");
    win::ClearDriveOverrides();
    EXPECT_EQ(Convert(), 0);
    EXPECT_EQ(Output()[0], "VER,1.03");
}

TEST_F(VxrOutConvert, AWorkFileThatCannotBeWrittenGives1501) {
    PutLine(Line(1, 0), 0, 0, 1, 1);
    ASSERT_TRUE(win::WriteFileAtomic("C:\\OUT\\X.VXR", "old"));
    std::string dir;
    TEMPDIRECTORYGET(dir);
    for (int kind = 0; kind < 2; ++kind) {
        win::FaultPlan plan;
        (kind == 0 ? plan.fail_write_after : plan.fail_close_after) = 0;
        plan.scope = dir;
        win::SetFaultPlan(plan);
        EXPECT_EQ(Convert(), 1501) << kind;
        win::ClearFaultPlan();
        std::string bytes;
        win::ReadWholeFile("C:\\OUT\\X.VXR", bytes);
        EXPECT_EQ(bytes, "old") << kind;
        EXPECT_FALSE(L_FSTAT(dir + "########.WF")) << "the work file is removed";
    }
}

}  // namespace
