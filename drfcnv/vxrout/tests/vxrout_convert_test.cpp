// The VXR writer's whole conversion: the header group, the contour pass (a
// member past any record number written once), a draft without live records,
// quotes in texts, and the failures that leave the target as it was (too
// little free space, a work file that cannot be written, a part or hatched
// area the breakdown left whole, an image path no line holds, a contour set
// writing its members again past the bound).
#include <algorithm>
#include <cstring>

#include "drfcnv/convmods.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/xdrfcnv.h"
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
        return ContourSet(version, std::vector<int32_t>{member});
    }
    int32_t ContourSet(int32_t version, const std::vector<int32_t>& members) {
        set_rec s{};
        s.pkd = PKD_SETPRM;
        const std::string name = std::string("等高線") + std::string(10, ' ');
        std::memcpy(s.set_name, name.data(), 16);
        const float interval = 2.5f;
        std::memcpy(s.set_msg, &interval, 4);
        std::memcpy(s.set_msg + 4, &version, 4);
        return Put(s, members.data(), members.size() * sizeof(int32_t));
    }
    // Starts again from an empty draft with the fixture's layer 1.
    void Fresh() {
        DB_CLOSE(cb_);
        std::filesystem::remove(root_.DriveC() / "T.DRF");
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\T.DRF", 32000), 0);
        DEF_LAYER(cb_, 1, "LAYER001", 1, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
    }
    std::string Target() {
        std::string bytes;
        win::ReadWholeFile("C:\\OUT\\X.VXR", bytes);
        return bytes;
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

// A file of several megabytes goes to the work file in several writes: whichever
// write fails, the conversion gives 1501, the target stays as it was and the
// work file is removed. (The plan's scope is the work folder.)
TEST_F(VxrOutConvert, EveryFailedWriteOfALargeFileGives1501) {
    const int16_t laid = Line(1, 0);
    // Full ellipses of 900 divisions: 901 vertex lines each.
    for (int i = 0; i < 200; ++i)
        Put(ellipse_rec{PKD_ELLIPSE, 1, 1, laid, 1000.0 * i, 0, 100, 60, 0.5, 0, drfcnv::kTwoPi, 1});
    ASSERT_TRUE(win::WriteFileAtomic("C:\\OUT\\X.VXR", "old"));
    std::string dir;
    TEMPDIRECTORYGET(dir);
    win::FaultPlan counting;
    counting.scope = dir;
    win::SetFaultPlan(counting);
    ASSERT_EQ(Convert(), 0);
    const int writes = win::WritesSoFar();
    win::ClearFaultPlan();
    const Lines whole = Output();
    ASSERT_EQ(Starting(whole, "POLYS").size(), 200u);
    ASSERT_GT(whole.size(), 200u * 901u);
    ASSERT_GE(writes, 3);
    for (int n = 0; n < writes; ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes));
        ASSERT_TRUE(win::WriteFileAtomic("C:\\OUT\\X.VXR", "old"));
        win::FaultPlan plan = counting;
        plan.fail_write_after = n;
        win::SetFaultPlan(plan);
        EXPECT_EQ(Convert(), 1501);
        win::ClearFaultPlan();
        std::string bytes;
        win::ReadWholeFile("C:\\OUT\\X.VXR", bytes);
        EXPECT_EQ(bytes, "old");
        EXPECT_FALSE(L_FSTAT(dir + "########.WF"));
    }
}

// A file's curve points are made in its output buffer, a list at a time:
// the lines are those a capture gets line by line, a point within 1e-5 of
// the one before left out (a Bezier curve's joints, curves of no extent),
// ellipses that share their angles each in its own place, and the lines
// of curves that fill the buffer several times over (whole ellipses of 900
// points, some of them far out, where the numbers are written one by one).
TEST_F(VxrOutConvert, CurvePointsOfTheFileAreTheLinesOfTheCapture) {
    const int16_t laid = Line(1, 0);
    std::vector<int32_t> records;
    for (int i = 0; i < 3; ++i)
        records.push_back(Put(
            ellipse_rec{PKD_ELLIPSE, 1, 1, laid, 100.0 * i, -50.0 * i, 20 + 7.5 * i, 10, 0.3, 0, 3.0, 1}));
    records.push_back(Put(ellipse_rec{PKD_ELLIPSE, 1, 1, laid, 4, 4, 0, 0, 0, 0, 3.0, 1}));
    records.push_back(Put(ellipse_rec{PKD_ELLIPSE, 1, 1, laid, -12345.678, 0.001, 5, 2, -1, 1, 5, 0}));
    const coord_rec two[] = {{0, 0}, {5, 10}, {15, 10}, {20, 0}, {25, -10}, {35, -10}, {40, 0}};
    records.push_back(Put(bezier_rec{PKD_BEZIER, 1, 1, laid, 7, 1, 0}, two, sizeof two));
    const coord_rec none[] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}};
    records.push_back(Put(bezier_rec{PKD_BEZIER, 1, 1, laid, 4, 1, 0}, none, sizeof none));
    for (int i = 0; i < 160; ++i) {
        const double far = i % 40 == 0 ? 2.5e6 : 1.0;
        records.push_back(Put(ellipse_rec{PKD_ELLIPSE, 1, 1, laid, -3.7 * i * far, 1.3 * i, 100.0 + i, 50, 0.01 * i,
                                          0, 6.283, 1}));
    }
    ASSERT_EQ(Convert(), 0);
    const Lines file = Output();
    const Lines captured = Groups(records);
    ASSERT_GT(captured.size(), 140000u);
    ASSERT_GE(file.size(), captured.size());
    EXPECT_TRUE(
        std::equal(captured.begin(), captured.end(), file.end() - static_cast<ptrdiff_t>(captured.size())));
    // The ellipse and the Bezier curve of no extent: one vertex each.
    EXPECT_EQ(std::count(file.begin(), file.end(), "4.00000,4.00000"), 1);
    EXPECT_EQ(std::count(file.begin(), file.end(), "3.00000,3.00000"), 1);
    // The Bezier curve's joint (20, 0) once.
    EXPECT_EQ(std::count(file.begin(), file.end(), "20.00000,0.00000"), 1);
}

TEST_F(VxrOutConvert, QuotesAndLineEndsOfTextsNeverEndTheirField) {
    const int16_t said = ATT_SYMB_DETAIL(cb_, 1, 5, 3.5, 1.0, 0.0, BPNT_LB, 0);
    const std::string text = "ab\"cd,EF", composite = "x\r\n\"y";
    Put(Symbol_rec{PKD_STRING, 1, 1, said, 0, 0, 10, 0, 0, static_cast<int16_t>(text.size())}, text.data(),
        text.size());
    Put(cSymbol_rec{PKD_CSTRING, 1, 1, said, 1, 2, 0, static_cast<int16_t>(composite.size())},
        composite.data(), composite.size());
    ASSERT_EQ(Convert(), 0);
    const Lines lines = Output();
    EXPECT_EQ(Starting(lines, "MOJI,"), Lines{"MOJI,0.00000,0.00000,10.00000,0.00000,\"ab”cd,EF\""});
    EXPECT_EQ(Starting(lines, "CMOJI,"), Lines{"CMOJI,1.00000,2.00000,\"x”y\""});
    EXPECT_NE(Log().find("VXR: a text's \" became ”"), std::string::npos) << Log();
}

// A definition that holds a line and an insert of itself.
class VxrOutRefused : public VxrOutConvert {
protected:
    int32_t SelfInserting() {
        const int32_t line = Put(line_rec{PKD_Line + PKD_MEMBER_OFFSET, 1, 1, Line(1, 0), 0, 0, 1, 0});
        const block_rec head{PKD_BLOCK, 0, 2, 0, 0, 0, 0};
        const int32_t def = Put(head);
        const int32_t members[2] = {line, Insert(def, true)};
        DB_SEEK(cb_, def);
        DB_PUT(cb_, &head, sizeof head);  // the definition again, now with its members
        DB_PUT(cb_, members, sizeof members);
        DB_SKP(cb_);
        return def;
    }
    int32_t Insert(int32_t def, bool member) {
        return Put(insert_rec{static_cast<int16_t>(member ? PKD_INSERT + PKD_MEMBER_OFFSET : PKD_INSERT), 1,
                              1, ATT_PNT(cb_, 1), 1, 1, def, 5, 5, 0, 1, 1});
    }
};

TEST_F(VxrOutRefused, WhatTheBreakdownLeftWholeFailsTheConversion) {
    struct Case {
        const char* what;
        bool hatched_area;
        const char* logged;
    };
    for (const Case c : {Case{"insert", false, " of kind 25 could not be broken down"},
                         Case{"area", true, " of kind 29 could not be broken down"}}) {
        SCOPED_TRACE(c.what);
        const size_t logged = Log().size();
        PutLine(Line(1, 0), 0, 10, 1, 10);
        const int32_t def = SelfInserting();
        if (c.hatched_area) {
            // A filled hatched area whose drawn boundary holds the insert.
            const int32_t in_area = Insert(def, true);
            const int32_t area = Put(block_rec{PKD_BLOCK, 0, 1, 0, 0, 0, 0}, &in_area, sizeof in_area);
            fill_dat own{};
            own.bound_kind = 4;
            own.circle = {0, 0, 1};
            Put(fill2_rec{PKD_FILL2, 1, 1, 0, ATT_FACE(cb_, 3, 1), 0, 0, area}, &own, sizeof own);
        } else {
            Insert(def, false);
        }
        ASSERT_TRUE(win::WriteFileAtomic("C:\\OUT\\X.VXR", "old"));
        EXPECT_EQ(Convert(), XDRFCNV::DXFOUT_ERROR_BREAKDOWN);
        std::string now;
        win::ReadWholeFile("C:\\OUT\\X.VXR", now);
        EXPECT_EQ(now, "old");
        const std::string log = Log().substr(logged);  // what this conversion logged
        EXPECT_NE(log.find("CODE,Q915,1203\r\n"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // The next draft starts empty.
        DB_CLOSE(cb_);
        std::filesystem::remove(root_.DriveC() / "T.DRF");
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\T.DRF", 32000), 0);
        DEF_LAYER(cb_, 1, "LAYER001", 1, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
    }
}

TEST_F(VxrOutConvert, AContourMemberPastTheOldCeilingIsWrittenOnce) {
    // Head-only records (never written) carry the member past record
    // 2,795,520, the most the id buffer takes.
    const uint16_t filler = 21;
    DB_EOF(cb_);
    for (int32_t i = 0; i < 2800000; ++i) {
        DB_PUT(cb_, &filler, sizeof filler);
        DB_SKP(cb_);
    }
    const conta_point_rec pts[2] = {{0, 0, 0, 0, 1}, {10, 5, 0.5, 0, 1}};
    const int32_t member = Put(conta_rec{PKD_CONTA, 1, 1, Line(1, 0)}, pts, sizeof pts);
    ASSERT_GT(member, 2795520);
    ContourSet(1, member);
    ASSERT_EQ(Convert(), 0);
    const Lines lines = Output();
    EXPECT_EQ(Starting(lines, "CONTAS").size(), 1u) << "the member once, in its set";
    const auto sets = std::find(lines.begin(), lines.end(), "SETS, 0, \"等高線\"");
    ASSERT_NE(sets, lines.end());
    EXPECT_EQ(std::count(sets, lines.end(), std::string("CONTAS")), 1);
}

// An image whose path no line holds whole (more bytes than a quoted field's
// 127, a double quote, or the image's numbers taking the line past 255
// bytes) is never cut: the conversion fails with 1203, the target stays as
// it was, and the log names the path.
TEST_F(VxrOutConvert, AnImagePathNoLineHoldsFailsTheConversion) {
    auto path = [](size_t n) { return "C:\\" + std::string(n - 7, 'P') + ".BMP"; };
    const struct {
        std::string path;
        bool background;
        double wide;  // scales and clip angle
        const char* logged;
    } cases[] = {
        {path(128), false, 1, "VXR: PIMG: an image path of 128 bytes does not fit its line"},
        {path(200), false, 1, "VXR: PIMG: an image path of 200 bytes does not fit its line"},
        {path(127), false, 1e18, "VXR: PIMG: an image path of 127 bytes does not fit its line"},
        {"C:\\A\"B.BMP", false, 1, "VXR: PIMG: an image path of 10 bytes does not fit its line"},
        {path(240), true, 1, "VXR: BIMG: an image path of 240 bytes does not fit its line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        Fresh();
        PutLine(Line(1, 0), 0, 0, 1, 1);
        if (c.background) {
            DB_BACKIMG_PUT(cb_, c.path, 100, 200, 0, 1, 2, 3);
        } else {
            image_rec img{PKD_BITMAP, 1, 1, 0, 640, 480};
            img.clip.clip_kind = RECT_Clip;
            img.clip.rect = {1, 2, 30, 40, c.wide};
            img.sclh = img.sclw = img.ang = c.wide;
            std::memcpy(img.path, c.path.data(), c.path.size());
            Put(img);
        }
        ASSERT_TRUE(win::WriteFileAtomic("C:\\OUT\\X.VXR", "old"));
        const size_t logged = Log().size();
        EXPECT_EQ(Convert(), XDRFCNV::DXFOUT_ERROR_BREAKDOWN);
        EXPECT_EQ(Target(), "old");
        const std::string log = Log().substr(logged);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find("CODE,Q915,1203\r\n"), std::string::npos) << log;
    }
    // The longest path that fits, with a comma, is written whole.
    Fresh();
    image_rec img{PKD_BITMAP, 1, 1, 0, 640, 480};
    img.clip.clip_kind = NON_Clip;
    const std::string fits = "C:\\" + std::string(118, 'P') + ",1.BMP";
    std::memcpy(img.path, fits.data(), fits.size());
    Put(img);
    ASSERT_EQ(Convert(), 0);
    EXPECT_EQ(Starting(Output(), "PIMG,"),
              Lines{"PIMG,\"" + fits + "\",640,480,0,0,0,0,0.00000,0.00000,0.00000,-1,0,0,0,0,0.0"});
}

// A contour set that lists a member again writes it again where it lists it,
// and what it writes again counts against the conversion's bound, as what
// line symbols expand to does: within the bound the file is whole, past it
// the conversion fails and the target stays as it was.
TEST_F(VxrOutConvert, MembersAContourSetListsAgainCountAgainstTheBound) {
    std::vector<coord_rec> points;
    for (int i = 0; i < 50; ++i) points.push_back({static_cast<double>(i), 0});
    const int32_t poly =
        Put(poly_rec{PKD_POLY, 1, 1, Line(1, 0), 0}, points.data(), points.size() * sizeof(coord_rec));
    ContourSet(1, std::vector<int32_t>(10, poly));
    ContourSet(1, poly);  // an earlier set wrote it: written again too
    ASSERT_TRUE(win::WriteFileAtomic("C:\\OUT\\X.VXR", "old"));
    ASSERT_EQ(Convert(), 0);
    const std::string whole = Target();
    const Lines lines = Split(whole);
    EXPECT_EQ(Starting(lines, "POLYS").size(), 11u);
    EXPECT_EQ(Starting(lines, "SETS").size(), 2u);
    // Each write again: POLYS, the 50 points, POLYE.
    const auto polys = std::find(lines.begin(), lines.end(), "POLYS");
    const auto polye = std::find(polys, lines.end(), "POLYE");
    int64_t block = 0;
    for (auto l = polys; l <= polye; ++l) block += static_cast<int64_t>(l->size()) + 2;
    ASSERT_EQ(polye - polys, 51);
    const struct {
        int64_t lines, bytes;
        int32_t code;
    } cases[] = {
        {10 * 52, 0, 0},
        {10 * 52 - 1, 0, XDRFCNV::DXFOUT_ERROR_BREAKDOWN},
        {0, 10 * block, 0},
        {0, 10 * block - 1, XDRFCNV::DXFOUT_ERROR_BREAKDOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, " + std::to_string(c.bytes) + " bytes");
        ASSERT_TRUE(win::WriteFileAtomic("C:\\OUT\\X.VXR", "old"));
        const size_t logged = Log().size();
        VXROUT_LIMITS_SET(c.lines, c.bytes);
        EXPECT_EQ(Convert(), c.code);
        VXROUT_LIMITS_SET(0, 0);
        EXPECT_EQ(Target(), c.code == 0 ? whole : "old");
        if (c.code != 0) {
            EXPECT_NE(Log().find("wrote its members past the bound", logged), std::string::npos);
        }
    }
}

// A draft of some 340 KB: a polyline of 20,000 points that one set lists 4,000
// times would make 80 million lines (1.6 GB); the conversion's own bound
// stops it.
TEST_F(VxrOutConvert, ASetListingALargeMemberThousandsOfTimesStopsAtTheBound) {
    std::vector<coord_rec> points;
    for (int i = 0; i < 20000; ++i) points.push_back({static_cast<double>(i), static_cast<double>(i % 7)});
    const int32_t poly =
        Put(poly_rec{PKD_POLY, 1, 1, Line(1, 0), 0}, points.data(), points.size() * sizeof(coord_rec));
    ContourSet(1, std::vector<int32_t>(4000, poly));
    ASSERT_TRUE(win::WriteFileAtomic("C:\\OUT\\X.VXR", "old"));
    EXPECT_EQ(Convert(), XDRFCNV::DXFOUT_ERROR_BREAKDOWN);
    EXPECT_EQ(Target(), "old");
}

}  // namespace
