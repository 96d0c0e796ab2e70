// Tests of the binder stand-in: fixture binders answer the same counts through
// every call that reports them, items and attributes persist, menus and part
// lists agree, deletion and its refusal, the host's open binder and its save,
// and broken binder files refused without a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "binder/fixture.h"
#include "binderdata.h"
#include "bindervault.h"
#include "condset.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "jobinfo.h"
#include "karvo_testing/host_root.h"
#include "partmenus.h"
#include "pointindex.h"
#include "win/files.h"

namespace {

// Every BinderTest writes its binder into this one folder; SurveyWithCond and the broken-file loop
// then replace its survey.dat.
constexpr const char* kFolder = "C:\\BINDERS\\B0001";

// SetUp and TearDown reset the host environment around each test, so the exact call counts checked
// later start from the reset state and no scripted result carries over from another test.
class BinderTest : public ::testing::Test {
protected:
    void SetUp() override { hostenv::Reset(); }
    void TearDown() override {
        // Some tests open the host's binder with OpenHostBinder; closing it here keeps a later
        // test from finding it still open.
        binder::CloseOpenBinder();
        hostenv::Reset();
    }
    // The sample binder with a survey file of this COND line alone.
    static bool SurveyWithCond(const char* cond) {
        // Writes the whole sample binder and then overwrites only survey.dat with the header line
        // and the given COND line, so every other file stays the sample's. The && skips the survey
        // write when the sample write fails, and either failure returns false.
        return binder::SampleBinder().Write(kFolder) &&
               win::WriteFileAtomic(std::string(kFolder) + "\\survey.dat", std::string("KARVO-BINDER\t1\n") + cond);
    }
    karvo_testing::TempHostRoot root_;
};

// Groups numbered 1, 2 and 5: the highest number and the record count differ.
binder::Fixture GappedFixture() {
    // The four parts get handles 1 to 4 in order: a=1, b=2, the radial part=3, c=4. The later
    // tests rely on this, for example ReadOnly(2) applies to b and GetProNo(3) is 6.
    binder::Fixture f;
    f.Program(1, "一筆地")
        .Program(3, "分筆")
        .Program(6, "観測")
        .Menu(0, "画地", {1, 3})
        .Menu(4, "計算", {6, 0});
    DWORD a = f.Part(1, "1番");
    DWORD b = f.Part(3, "1番分筆");
    f.Part(6, "放射");
    DWORD c = f.Part(1, "5番");
    f.Group(1, "一丁目1番", 11).GroupPart(1, 1, a).GroupPart(1, 3, b);
    f.Group(5, "一丁目5番", 15).GroupPart(5, 1, c);
    // Group 2 has an empty name and no parts but is still a record. That gives records 1, 2 and 5:
    // a count of 3 against a highest number of 5.
    f.Group(2, "", 12);
    return f;
}

TEST_F(BinderTest, EveryCountingCallAgreesOnAFixtureBinder) {
    ASSERT_TRUE(GappedFixture().Write(kFolder));
    TBCooNs bd(kFolder);
    ASSERT_TRUE(bd.IsValid());

    // Parts.
    EXPECT_EQ(bd.NumPart_L(), 4);
    EXPECT_EQ(XParts(&bd).GetCnt(), 4);
    XMenuPart menus(&bd);
    EXPECT_EQ(menus.parts->GetCnt(), 4);

    // Parcel groups: three records, highest number 5.
    menus.SetBGrpRec();
    // SetBGrpRec must run before the group queries on menus; it loads the rows they answer from.
    EXPECT_EQ(menus.GetBGrpRecCnt(), 3);
    EXPECT_EQ(TUGrpM(&bd).SortCnt(), 3);
    // GetBtm answers the highest group number (5), not the record count (3). The gap left by group
    // numbers 3 and 4 is what keeps the two apart.
    EXPECT_EQ(TUGrpM(&bd).GetBtm(), 5);
    EXPECT_EQ(TBGrpM(&bd).GetBtm(), 5);

    // Parts per menu, by index and by number.
    XMENUSETUPTBL(&bd);
    struct MenuCase {
        int no;
        int parts;
    } cases[] = {{0, 3}, {4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no);
        WORD index = XMENUSEARCHINDEX(c.no);
        // 0xFFFF is the not-found index, as the menu-9 check below shows; the ASSERT stops it
        // being used as an index.
        ASSERT_NE(index, 0xFFFF);
        EXPECT_EQ(XMENUGETNO(index), c.no);
        EXPECT_EQ(menus.GetElmCnt(index), c.parts);
        EXPECT_EQ(XCooWins(&bd).MenuGetPartCnt(c.no), c.parts);
        // Position i must name the same part whether it is reached by menu index through XMenuPart
        // or by menu number through XCooWins.
        for (int i = 0; i < c.parts; ++i)
            EXPECT_EQ(menus.GetPartNo(index, i), XCooWins(&bd).GetPartNoFromMenu(c.no, i));
    }
    EXPECT_EQ(XMENUSEARCHINDEX(9), 0xFFFF);
    // The fixture defines two menus, 0 and 4.
    EXPECT_EQ(XMenuProgram(&bd, 0).GetBlkCnt(), 2);
}

TEST_F(BinderTest, MenusPartsAndGroupsAnswerTheirTexts) {
    ASSERT_TRUE(binder::SampleBinder().Write(kFolder));
    TBCooNs bd(kFolder);
    ASSERT_TRUE(bd.IsValid());
    XMENUSETUPTBL(&bd);
    XMenuProgram programs(&bd, 0);
    WORD land = XMENUSEARCHINDEX(0);
    EXPECT_EQ(programs.GetProgramNo(land, 0), 1);
    EXPECT_STREQ(programs.GetProgramName(land, 0), "一筆地");
    WORD calc = XMENUSEARCHINDEX(1);
    // An empty cell and a cell past the end (99) both answer program 0, and the empty cell has an
    // empty name.
    EXPECT_EQ(programs.GetProgramNo(calc, 1), 0);  // an empty cell
    EXPECT_STREQ(programs.GetProgramName(calc, 1), "");
    EXPECT_EQ(programs.GetProgramNo(calc, 99), 0);

    XParts parts(&bd);
    DWORD first = parts.GetPartNo(0);
    char text[128];
    ASSERT_TRUE(parts.GetPartName(first, text));
    EXPECT_STREQ(text, "1番1");
    ASSERT_TRUE(parts.GetPartFullNamePlus(first, text));
    EXPECT_STREQ(text, "見本町一丁目1番1");
    ASSERT_TRUE(parts.GetProgramName(first, text));
    EXPECT_STREQ(text, "一筆地");
    ASSERT_TRUE(parts.GetDateString(first, text));
    EXPECT_STREQ(text, "2026/01/10");
    // A failed lookup clears the buffer instead of leaving the previous call's string in it.
    EXPECT_FALSE(parts.GetPartName(9999, text));
    EXPECT_STREQ(text, "");
    // An out-of-range index answers part 0, the same value the other calls use for "no part".
    EXPECT_EQ(parts.GetPartNo(-1), 0u);

    XMenuPart menus(&bd);
    menus.SetBGrpRec();
    EXPECT_EQ(menus.GetBGrpPartNo(0, 1), first);
    EXPECT_EQ(menus.GetBGrpPartNo(0, 5), 0u);
    EXPECT_EQ(menus.GetBGrpPartNo(0, 7), 0u);
    EXPECT_EQ(menus.GetBGrpAddr(1), 102u);
    ASSERT_TRUE(menus.GetBGrpFullNamePlus(2, text));
    EXPECT_STREQ(text, "見本町一丁目3番");
    EXPECT_EQ(parts.GetProgramNo(menus.GetBGrpPartNo(2, 6)), 75);

    XCooWins wins(&bd);
    EXPECT_EQ(wins.GetProgramNo(first), 1);
    EXPECT_EQ(wins.GetTibanNo(first), 1001u);
    // Not-found values differ by call: GetMenuNo gives -1, a menu index gives 0xFFFF, and part
    // numbers give 0.
    EXPECT_EQ(wins.GetMenuNo(67), 8);
    EXPECT_EQ(wins.GetMenuNo(99), -1);
    // IsOpenProgram answers a part number, not a flag: program 6's part is the fifth part (index
    // 4), and program 2, which has no part, gives 0.
    EXPECT_EQ(wins.IsOpenProgram(6), parts.GetPartNo(4));
    EXPECT_EQ(wins.IsOpenProgram(2), 0u);

    TUGrpM groups(&bd);
    EXPECT_EQ(groups.GetPartNo_L(1, 3), parts.GetPartNo(1));
    EXPECT_EQ(groups.GetPartNo_L(1, 5), 0u);
    EXPECT_EQ(groups.GetNo("見本町一丁目2番"), 2);
    EXPECT_EQ(groups.GetNo("なし"), 0);
    EXPECT_EQ(groups.GetFullNm(9, text), 0);

    ASSERT_EQ(bd.NumPoint(), 10);
    TBPoint p;
    ASSERT_TRUE(bd.GetPoint(bd.FindPoint(2), &p));
    EXPECT_STREQ(p.name, "K2");
    EXPECT_DOUBLE_EQ(p.x, 1010.25);
    // GetPoint refuses 10 while the binder holds ten points.
    EXPECT_FALSE(bd.GetPoint(10, &p));
}

TEST_F(BinderTest, DeletingAPartEmptiesItsGroupSlotAndRefusesReadOnlyParts) {
    binder::Fixture f = GappedFixture();
    f.ReadOnly(2);
    ASSERT_TRUE(f.Write(kFolder));
    TBCooNs bd(kFolder);
    XCooWins wins(&bd);
    XMenuPart menus(&bd);
    menus.SetBGrpRec();

    // The refused deletion of read-only part 2 leaves a non-empty last-error string and the part
    // count at 4.
    EXPECT_FALSE(wins.DelPart(2));
    EXPECT_STRNE(WINS32GETLASTERRSTRING(), "");
    EXPECT_EQ(bd.NumPart_L(), 4);

    // Deleting part 1 (a) clears the error string. It also empties group 1's program-1 slot, which
    // the next check reads through rows loaded before the deletion.
    EXPECT_TRUE(wins.DelPart(1));
    EXPECT_STREQ(WINS32GETLASTERRSTRING(), "");
    EXPECT_EQ(bd.NumPart_L(), 3);
    EXPECT_EQ(menus.GetBGrpPartNo(0, 1), 0u);  // rows loaded before still answer truly
    EXPECT_FALSE(wins.DelPart(1));

    // A scripted result of 0 makes DelPart fail even on part 3, which could be deleted. The log
    // holds all four calls: the refusal, the success, the repeat and the scripted one.
    hostenv::ScriptResult("XCooWins::DelPart", 0);
    EXPECT_FALSE(wins.DelPart(3));
    EXPECT_EQ(hostenv::CallsNamed("XCooWins::DelPart").size(), 4u);
}

TEST_F(BinderTest, PartItemsAndProgramTablesPersist) {
    binder::Fixture f = GappedFixture();
    f.PartItem(1, 1, 1, 3, "宅地").PartItem(1, 1, 1, 2, "10");
    ASSERT_TRUE(f.Write(kFolder));
    TBCooNs bd(kFolder);
    ASSERT_TRUE(bd.IsValid());
    TGedNs ged(&bd, 0, 1);
    char text[128];
    // The fixture item (1, 1, 1, 3) is read back through the same last three keys.
    EXPECT_TRUE(ged.GetStr(text, 1, 1, 3));
    EXPECT_STREQ(text, "宅地");
    EXPECT_EQ(ged.GetData(1, 1, 2), 10);
    // A missing item answers false and leaves the buffer empty.
    EXPECT_FALSE(ged.GetStr(text, 9, 9, 9));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(TGedNs(&bd, 0, 99).GetData(1, 1, 2), 0);

    TUUDShe tables(&bd);
    // Program 1's table lists parts a (handle 1) and c (handle 4). Positions count from 1, so
    // positions 0 and 3 give part 0.
    int table = bd.GetTblNo(1);
    ASSERT_EQ(tables.NumPart_Tbl(table, 0), 2);
    EXPECT_EQ(tables.GetPartNo_Tbl(table, 1, 0), 1u);
    EXPECT_EQ(tables.GetPartNo_Tbl(table, 2, 0), 4u);
    EXPECT_EQ(tables.GetPartNo_Tbl(table, 3, 0), 0u);
    EXPECT_EQ(tables.GetPartNo_Tbl(table, 0, 0), 0u);
    EXPECT_EQ(tables.GetProNo(3), 6);
}

// The sample's radial part and parcel points, its points without
// coordinates, and the point index and part records over them.
TEST_F(BinderTest, PointsAndPartRecordsPersistAndAnswerThePointIndex) {
    binder::Fixture f = binder::SampleBinder();
    f.PointWithoutXY(50, "N1");
    f.Record(9, 2, 1, 4, 1, 0xFFFFFFFFu);
    ASSERT_TRUE(f.Write(kFolder));
    TBCooNs bd(kFolder);
    ASSERT_TRUE(bd.IsValid());
    TZa za(&bd);
    int listable = 0, all = 0;
    // FindFirst/FindNext walk every point until 0, including N1, which has no coordinates. CheckXY
    // of 2 marks the ten points that have them, so all is 11 and listable is 10.
    for (DWORD p = za.FindFirst(); p != 0; p = za.FindNext(p), ++all) listable += za.CheckXY(p) == 2;
    EXPECT_EQ(all, 11);
    EXPECT_EQ(listable, 10);
    const DWORD n1 = f.PointHandle(50);
    double x = 1, y = 1;
    EXPECT_FALSE(za.GetXY(n1, &x, &y));
    EXPECT_TRUE(za.GetXY(f.PointHandle(1), &x, &y));
    EXPECT_EQ(x, 1000.0);
    // Three bytes hold "P1" and its NUL exactly.
    char name[3];
    EXPECT_TRUE(za.GetName(f.PointHandle(11), name, sizeof name));
    EXPECT_STREQ(name, "P1");
    EXPECT_EQ(za.GetNo(f.PointHandle(11)), 11u);
    EXPECT_EQ(za.CheckXY(0), 0);
    EXPECT_EQ(za.FindNext(static_cast<DWORD>(all)), 0u);

    // The radial part: instrument K1, backsight K2, seven sighted points.
    const DWORD radial = TUUDShe(&bd).GetPartNo_Tbl(6, 1, 0);
    // The first member of record 0 is the instrument point K1, and record group 1 holds the seven
    // sighted points.
    TNKp records(&bd, 6, static_cast<long>(radial), 1, 0, 0);
    DWORD v = 0;
    EXPECT_TRUE(records.GetMember(0, 1, 1, v));
    EXPECT_EQ(v, f.PointHandle(1));
    EXPECT_EQ(records.Num_Record(1), 7);
    // Asking for sighted point 8 fails and resets v to 0; v held K1's handle before, so the reset
    // is visible.
    EXPECT_FALSE(records.GetMember(1, 8, 1, v));
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(TNKp(&bd, 2, 1, 1, 0, 0).Num_Record(1), 5);
    EXPECT_EQ(TNKp(&bd, 77, 1, 1, 0, 0).Num_Record(1), 0);
    // The record written by the fixture as 0xFFFFFFFF reads back with every bit set.
    EXPECT_TRUE(TNKp(&bd, 9, 2, 1, 0, 0).GetMember(1, 4, 1, v));
    EXPECT_EQ(v, 0xFFFFFFFFu);

    // A class table is made once; an unknown table number makes none.
    const long parts = bd.NumPart_L();
    // The first TCooNTb on class table 124 of this binder makes a part, raising the count by one.
    // The second construction finds that same part and adds none.
    const DWORD made = TCooNTb(&bd, 124).GetPartNo();
    EXPECT_EQ(bd.NumPart_L(), parts + 1);
    EXPECT_EQ(TCooNTb(&bd, 124).GetPartNo(), made);
    // An unknown table number makes no part and answers 0.
    EXPECT_EQ(TCooNTb(&bd, 99).GetPartNo(), 0u);
}

TEST_F(BinderTest, DataVersionItemsAndTheVersionTextPersist) {
    ASSERT_TRUE(binder::Fixture().Version("KARVO 9.9 ﾃｽﾄ版").DataVersion(212, 0).Write(kFolder));
    {
        TBinderObj obj(kFolder);
        ASSERT_TRUE(obj.IsOpen());
        EXPECT_EQ(obj.GetDWord(210), 0u);  // never written
        DWORD v = 77;
        // GetData reports 4 bytes and overwrites the preset 77 with 0, showing the stored zero was
        // read rather than left in place.
        EXPECT_EQ(obj.GetData(212, &v, 4), 4);
        EXPECT_EQ(v, 0u);
        EXPECT_TRUE(obj.PutDWord(210, 1));
    }
    // obj has been destroyed by now, so reading 1 here shows PutDWord reached the folder.
    TBinderObj again(kFolder);
    EXPECT_EQ(again.GetDWord(210), 1u);
    char text[80];
    EXPECT_GT(again.GetData(3, text, sizeof text), 0);
    EXPECT_STREQ(text, "KARVO 9.9 ﾃｽﾄ版");
    char small[4];
    EXPECT_EQ(again.GetData(3, small, sizeof small), 4);  // no room for the NUL: bytes only
    EXPECT_EQ(std::string(small, 4), "KARV");
    EXPECT_EQ(again.GetData(999, text, sizeof text), 0);
}

TEST_F(BinderTest, AFolderWithoutABinderDoesNotOpen) {
    // Every call on a folder with no binder fails quietly: 0, false or nullptr.
    TBinderObj obj("C:\\NOBINDER");
    EXPECT_FALSE(obj.IsOpen());
    EXPECT_EQ(obj.GetDWord(210), 0u);
    EXPECT_FALSE(obj.PutDWord(210, 1));
    EXPECT_FALSE(TBCooNs("C:\\NOBINDER").IsValid());
    EXPECT_EQ(binder::OpenHostBinder("C:\\NOBINDER"), nullptr);
}

TEST_F(BinderTest, BrokenBinderFilesAreRefusedWithAMessage) {
    // Each entry replaces survey.dat in a fresh sample binder. They cover no header, non-numeric,
    // zero, out-of-range and overflowing fields, a bad percent sequence, too many or too few
    // fields, and an empty file.
    const char* broken[] = {
        "junk\n",
        "KARVO-BINDER\t1\nPART\tx\n",
        "KARVO-BINDER\t1\nGROUP\t0\t\t0\t0\t0\t0\t0\t0\t0\t0\n",
        "KARVO-BINDER\t1\nPOINT\t1\tK1\t1e999x\t0\t0\n",
        "KARVO-BINDER\t1\nPROGRAM\t1\tbad%4\n",
        "KARVO-BINDER\t1\nPITEM\t7\t1\t1\t1\tx\n",
        "KARVO-BINDER\t1\nCOND\t1\t0\t7\n",
        "KARVO-BINDER\t1\nCOND\t1\t0\tx\n",
        "KARVO-BINDER\t1\nCOND\t1\t0\t0\t2\n",
        "KARVO-BINDER\t1\nCOND\t1\t0\t0\t5\t0\n",
        "KARVO-BINDER\t1\nCOND\t1\t0\t0\t2\t-1\n",
        "KARVO-BINDER\t1\nPOINT\t1\tK1\t0\t0\t0\t2\n",
        "KARVO-BINDER\t1\nNKREC\t6\t1\t1\t1\t1\t-1\n",
        "KARVO-BINDER\t1\nNKREC\t6\t1\t1\t1\n",
        "",
    };
    for (const char* bytes : broken) {
        SCOPED_TRACE(bytes);
        // Rewriting the sample on each pass keeps one bad entry from affecting the next.
        ASSERT_TRUE(binder::SampleBinder().Write(kFolder));
        ASSERT_TRUE(win::WriteFileAtomic(std::string(kFolder) + "\\survey.dat", bytes));
        binder::Model m;
        std::string error;
        // Each entry is checked twice: Load must fail with a message, and TBCooNs over the same
        // folder must refuse it too.
        EXPECT_FALSE(binder::Load(kFolder, m, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(TBCooNs(kFolder).IsValid());
    }
}

TEST_F(BinderTest, TextsWithControlBytesAndBackslashTrailBytesRoundTrip) {
    // Tab and newline separate fields and records in the survey file, as the broken-file strings
    // show, and backslash and percent appear in it as well. These texts come back equal only if
    // the writer encodes them and the loader decodes them.
    std::string odd = "表\t100%\r\n能";  // 表 and 能 end in 0x5C
    binder::Fixture f;
    f.Program(1, odd).Attr(5, odd);
    f.Part(1, odd);
    ASSERT_TRUE(f.Write(kFolder));
    binder::Model m;
    ASSERT_TRUE(binder::Load(kFolder, m));
    EXPECT_EQ(m.programs.at(0).name, odd);
    EXPECT_EQ(m.parts.at(0).name, odd);
    EXPECT_EQ(m.attrs.at(5), odd);
}

TEST_F(BinderTest, AttributesReadCutAndSave) {
    ASSERT_TRUE(binder::SampleBinder().Write(kFolder));
    ASSERT_NE(binder::OpenHostBinder(kFolder), nullptr);
    TBinderAttrData attrs;  // the open binder's
    char buf[40];
    // The answer is the byte length of the text, not a count of characters.
    EXPECT_EQ(attrs.GetString(1, buf, sizeof buf), static_cast<int>(std::strlen("見本町一丁目")));
    EXPECT_STREQ(buf, "見本町一丁目");
    char small[5];
    // Five bytes hold two two-byte characters plus the NUL. A third character would need two more
    // bytes, so it is dropped whole.
    attrs.GetString(1, small, sizeof small);
    EXPECT_STREQ(small, "見本");  // never half a character
    // A missing item answers 0 and empties the buffer.
    EXPECT_EQ(attrs.GetString(168, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");

    // Save writes to the folder, and the folder-constructed TBinderAttrData reads the change back
    // from there.
    attrs.SetString(168, "区分建物");
    ASSERT_TRUE(attrs.Save());
    TBinderAttrData reread(kFolder);
    reread.GetString(168, buf, sizeof buf);
    EXPECT_STREQ(buf, "区分建物");
}

TEST_F(BinderTest, TheOpenBinderIsTheHostsAndSaveBinderWritesItBack) {
    ASSERT_TRUE(binder::SampleBinder().Write(kFolder));
    // The binder opened here is the one the host object hands out, and the host's path query and
    // INI both name its folder.
    TBCooNs* bd = binder::OpenHostBinder(kFolder);
    ASSERT_NE(bd, nullptr);
    XS_KarvoData host;
    EXPECT_EQ(host.GetBCooNs(), bd);
    char folder[260];
    XS_GETPATH(260, folder, 31);
    EXPECT_STREQ(folder, kFolder);
    // The host INI names it too, as the host keeps it.
    XGETPRIVATEPROFILESTRING("PATH", "Binder", "", folder, sizeof folder);
    EXPECT_STREQ(folder, kFolder);

    // A version item written through TBinderObj meanwhile is not lost by the save.
    TBinderObj(kFolder).PutDWord(210, 1);
    // Deleting the sample's last part gives the save a change: its part count is read back one
    // lower, as 10.
    ASSERT_TRUE(XCooWins(bd).DelPart(bd->model().parts.back().handle));
    EXPECT_EQ(host.SaveBinder(4), 1);
    TBCooNs reread(kFolder);
    EXPECT_EQ(reread.NumPart_L(), 10);
    EXPECT_EQ(TBinderObj(kFolder).GetDWord(210), 1u);

    binder::CloseOpenBinder();
    EXPECT_EQ(host.GetBCooNs(), nullptr);
}

TEST_F(BinderTest, AttributeAndToolDialogsAreRecordedAndScripted) {
    // A result scripted before the call decides its answer. CalcPrj, which is not scripted,
    // answers its default of 0.
    hostenv::ScriptResult("XCW_TOOL::SortPart", 1);
    EXPECT_EQ(XCW_TOOL::SortPart(nullptr, 12), 1);
    EXPECT_EQ(XCW_TOOL::CalcPrj(nullptr, 0, 0), 0);
    // Arguments are logged as strings, with the null window appearing as "0".
    EXPECT_EQ(hostenv::CallsNamed("XCW_TOOL::SortPart").at(0).args, (std::vector<std::string>{"0", "12"}));
    EXPECT_EQ(SETTOCHIATTRDLG(nullptr), 0);
    hostenv::ScriptResult("SETKUBUNATTRDLG", 1);
    EXPECT_EQ(SETKUBUNATTRDLG(nullptr), 1);
    EXPECT_EQ(hostenv::CallsNamed("SETTOCHIATTRDLG").size(), 1u);
    EXPECT_EQ(hostenv::CallsNamed("SETKUBUNATTRDLG").size(), 1u);
    // Unscripted, this call answers 1; once scripted it answers 0. Log entry 1 is the second call.
    EXPECT_EQ(SETATTRDATAFROMDATABASE(16), 1);
    hostenv::ScriptResult("SETATTRDATAFROMDATABASE", 0);
    EXPECT_EQ(SETATTRDATAFROMDATABASE(16), 0);
    EXPECT_EQ(hostenv::CallsNamed("SETATTRDATAFROMDATABASE").at(1).args, (std::vector<std::string>{"16"}));
}

TEST_F(BinderTest, InputModeIsKeptWithTheSurveyDataAndOldBindersAreInNameMode) {
    struct Row {
        const char* cond;  // the COND line written
        int mode;          // the mode read back
    };
    // Field 3 of COND holds the mode. A COND line that has only two fields reads as 0, name mode.
    const Row rows[] = {
        {"COND\t1\t0\n", 0},  // written before the mode was kept
        {"COND\t1\t0\t0\n", 0},
        {"COND\t1\t1\t1\n", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cond);
        ASSERT_TRUE(SurveyWithCond(r.cond));
        TBCooNs bd(kFolder);
        ASSERT_TRUE(bd.IsValid());
        EXPECT_EQ(XCooWins(&bd).IsInputModeNo() ? 1 : 0, r.mode);
    }
    // Set, saved and read again; a value other than 1 is name mode.
    for (const int mode : {1, 0, 5, -1}) {
        SCOPED_TRACE(mode);
        {
            TBCooNs bd(kFolder);
            XCooWins(&bd).SetInputMode(mode);
            ASSERT_TRUE(bd.Save());
        }
        TBCooNs bd(kFolder);
        EXPECT_EQ(XCooWins(&bd).IsInputModeNo() ? 1 : 0, mode == 1 ? 1 : 0);
    }
    // A null binder reads as name mode instead of failing.
    EXPECT_FALSE(XCooWins(nullptr).IsInputModeNo());
}

TEST_F(BinderTest, TheConditionBlockIsTheBindersAndItsMarkAndRoundingPersist) {
    struct Row {
        const char* cond;  // the COND line written
        bool set;
        int fine, coarse;  // the block read back
    };
    // The fields are read as number, set flag, mode, fine and coarse decimals. When the rounding
    // fields are missing they come back as 2 and 0.
    const Row rows[] = {
        {"COND\t1\t1\n", true, 2, 0},  // written before the rounding was kept
        {"COND\t1\t0\t1\n", false, 2, 0},
        {"COND\t1\t1\t0\t3\t1\n", true, 3, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cond);
        ASSERT_TRUE(SurveyWithCond(r.cond));
        TBCooNs bd(kFolder);
        ASSERT_TRUE(bd.IsValid());
        ASSERT_NE(bd.jyouken, nullptr);
        EXPECT_EQ(bd.IsJyoukenSet() != 0, r.set);
        EXPECT_EQ(bd.jyouken->set, r.set);
        EXPECT_EQ(bd.jyouken->number, 1);
        EXPECT_EQ(bd.jyouken->chiseki.FineDecimals, r.fine);
        EXPECT_EQ(bd.jyouken->chiseki.CoarseDecimals, r.coarse);
    }

    // Changed through the block, saved with the binder and read again; a
    // block the binder is pointed at meanwhile (as a print does) is not saved.
    {
        TBCooNs bd(kFolder);
        bd.SetJyoukenSet(FALSE);
        bd.jyouken->chiseki.FineDecimals = 1;
        bd.jyouken->chiseki.CoarseDecimals = 2;
        TJyouken other;
        other.chiseki.FineDecimals = 4;
        TJyouken* own = bd.jyouken;
        bd.jyouken = &other;
        ASSERT_TRUE(bd.Save());
        // The pointer goes back to the binder's own block before the scope ends, when other is
        // destroyed ahead of bd.
        bd.jyouken = own;
    }
    TBCooNs bd(kFolder);
    EXPECT_FALSE(bd.IsJyoukenSet());
    EXPECT_EQ(bd.jyouken->chiseki.FineDecimals, 1);
    EXPECT_EQ(bd.jyouken->chiseki.CoarseDecimals, 2);
    // SetJyoukenSet also changes the block's set field, and the saved flag reads back as set.
    bd.SetJyoukenSet(TRUE);
    EXPECT_TRUE(bd.jyouken->set);
    ASSERT_TRUE(bd.Save());
    EXPECT_TRUE(TBCooNs(kFolder).IsJyoukenSet());
}

TEST_F(BinderTest, SampleCarriesTheLandMenusAndAPlaneTableFile) {
    ASSERT_TRUE(binder::SampleBinder().Write(kFolder));
    TBCooNs bd(kFolder);
    ASSERT_TRUE(bd.IsValid());
    XMENUSETUPTBL(&bd);
    for (int menu = 0; menu <= 14; ++menu) EXPECT_NE(XMENUSEARCHINDEX(menu), 0xFFFF) << menu;
    XMenuProgram programs(&bd, 0);
    const WORD coord = XMENUSEARCHINDEX(6);
    EXPECT_EQ(programs.GetProgramNo(coord, 0), 73);
    EXPECT_EQ(programs.GetProgramNo(coord, 2), 74);
    // Menu 6 has 48 cells; only cells 0 and 2 hold programs (73 and 74).
    for (int cell = 0; cell < 48; ++cell)
        if (cell != 0 && cell != 2) {
            EXPECT_EQ(programs.GetProgramNo(coord, cell), 0) << cell;
        }
    EXPECT_EQ(XCooWins(&bd).GetMenuNo(67), 8);
    EXPECT_EQ(XCooWins(&bd).GetMenuNo(76), 2);
    // The sample also writes this file, found through the host path mapping of the folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(win::MapPath(std::string(kFolder) + "\\自動退避1.HEI")));
}

}  // namespace

namespace {

// Reuses BinderTest's reset and cleanup, together with its folder constant.
class NameTableTest : public BinderTest {};

// A system binder's name tables: rows found by name, written by row (row 0
// the row just appended), appended, and records put through the text and
// record stores; everything saves and loads back. Another binder reaches the
// tables through the system data it refers to; a table the system data lacks
// cannot be opened.
TEST_F(NameTableTest, SystemTablesReadWriteAndPersist) {
    // The system binder holds tables 49 and 52 with rows and table 62 with none; the binder of
    // type 0 refers to its folder.
    const char* sys_folder = "C:\\BINDERS\\SYSTEM";
    binder::Fixture sys;
    sys.DataType(binder::kSystemDataType)
        .NameRow(49, 1, "東京法務局")
        .NameRow(49, 2, "横浜地方法務局")
        .NameRow(52, 1, "調査書", "備考")
        .NameRow(52, 2, "調査書")
        .NameTable(62);
    ASSERT_TRUE(sys.Write(sys_folder));
    binder::Fixture other;
    other.DataType(0, sys_folder);
    ASSERT_TRUE(other.Write(kFolder));

    TBCooNs bd(kFolder);
    ASSERT_TRUE(bd.IsValid());
    EXPECT_EQ(bd.GetType(), 0);
    // GetSysData loads the referenced system binder, and a second call returns the same object.
    TBCooNs* data = bd.GetSysData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetType(), binder::kSystemDataType);
    EXPECT_EQ(bd.GetSysData(), data);
    EXPECT_FALSE(TCooNTb(&bd, 52).IsOpen());  // not system data itself

    // Table 63 is absent from the system data, so every call on it fails or answers 0.
    TCooNTb missing(data, 63);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetRowNm("調査書", 2), 0);
    EXPECT_FALSE(missing.AppendNm("x", 2));
    EXPECT_EQ(TUMoji(&missing).Append("x"), 0u);

    TCooNTb t52(data, 52);
    ASSERT_TRUE(t52.IsOpen());
    EXPECT_EQ(t52.GetMax(), 2);
    // GetRowNm searches one column and answers the first matching row, counting from 1. Column 2
    // holds the names and column 3 the remarks.
    EXPECT_EQ(t52.GetRowNm("調査書", 2), 1);  // the first of two
    EXPECT_EQ(t52.GetRowNm("備考", 3), 1);
    EXPECT_EQ(t52.GetRowNm("なし", 2), 0);
    // Row 0 stands for the row just appended, so before any append it names nothing. Row 3 does
    // not exist yet either.
    EXPECT_FALSE(t52.PutNm("r", 0, 3));  // nothing appended yet
    EXPECT_FALSE(t52.PutNm("r", 3, 2));
    EXPECT_TRUE(t52.PutNm("調査報告書", 2, 2));
    EXPECT_TRUE(t52.AppendNm("登記識別情報", 2));
    // After the append, row 0 means row 3, and this sets its remark.
    EXPECT_TRUE(t52.PutNm("合筆", 0, 3));
    EXPECT_EQ(t52.GetMax(), 3);
    // Row 3's code is 3; row 4 does not exist, so its code is 0.
    EXPECT_EQ(t52.GetCdNm(3, 2), 3u);
    EXPECT_EQ(t52.GetCdNm(4, 2), 0u);

    TCooNTb t49(data, 49);
    TUMoji texts(&t49);
    // The first text appended to table 49 gets id 1.
    const DWORD id = texts.Append("札幌法務局");
    EXPECT_EQ(id, 1u);
    TNKp store(&t49);
    // The record goes into row GetMax()+1, which is row 3. It is saved with code 101 and the new
    // text's id.
    store.PutMember(t49.GetMax() + 1, 1, 101);
    store.PutMember(t49.GetMax() + 1, 2, id);
    EXPECT_TRUE(store.Put());
    TNKp bad(&t49);
    // Skipping a row makes Put refuse the record, so table 49 still has three rows after the save.
    bad.PutMember(t49.GetMax() + 2, 1, 102);  // leaves a gap
    bad.PutMember(t49.GetMax() + 2, 2, id);
    EXPECT_FALSE(bad.Put());
    ASSERT_TRUE(data->Save());

    // Saved rows load back in a vector that starts at 0, so row n sits at index n-1. For example
    // rows52[2] is row 3, with name and remark.
    TBCooNs again(sys_folder);
    ASSERT_TRUE(again.IsValid());
    const binder::NameTable& rows52 = again.model().name_tables.at(52);
    ASSERT_EQ(rows52.size(), 3u);
    EXPECT_EQ(rows52[1].name, "調査報告書");
    EXPECT_EQ(rows52[2].name, "登記識別情報");
    EXPECT_EQ(rows52[2].remark, "合筆");
    const binder::NameTable& rows49 = again.model().name_tables.at(49);
    ASSERT_EQ(rows49.size(), 3u);
    EXPECT_EQ(rows49[2].code, 101u);
    EXPECT_EQ(rows49[2].name, "札幌法務局");
    // Table 62 survives the save although it has no rows.
    EXPECT_TRUE(again.model().name_tables.at(62).empty());
}

// A binder referring to a folder without a system binder has no system data.
TEST_F(NameTableTest, MissingSystemBinderGivesNoSystemData) {
    // Neither a reference to a folder without a system binder nor the absence of any reference
    // gives system data.
    binder::Fixture other;
    other.DataType(0, "C:\\BINDERS\\NONE");
    ASSERT_TRUE(other.Write(kFolder));
    TBCooNs bd(kFolder);
    ASSERT_TRUE(bd.IsValid());
    EXPECT_EQ(bd.GetSysData(), nullptr);
    binder::Fixture plain;
    ASSERT_TRUE(plain.Write("C:\\BINDERS\\PLAIN"));
    TBCooNs p("C:\\BINDERS\\PLAIN");
    EXPECT_EQ(p.GetSysData(), nullptr);
}

// On system data a table it holds opens as a name table even under a
// class-table number, and makes no class part; a class table it lacks is made.
TEST_F(NameTableTest, SystemDataNameTableBeforeClassTable) {
    // Number 124 made a class part on the earlier ordinary binder. On system data that holds 124
    // it opens as a name table and makes no part, while the absent 123 is made as a class part.
    binder::Fixture sys;
    sys.DataType(binder::kSystemDataType).NameRow(124, 1, "区分");
    ASSERT_TRUE(sys.Write(kFolder));
    TBCooNs bd(kFolder);
    TCooNTb names(&bd, 124);
    EXPECT_TRUE(names.IsOpen());
    EXPECT_EQ(names.GetPartNo(), 0u);
    EXPECT_EQ(bd.NumPart_L(), 0);
    TCooNTb cls(&bd, 123);
    EXPECT_FALSE(cls.IsOpen());
    EXPECT_NE(cls.GetPartNo(), 0u);
}

}  // namespace
