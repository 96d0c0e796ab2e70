// One drawing of plain figures, texts, a contour line and a route written by both
// generations' writers (VXR102WRITEFILE in mode 2 and VxrWriteFile), each
// file read back through the three readers (VXR102READFILE, VxrReadFile and
// the oldest, VxrRead of vxrlib): each reader gives the same drawing from
// either file. The host's plot marks go through both writers as marks of
// their numbers and come back through each reader as mark references.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drawing/levelcurves.h"
#include "drawing/route.h"
#include "drawing/sample.h"
#include "drawing/transferopts.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "vxr/vxr102.h"
#include "vxr/vxrfile.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

class BothWritersTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        CreateDirectory("C:\\OUT");
    }

    void TearDown() override {
        if (half) GlobalDeleteAtom(half);
    }

    static void WriteConditions(const char* path) {
        VXRJKN_WRITE cond;
        cond.path = path;
        cond.clip = false;
        ASSERT_TRUE(cond.Save());
    }

    // The drawing read from `path` by the oldest reader (vxrlib, loaded by
    // name), as a dump. It has no filled circle: the sample's one is left
    // out, which the read tells (result 0, one log entry).
    static std::string ReadBackOldest(const char* path) {
        win::Module lib("vxrlib");
        using VxrReadFn = unsigned char (*)(XPSW&, DEM&, DEMDRW&, char*, int, PAPERSET*);
        auto read = lib.function<VxrReadFn>("VxrRead");
        EXPECT_NE(read, nullptr);
        if (!read) return {};
        auto d = ZUMEN::Make(1);
        d->GetDEM()->Cur().page = 1;
        PAPERSET set{"A3"};
        std::string name = path;
        testing::internal::CaptureStderr();
        const int rc = read(*d->GetXPSW(), *d->GetDEM(), *d->GetDEMDRW(), name.data(), 1, &set);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(
            log, "VxrRead: 1 figures of records this reader does not read are left out (1 PCIR) (error 2)\n");
        return DumpDrawing(*d);
    }

    // The drawing read from `path` by the reader of one generation, as a dump.
    std::string ReadBack(const char* path, bool current) {
        VXRJKN_READ cond;
        cond.path = path;
        cond.keep_lntype = true;
        EXPECT_TRUE(cond.Save());
        auto d = ZUMEN::Make(1);
        d->GetDEM()->Cur().page = 1;
        PAPERSET set{"A3"};
        if (current)
            EXPECT_EQ(VXR102READFILE(d.get(), 1, &set, nullptr, 2, nullptr), 0);
        else
            EXPECT_NE(VxrReadFile(d.get(), 1, &set), 0);
        return DumpDrawing(*d);
    }

    karvo_testing::TempHostRoot root;
    RECTX rect{0, 0, 400, 280};
    MTRX out, paper;
    ATOM half = 0;
};

TEST_F(BothWritersTest, BothWritersReadBackAlikeThroughEachReader) {
    // With the half-width rule on, the 1.01 writer keeps half-width texts as
    // they are (off, it writes them full width).
    half = GlobalAddAtom("HANKAKU_ACTION");
    auto z = ZUMEN::Make(1);
    z->GetDEM()->Cur().page = 1;
    BuildSampleDrawing(*z, SampleKind::Readable);
    const uint16_t b = z->GetDEM()->AppendBlk(0);
    z->GetDEM()->CurStr().Hight(2.5);
    z->GetDEM()->AppendStr(b, PT(40, 40), "AB");
    z->GetDEM()->CurStr().Ctrl(0x20), z->GetDEM()->CurStr().Angle(0.5), z->GetDEM()->CurStr().DCode(0x02);
    z->GetDEM()->AppendStr(b, PT(60, 40), "CDE");
    z->GetDEM()->CurMeas().Size(3);
    z->GetDEM()->AppendVStr(b, PT(80, 40), "12.50");
    CONTLINE c;
    for (const PT& p : {PT(100, 100), PT(120, 110), PT(140, 100), PT(160, 120)}) c.Add(p);
    c.sdir = 0.3, c.edir = 0.7;
    z->GetDEM()->Append(b, c);
    // A route: a straight part, an arc and a clothoid.
    auto point = [](uint16_t kind, const PT& p, double r = 0) {
        ROUTEPT q;
        q.kind = kind, q.p = p, q.r = r;
        return q;
    };
    TRoute route;
    route.Add(point(1, PT(200, 100)));
    route.Add(point(2, PT(220, 100), 10));
    ROUTEPT cloth = point(4, PT(230, 110));
    cloth.cloth = {point(1, PT(230, 110)), point(16, PT(235, 112)), point(1, PT(240, 115))};
    route.Add(cloth);
    route.Add(point(1, PT(240, 115)));
    z->GetDEM()->Append(b, route);

    WriteConditions("C:\\OUT\\CURRENT.VXR");
    ASSERT_EQ(VXR102WRITEFILE(z.get(), 1, rect, out, paper, nullptr, 2, nullptr), 0);
    WriteConditions("C:\\OUT\\EARLIER.VXR");
    ASSERT_EQ(VxrWriteFile(z.get(), 1, rect, out, paper), 1);
    for (const char* reader : {"VXR102READFILE", "VxrReadFile", "VxrRead"}) {
        SCOPED_TRACE(reader);
        auto read = [&](const char* path) {
            const std::string r = reader;
            return r == "VxrRead" ? ReadBackOldest(path) : ReadBack(path, r == "VXR102READFILE");
        };
        const std::string dump = read("C:\\OUT\\EARLIER.VXR");
        EXPECT_EQ(read("C:\\OUT\\CURRENT.VXR"), dump);
        // The texts, the contour line and the route came through, not only
        // the figures.
        size_t texts = 0;
        for (size_t at = dump.find("STR code=30"); at != std::string::npos;
             at = dump.find("STR code=30", at + 1))
            ++texts;
        EXPECT_EQ(texts, 3u);
        EXPECT_NE(dump.find("CONTOUR code=76"), std::string::npos);
        // The route's arc (axes exchanged on the page).
        EXPECT_NE(dump.find("(100.000000,220.000000) (102.928930,227.071070) (110.000000,230.000000)"),
                  std::string::npos);
    }
}

// The host's plot marks 3 and 6 placed three times: both writers write them
// as PMK and MARK records of their numbers, and each reader reads them back
// as three mark references at their places (the oldest reader by its own
// plot-mark codes: 1 for mark 3, 133 for mark 6).
TEST_F(BothWritersTest, BothWritersWriteTheHostsPlotMarksAsMarksOfTheirNumbers) {
    auto z = ZUMEN::Make(1);
    z->GetDEM()->Cur().page = 1;
    AddHostPlotMarks(*z);
    const uint16_t b = z->GetDEM()->AppendBlk(1);
    for (const auto& [ref, at] :
         {std::pair{2, PT(30, 80)}, std::pair{2, PT(60, 80)}, std::pair{5, PT(90, 80)}})
        z->GetDEM()->Append(b, static_cast<uint16_t>(ref), at, 1.5, 0);
    WriteConditions("C:\\OUT\\CURRENT.VXR");
    ASSERT_EQ(VXR102WRITEFILE(z.get(), 1, rect, out, paper, nullptr, 2, nullptr), 0);
    WriteConditions("C:\\OUT\\EARLIER.VXR");
    ASSERT_EQ(VxrWriteFile(z.get(), 1, rect, out, paper), 1);
    EXPECT_EQ(VxrError(), 0);
    for (const char* path : {"C:\\OUT\\CURRENT.VXR", "C:\\OUT\\EARLIER.VXR"}) {
        SCOPED_TRACE(path);
        std::string bytes;
        ASSERT_TRUE(win::ReadWholeFile(path, bytes));
        std::string marks, pmk;
        for (size_t at = 0; at < bytes.size();) {
            const size_t end = bytes.find("\r\n", at);
            const std::string l = bytes.substr(at, end - at);
            at = end == std::string::npos ? bytes.size() : end + 2;
            if (l.rfind("PMK,", 0) == 0) pmk = l.substr(4);
            if (l.rfind("MARK,", 0) == 0) marks += pmk + " " + l.substr(5) + "\n";
        }
        EXPECT_EQ(marks, "3 30.00000,80.00000\n3 60.00000,80.00000\n6 90.00000,80.00000\n");
        // The references each reader makes of them, code and point.
        auto references = [](const std::string& dump) {
            std::string out;
            for (size_t at = dump.find("REF code=50"); at != std::string::npos;
                 at = dump.find("REF code=50", at + 1)) {
                const size_t from = dump.find('(', at), ref = dump.find(" ref=", at);
                out += dump.substr(ref + 5, dump.find(' ', ref + 5) - ref - 5) + " " +
                       dump.substr(from, dump.find(')', from) - from + 1) + "\n";
            }
            return out;
        };
        // (The axes exchanged on the page.)
        const std::string want =
            "2 (80.000000,30.000000)\n2 (80.000000,60.000000)\n5 (80.000000,90.000000)\n";
        EXPECT_EQ(references(ReadBack(path, true)), want);
        EXPECT_EQ(references(ReadBack(path, false)), want);
        win::Module lib("vxrlib");
        using VxrReadFn = unsigned char (*)(XPSW&, DEM&, DEMDRW&, char*, int, PAPERSET*);
        auto read = lib.function<VxrReadFn>("VxrRead");
        ASSERT_NE(read, nullptr);
        auto d = ZUMEN::Make(1);
        PAPERSET set{"A3"};
        std::string name = path;
        EXPECT_EQ(read(*d->GetXPSW(), *d->GetDEM(), *d->GetDEMDRW(), name.data(), 1, &set), 1);
        EXPECT_EQ(references(DumpDrawing(*d)),
                  "1 (80.000000,30.000000)\n1 (80.000000,60.000000)\n133 (80.000000,90.000000)\n");
    }
}

}  // namespace
