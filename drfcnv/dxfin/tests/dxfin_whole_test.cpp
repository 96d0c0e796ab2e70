// The DXF reader reads a drawing whole or fails: texts as real writers write
// them (long chunks, \U+XXXX escapes, lone CRs), nested blocks of ordinary
// drawings counted against ezdxf, the limits of flattened blocks and of the
// draft, a long polyline carried whole, failed reads of the DXF file and of
// the block work files, a file that is no DXF, and the entity kinds not read
// counted in the log.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "dxfin_test_entities.h"
#include "karvo_testing/python.h"

namespace {

using namespace dxfin_test;

class Whole : public Entities {
protected:
    // Runs the oracle script with its arguments; its exit status (77: ezdxf
    // is not installed) and its standard output.
    static int Oracle(const std::string& args, std::string& out) {
        const fs::path tmp =
            fs::temp_directory_path() / ("dxfin_oracle_" + std::to_string(::getpid()) + ".txt");
        const std::string cmd = "'" + karvo_testing::Python3() + "' " DXFIN_ORACLE_DIR "/" + args + " > '" + tmp.string() + "'";
        const int status = std::system(cmd.c_str());
        out = Bytes(tmp);
        fs::remove(tmp);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    // The draft's records of one kind.
    std::vector<Rec> OfKind(int16_t kind) {
        std::vector<Rec> out;
        for (auto& r : Dump())
            if (r.r.head.pkd == kind) out.push_back(std::move(r));
        return out;
    }
    // Converts `text` under the fault plan that fail(plan, n) makes, for n =
    // 0, 1, ... until a run gives 0 with `lines` lines; every run before fails
    // (with `code`, when given, where its log holds `message`). True when
    // the log of a failed run held `message`.
    template <typename Fail>
    bool FailUntilClean(const std::string& text, Fail&& fail, const char* message, size_t lines,
                        int32_t code = 0) {
        bool met = false;
        for (int n = 0;; ++n) {
            if (n >= 500) {
                ADD_FAILURE() << "the steps never ran out";
                return met;
            }
            NewDraft();
            Write(text);
            win::FaultPlan plan;
            fail(plan, n);
            win::SetFaultPlan(plan);
            const int32_t rtn = Convert();
            win::ClearFaultPlan();
            if (rtn == 0) {
                EXPECT_EQ(OfKind(PKD_Line).size(), lines) << n;
                return met;
            }
            if (Log().find(message) != std::string::npos) {
                met = true;
                if (code != 0) {
                    EXPECT_EQ(rtn, code) << n;
                }
            }
        }
    }
    // The draft's texts joined in record order.
    std::string Texts() {
        std::string all;
        for (const auto& r : OfKind(PKD_STRING)) all += r.text;
        return all;
    }
};

// Drawings of nested blocks that ezdxf writes convert with every line, as
// many as ezdxf finds through the inserts; a block that inserts itself still
// stops the conversion at once.
TEST_F(Whole, NestedBlocksConvertWithEveryLine) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    struct Case {
        const char* version;
        std::string args;  // lines of the leaf, inserts per level
        int32_t lines;
    };
    const Case cases[] = {{"R12", "100 100", 10000},
                          {"R12", "100 400", 40000},
                          {"R12", "20 20 20", 8000},
                          {"R2000", "100 100", 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const fs::path dxf = root_.DriveC() / "IN" / "T.DXF";
        std::string out;
        const int made =
            Oracle("ezdxf_nested.py " + std::string(c.version) + " '" + dxf.string() + "' " + c.args, out);
        if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
        ASSERT_EQ(made, 0) << out;
        ASSERT_EQ(std::atoi(out.c_str()), c.lines) << out;
        NewDraft();
        ASSERT_EQ(Convert(), 0) << Log();
        EXPECT_EQ(static_cast<int32_t>(OfKind(PKD_Line).size()), c.lines);
    }
    ASSERT_EQ(Run(File(Block("S", 0, 0, Cat({Line(0, 0, 1, 0), Insert("S", 1, 1)})), Insert("S", 0, 0))),
              1201);
    EXPECT_LT(BLOCK_FILES_WRITTEN(), 1024);
    EXPECT_NE(Log().find("ﾌﾞﾛｯｸ定義内の参照関係を解決できません。"), std::string::npos) << Log();
}

// The flattened blocks and the draft have limits of their own, with a floor
// that no file size lowers; past either the conversion fails with a message
// naming the cause.
TEST_F(Whole, FlattenedBlocksAndTheDraftHaveLimits) {
    EXPECT_EQ(BLOCK_FILES_BUDGET(), int64_t{256} << 20);
    EXPECT_EQ(BLOCK_ENTITIES_BUDGET(), 4000000);
    G leaf;
    for (int i = 0; i < 100; ++i) leaf = Cat({leaf, Line(i, 0, i, 1)});
    G hundred, three;
    for (int i = 0; i < 100; ++i) hundred = Cat({hundred, Insert("A", 0, i)});
    for (int i = 0; i < 3; ++i) three = Cat({three, Insert("A", 0, i)});
    struct Case {
        const char* what;
        dxfin_limits limits;
        G file;
        int32_t rtn;
        const char* log;
    };
    dxfin_limits entities, records, bytes;
    entities.block_entities = 5000;
    records.draft_records = 250;
    bytes.draft_bytes = 250 * 40;
    const G nested = File(Cat({Block("A", 0, 0, leaf), Block("B", 0, 0, hundred)}), Insert("B", 0, 0));
    const G inserts = File(Block("A", 0, 0, leaf), three);
    const Case cases[] = {
        {"10,000 entities copied into block files", entities, nested, 1202,
         "ﾌﾞﾛｯｸの展開量が許容範囲を超えています。"},
        {"300 records into the draft", records, inserts, 1203,
         "図形数が許容範囲を超えたため変換を中止しました。"},
        {"300 lines' bytes into the draft", bytes, inserts, 1203,
         "図形数が許容範囲を超えたため変換を中止しました。"},
        {"within the limits", dxfin_limits{}, nested, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DXFIN_LIMITS_SET(c.limits);
        EXPECT_EQ(Run(c.file), c.rtn);
        if (c.rtn != 0) {
            EXPECT_NE(Log().find(c.log), std::string::npos) << Log();
        } else {
            EXPECT_EQ(OfKind(PKD_Line).size(), 10000u);
        }
    }
}

// An LWPOLYLINE of 40,000 vertices reaches the draft whole, in primitives of
// at most 1,000 points, each starting where the one before ended.
TEST_F(Whole, APolylineOf40000VerticesIsCarriedWhole) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 40000; ++i) pts.push_back({i * 0.01, (i % 7) * 0.5});
    ASSERT_EQ(Run(File({}, Lwpoly(pts))), 0) << Log();
    std::vector<std::pair<double, double>> got;
    for (const auto& r : OfKind(PKD_POLY)) {
        EXPECT_LE(r.pts.size(), 1000u);
        ASSERT_FALSE(r.pts.empty());
        if (!got.empty()) {
            EXPECT_EQ(r.pts.front(), got.back());
        }
        got.insert(got.end(), r.pts.begin() + (got.empty() ? 0 : 1), r.pts.end());
    }
    ASSERT_EQ(got.size(), pts.size());
    for (size_t i = 0; i < pts.size(); i += 997) {
        EXPECT_NEAR(got[i].first, pts[i].first, 1e-9) << i;
        EXPECT_NEAR(got[i].second, pts[i].second, 1e-9) << i;
    }
}

// A read of the DXF file that fails is no end of the file: whichever read
// fails, the conversion fails with the file layer's code; only the run
// without a failure gives 0, with every line.
TEST_F(Whole, EveryFailedReadOfTheFileFailsTheConversion) {
    G lines;
    for (int i = 0; i < 20000; ++i) {
        const G one = Line(i, 0, i, 1);
        lines.insert(lines.end(), one.begin(), one.end());
    }
    const auto reads = [](win::FaultPlan& plan, int n) { plan.fail_read_after = n; };
    EXPECT_TRUE(FailUntilClean(Text(Groups(File({}, lines))), reads,
                               "ＤＸＦファイルの読み込みに失敗しました。", 20000,
                               static_cast<int32_t>(ERROR_READ_FAULT)));
}

// The block work files go through the file layer: whichever write, read or
// close of the work folder fails, the conversion fails; only the run without
// a failure gives 0, with every line of the blocks.
TEST_F(Whole, EveryFailedStepOfABlockFileFailsTheConversion) {
    G leaf, mid, ents;
    for (int i = 0; i < 50; ++i) leaf = Cat({leaf, Line(i, 0, i, 1)});
    for (int i = 0; i < 40; ++i) mid = Cat({mid, Insert("A", 0, i * 2)});
    for (int i = 0; i < 5; ++i) ents = Cat({ents, Insert("B", i * 100, 0)});
    const std::string text = Text(Groups(File(Cat({Block("A", 0, 0, leaf), Block("B", 0, 0, mid)}), ents)));
    const std::string work = work_windows_;
    const struct {
        const char* step;
        void (*fail)(win::FaultPlan&, int);
    } steps[] = {{"write", [](win::FaultPlan& p, int n) { p.fail_write_after = n; }},
                 {"read", [](win::FaultPlan& p, int n) { p.fail_read_after = n; }},
                 {"close", [](win::FaultPlan& p, int n) { p.fail_close_after = n; }}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        const auto fail = [&](win::FaultPlan& plan, int n) {
            plan.scope = work;
            s.fail(plan, n);
        };
        EXPECT_TRUE(FailUntilClean(text, fail, "ブロック作業ファイル", 10000));
    }
}

// A file without any section (a text or a shape file given by mistake) fails
// with the reader's input error; a file whose one line never ends fails the
// same way without reading it whole; an empty ENTITIES section is an empty
// drawing.
TEST_F(Whole, AFileThatIsNoDxfFails) {
    struct Case {
        const char* what;
        std::string bytes;
        int32_t rtn;
        const char* log;
    };
    std::string shape(200000, '\x01');
    shape[100] = '\0';
    const Case cases[] = {
        {"a text", "parcel,area\n12-3,145.2\n", -1, "ＤＸＦファイルのセクションがないため読み込めません。"},
        {"a binary file without line ends", shape, -1,
         "ＤＸＦファイルに長すぎる行があるため読み込めません。"},
        {"an empty ENTITIES section", Text(Groups(File({}, {}))), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDraft();
        Write(c.bytes);
        EXPECT_EQ(Convert(), c.rtn);
        EXPECT_EQ(Records(), 0);
        if (c.rtn != 0) {
            EXPECT_NE(Log().find(c.log), std::string::npos) << Log();
            EXPECT_NE(Log().find("####,Q915,"), std::string::npos) << "the file is named";
        }
    }
}

// 225 double-byte characters, 450 bytes.
std::string Kanji225() {
    std::string s;
    for (int i = 0; i < 225; ++i) s += i % 2 ? "地" : "番";
    return s;
}

// \U+XXXX escapes, as GDAL and every writer of DXF 2007 and later write the
// characters beyond ASCII, become the code page 932 characters in texts,
// MTEXTs, ATTRIBs and names; escapes of characters the code page lacks stay.
TEST_F(Whole, UnicodeEscapesBecomeCodePage932Characters) {
    struct Case {
        const char* what;
        G entities;
        std::string text;
    };
    const G attrib =
        Cat({{{0, "INSERT"}, {8, "0"}, {2, "E"}, {66, "1"}, {10, "0"}, {20, "0"}},
             {{0, "ATTRIB"}, {8, "0"}, {1, "\\U+5883\\U+754C"}, {2, "TAG"}, {10, "0"}, {20, "0"}, {40, "2"}},
             {{0, "SEQEND"}, {8, "0"}}});
    const Case cases[] = {
        {"TEXT",
         {{0, "TEXT"}, {8, "0"}, {1, "\\U+5730\\U+756a 12-3"}, {10, "0"}, {20, "0"}, {40, "2"}},
         "地番 12-3"},
        {"MTEXT as GDAL writes it",
         {{0, "MTEXT"}, {8, "0"}, {1, "\\U+5730\\U+756a\\~12-3"}, {10, "0"}, {20, "0"}, {40, "2"}},
         "地番 12-3"},
        {"ATTRIB", attrib, "境界"},
        {"a character the code page lacks",
         {{0, "TEXT"}, {8, "0"}, {1, "A\\U+4E25B"}, {10, "0"}, {20, "0"}, {40, "2"}},
         "A\\U+4E25B"},
        {"an escaped backslash",
         {{0, "MTEXT"}, {8, "0"}, {1, "\\\\U+5730"}, {10, "0"}, {20, "0"}, {40, "2"}},
         "\\U+5730"},
        {"a TEXT of 600 bytes",
         {{0, "TEXT"}, {8, "0"}, {1, std::string(150, 'A') + Kanji225()}, {10, "0"}, {20, "0"}, {40, "2"}},
         std::string(150, 'A') + Kanji225()},
        {"an MTEXT whose chunk holds blanks",
         {{0, "MTEXT"}, {8, "0"}, {3, "AB CD "}, {1, "EF"}, {10, "0"}, {20, "0"}, {40, "2"}},
         "AB CD EF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(File(Block("E", 0, 0, {}), c.entities)), 0) << Log();
        EXPECT_EQ(Texts(), c.text);
    }
    // Names: a layer and a block, escaped in upper and lower case digits.
    const G tables = Section(
        "TABLES",
        {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "\\U+9053\\U+8DEF"}, {62, "3"}, {0, "ENDTAB"}});
    G g = Cat(
        {tables,
         File(Block("\\U+6A4B", 0, 0, Line(0, 0, 1, 1)),
              Cat({Insert("\\U+6a4b", 5, 5),
                   {{0, "LINE"}, {8, "\\U+9053\\U+8def"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "2"}}}))});
    ASSERT_EQ(Run(g), 0) << Log();
    const auto lines = OfKind(PKD_Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].r.line.xe, 6, 1e-9) << "the block of the escaped name is found";
    std::string name;
    int16_t group = 0, kei = 0, code = 1;
    lay_trans t{};
    REP_LAYER(cb_, lines[1].r.head.layno, name, group, kei, t, code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(name.substr(0, name.find(' ')), "道路");
}

// An MTEXT of 600 double-byte characters that ezdxf writes in code page 932
// splits into chunks of 250 characters (500 bytes each): every chunk reaches
// the draft's text, as ezdxf reads it back.
TEST_F(Whole, AnMtextOfSeveralChunksArrivesWhole) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const fs::path dxf = root_.DriveC() / "IN" / "T.DXF", want = root_.DriveC() / "IN" / "TEXT.BIN";
    std::string out;
    const int made = Oracle("ezdxf_mtext932.py '" + dxf.string() + "' '" + want.string() + "' 600", out);
    if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(made, 0) << out;
    const std::string file = Bytes(dxf);
    size_t chunks = 0;
    for (size_t at = file.find("\n  3\n"); at != std::string::npos; at = file.find("\n  3\n", at + 1))
        ++chunks;
    EXPECT_GE(chunks, 2u) << "ezdxf wrote the text in chunks";
    ASSERT_EQ(Bytes(want).size(), 1200u);
    NewDraft();
    ASSERT_EQ(Convert(), 0) << Log();
    EXPECT_EQ(Texts(), Bytes(want));
}

// Entities of kinds the reader does not draw are counted per kind in the log
// (the ends of vertices and blocks are no entities, nor is the head of a
// block's work file that each INSERT reads).
TEST_F(Whole, KindsNotReadAreCountedInTheLog) {
    const G face = {{0, "3DFACE"}, {8, "0"},  {10, "0"}, {20, "0"},
                    {11, "1"},     {21, "0"}, {12, "1"}, {22, "1"}};
    const G ents = Cat({face,
                        face,
                        {{0, "HELIX"}, {8, "0"}},
                        Line(0, 0, 1, 1),
                        Insert("F", 0, 0),
                        Insert("F", 5, 5),
                        {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}},
                        {{0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}},
                        {{0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "0"}},
                        {{0, "SEQEND"}, {8, "0"}}});
    ASSERT_EQ(Run(File(Block("F", 0, 0, face), ents)), 0) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("DXF: entity 3DFACE not read: 4\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("DXF: entity HELIX not read: 1\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("SEQEND"), std::string::npos) << log;
    EXPECT_EQ(log.find("entity BLOCK"), std::string::npos) << log;
    EXPECT_EQ(OfKind(PKD_Line).size(), 2u);
}

}  // namespace
