// Tests of the failure report's element dump: every kind of the sample draft,
// read through the draft reader, dumped into [CONVERTERROR]; the values are
// checked against the same records read through the draft database's shape
// form, so the field positions of the reading view are checked independently.
#include <gtest/gtest.h>

#include <cstdio>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "draftreader/draftreader.h"
#include "sxf/SxfConverter.h"
#include "sxf_test_util.h"

namespace {

namespace fs = std::filesystem;

// Formats doubles as the dump does: "始点 [%.6lf][%.6lf]" with 10 and 0 gives "始点
// [10.000000][0.000000]"; snprintf cuts anything past 127 bytes.
std::string F(const char* fmt, double a, double b) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

std::string F(const char* fmt, double a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// The draft lives on drive C of a fresh temporary root per test, and the report is rebuilt for
// every dumped record.
class DumpTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    std::string draft = "C:\\DUMP.DRF";
    std::string report = (root.DriveC() / "report.ini").string();

    // Dumps record n after a failed element step; returns the report's section.
    win::Profile DumpRecord(int32_t n, int result = SXF_ELEMENTS) {
        // Removing the report first keeps sections of an earlier dump from satisfying this
        // record's checks.
        fs::remove(report);
        DBCB h{};
        // The record is read through the reading view, and its raw bytes are what the converter
        // dumps.
        EXPECT_EQ(db_open_ex(h, draft, 1, 1), 0);
        db_seek(h, n);
        shape_rec view{};
        EXPECT_EQ(db_read_ex2(h, view), 0);
        db_close(h);
        SxfConverter c(nullptr, draft, "C:\\out.sfc", 1, "", report);
        // The converter is given the record number and the raw record; ReportResult then decides
        // from the result whether to write a dump.
        c.SetCurrentElement(n, &view, sizeof view);
        c.ReportResult(result);
        win::Profile p;
        // The load result is ignored: without a report the profile stays empty, so every
        // HasSection is false and every Get is empty.
        p.Load(report);
        return p;
    }
};

// Every kind of the sample draft is visited in kSampleKinds order, record numbers starting at 1,
// and each dump is compared with the same record read through the shape form.
TEST_F(DumpTest, FieldsMatchTheShapeForm) {
    ASSERT_EQ(draftdb::WriteSample(draft, 0), 0);
    DBCB w{};
    ASSERT_EQ(DB_OPEN_LONG(w, draft), 0);
    int checked = 0;
    for (size_t i = 0; i < draftdb::kSampleKindCount; ++i) {
        int32_t n = static_cast<int32_t>(i + 1);
        int16_t kind = draftdb::kSampleKinds[i];
        DB_SEEK(w, n);
        shape_rec s{};
        DB_READ_EX(w, s);
        win::Profile p = DumpRecord(n);
        SCOPED_TRACE(kind);
        // An absent DATA key reads as "-", so data(6) == "-" means a line dumps exactly five
        // values.
        auto data = [&](int k) { return p.Get("CONVERTERROR", "DATA_" + std::to_string(k)).value_or("-"); };
        EXPECT_EQ(p.Get("ERROR", "MESSAGE"), "図形要素情報の取得に失敗しました。");
        // kind % 50 folds each kind of 50 and above onto its base case, so kind 52 is checked as a
        // line.
        switch (kind % 50) {
            case 2: {
                shape_line l = s.line;
                EXPECT_EQ(p.Get("CONVERTERROR", "ElementType"), "線分");
                EXPECT_EQ(data(1), "層番号 [" + std::to_string(l.h.layno) + "]");
                EXPECT_EQ(data(2), "ペン番号 [" + std::to_string(l.h.penno) + "]");
                EXPECT_EQ(data(3), "線種番号 [" + std::to_string(l.lt.lno) + "]");
                EXPECT_EQ(data(4), F("始点 [%.6lf][%.6lf]", l.xs, l.ys));
                EXPECT_EQ(data(5), F("終点 [%.6lf][%.6lf]", l.xe, l.ye));
                EXPECT_EQ(data(6), "-");
                ++checked;
                break;
            }
            case 7: {
                shape_string t = s.string;
                EXPECT_EQ(p.Get("CONVERTERROR", "ElementType"), "文字");
                EXPECT_EQ(data(3), "フォント番号 [" + std::to_string(t.font) + "]");
                EXPECT_EQ(data(4), F("文字高 [%.6lf]", t.size));
                EXPECT_EQ(data(8), F("始点 [%.6lf][%.6lf]", t.sx, t.sy));
                EXPECT_EQ(data(9), F("終点 [%.6lf][%.6lf]", t.ex, t.ey));
                ++checked;
                break;
            }
            case 19: {
                shape_usymbol u = s.usymbol;
                EXPECT_EQ(data(3), "シンボル番号 [" + std::to_string(u.symno) + "]");
                EXPECT_EQ(data(5), F("配置点 [%.6lf][%.6lf]", u.X, u.y));
                ++checked;
                break;
            }
            case 25: {
                shape_insert in = s.insert;
                EXPECT_EQ(p.Get("CONVERTERROR", "ElementType"), "パーツ");
                EXPECT_EQ(data(5), "ブロックID [" + std::to_string(in.defid) + "]");
                EXPECT_EQ(data(6), F("配置点 [%.6lf][%.6lf]", in.X, in.y));
                EXPECT_EQ(data(8), F("縮尺 [%.6lf][%.6lf]", in.sclx, in.scly));
                ++checked;
                break;
            }
            case 26: {
                shape_ellipse e = s.ellipse;
                EXPECT_EQ(data(5), F("半径 [%.6lf][%.6lf]", e.rx, e.ry));
                EXPECT_EQ(data(8), "回転方向 [" + std::to_string(e.dir) + "]");
                ++checked;
                break;
            }
            case 29: {
                shape_fill2 f = s.fill2;
                EXPECT_EQ(data(4), F("展開原点 [%.6lf][%.6lf]", f.x0, f.y0));
                EXPECT_EQ(data(5), "領域ID [" + std::to_string(f.areaid) + "]");
                ++checked;
                break;
            }
            case 31: {
                shape_adim2 a = s.adim2;
                EXPECT_EQ(data(4), "矢印番号 [" + std::to_string(a.arwk) + "][" + std::to_string(a.arwk) + "]");
                EXPECT_EQ(data(7), F("中心 [%.6lf][%.6lf]", a.X, a.y));
                ++checked;
                break;
            }
            // These kinds must leave no CONVERTERROR section at all.
            case 5:
            case 14:
            case 15:
            case 21:
            case 22:
            case 24:
            case 28:
                EXPECT_FALSE(p.HasSection("CONVERTERROR"));  // kinds without a dump
                break;
            // Kinds with no field checks here must still name their element type.
            default:
                EXPECT_TRUE(p.Get("CONVERTERROR", "ElementType")) << kind;
        }
    }
    DB_CLOSE(w);
    EXPECT_EQ(checked, 9);  // the line member of the parts definition (52) and the line-symbol line too
}

// Results 20 and 43 both give a message and a dump, 32 a message only, and 6 and 800003 neither a
// message nor a dump.
TEST_F(DumpTest, OnlyElementStepsDump) {
    ASSERT_EQ(draftdb::WriteSample(draft, 0), 0);
    struct Case { int result; bool dumps; const char* message; };
    const Case cases[] = {{20, true, "図形要素情報の取得に失敗しました。"},
                          {43, true, "用紙情報の書き込み時にエラーが発生しました。"},
                          {32, false, "層情報の書き込み時にエラーが発生しました。"},
                          {6, false, nullptr},
                          {800003, false, nullptr}};
    for (const Case& c : cases) {
        win::Profile p = DumpRecord(2, c.result);
        EXPECT_EQ(p.HasSection("CONVERTERROR"), c.dumps) << c.result;
        // A case with no message expects the MESSAGE key to be absent, not empty.
        EXPECT_EQ(p.Get("ERROR", "MESSAGE"), c.message ? std::optional<std::string>(c.message) : std::nullopt);
    }
}

}  // namespace
