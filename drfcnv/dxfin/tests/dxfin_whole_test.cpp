// The DXF reader reads a drawing whole or fails: texts as real writers write
// them (long chunks, \U+XXXX escapes, lone CRs, UTF-8 from version 2007 on,
// MTEXT codes at the 255-byte cut), nested blocks of ordinary drawings
// counted against ezdxf in either order of definition, arrays of inserts as
// ezdxf expands them, the limits of flattened blocks, of what inserts visit
// and of the draft, a long polyline carried whole, failed reads of the DXF
// file and of the block work files, a file that is no DXF or is cut short,
// and the entity kinds not read and what was cut or left out counted in the
// log.
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "dxfin_test_entities.h"
#include "karvo_testing/python.h"
#include "win/sjis.h"

namespace {

using namespace dxfin_test;

class Whole : public Entities {
protected:
    // Runs the oracle script with its arguments; its exit status (77: ezdxf
    // is not installed) and its standard output.
    static int Oracle(const std::string& args, std::string& out) {
        const fs::path tmp =
            fs::temp_directory_path() / ("dxfin_oracle_" + std::to_string(::getpid()) + ".txt");
        // ARGS: the script's name in the oracle folder, then its arguments.
        const size_t space = args.find(' ');
        const std::string cmd = karvo_testing::ShellQuoted(karvo_testing::Python3()) + " " +
                                karvo_testing::ShellQuoted(DXFIN_ORACLE_DIR "/" + args.substr(0, space)) +
                                (space == std::string::npos ? "" : args.substr(space)) + " > " +
                                karvo_testing::ShellQuoted(tmp.string());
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
    dxfin_limits entities, records, bytes, visits;
    entities.block_entities = 5000;
    records.draft_records = 250;
    bytes.draft_bytes = 250 * 40;
    visits.insert_visits = 5000;
    const G nested = File(Cat({Block("A", 0, 0, leaf), Block("B", 0, 0, hundred)}), Insert("B", 0, 0));
    const G inserts = File(Block("A", 0, 0, leaf), three);
    // Entities that draw nothing (lines of no length), inserted 100 times;
    // arrays of a million copies, in the drawing and inside a block.
    G nothing, zs;
    for (int i = 0; i < 100; ++i) nothing = Cat({nothing, Line(i, 0, i, 0)});
    for (int i = 0; i < 100; ++i) zs = Cat({zs, Insert("Z", 0, i)});
    const G million = Cat({Insert("A", 0, 0), {{70, "1000"}, {71, "1000"}, {44, "1"}, {45, "1"}}});
    const Case cases[] = {
        {"10,000 entities copied into block files", entities, nested, 1202,
         "ﾌﾞﾛｯｸの展開量が許容範囲を超えています。"},
        {"10,000 entities that draw nothing visited by inserts", visits, File(Block("Z", 0, 0, nothing), zs),
         1202, "INSERT ENTITIES OVER 5000"},
        {"an array of a million copies in the drawing", visits, File(Block("A", 0, 0, leaf), million), 1202,
         "ﾌﾞﾛｯｸの展開量が許容範囲を超えています。"},
        {"an array of a million copies in a block", entities,
         File(Cat({Block("A", 0, 0, leaf), Block("B", 0, 0, million)}), Insert("B", 0, 0)), 1202,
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

namespace {

using namespace dxfin_test;

// The bytes of a text of hexadecimal digits, one line of an oracle's output.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The bytes of a UTF-8 literal.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class Today : public Whole {
protected:
    std::string LayerName(int16_t layno) {
        std::string name;
        int16_t group = 0, kei = 0, code = 1;
        lay_trans t{};
        REP_LAYER(cb_, layno, name, group, kei, t, code);
        return code == 0 ? name.substr(0, name.find(' ')) : "";
    }
    // The draft's texts in record order.
    std::vector<std::string> TextList() {
        std::vector<std::string> out;
        for (const auto& r : OfKind(PKD_STRING)) out.push_back(r.text);
        return out;
    }
};

// ezdxf writes one drawing of Japanese texts and names in versions R12 and
// R2000 (code page 932) and R2007, R2013 and R2018 (UTF-8, as the format
// requires from version 2007 on): every version gives the draft the same
// texts, as ezdxf reads them, on the same layer, and the block of the
// Japanese name is found; a character code page 932 lacks stays as its
// escape, in one form whichever way the file held it.
TEST_F(Today, EveryVersionGivesTheSameTextsAndNames) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const std::vector<std::string> texts{"測量図 45° \\U+D55C", "境界杭の位置 45°", "杭", "点名１"};
    for (const char* version : {"R12", "R2000", "R2007", "R2013", "R2018"}) {
        SCOPED_TRACE(version);
        const fs::path dxf = root_.DriveC() / "IN" / "T.DXF";
        std::string out;
        const int made = Oracle("ezdxf_versions.py " + std::string(version) + " '" + dxf.string() + "'", out);
        if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
        ASSERT_EQ(made, 0) << out;
        std::vector<std::string> ezdxf;
        for (const auto& l : Lines(out)) ezdxf.push_back(Unhex(l));
        NewDraft();
        ASSERT_EQ(Convert(), 0) << Log();
        EXPECT_EQ(TextList(), ezdxf);
        std::vector<std::string> want = texts;
        if (std::string(version) == "R12") want.erase(want.begin() + 1);  // R12 has no MTEXT
        EXPECT_EQ(TextList(), want);
        const auto strings = OfKind(PKD_STRING);
        ASSERT_FALSE(strings.empty());
        EXPECT_EQ(LayerName(strings.front().r.head.layno), "測量");
        EXPECT_EQ(OfKind(PKD_Line).size(), 1u) << "the block's LINE";
        EXPECT_EQ(Log().find("unknown block"), std::string::npos) << Log();
    }
}

// Each UTF-8 character becomes its code page 932 bytes, or the escape the
// reader keeps for one the code page lacks; a text that is no UTF-8 is left.
TEST_F(Today, Utf8TextsBecomeCodePage932) {
    struct Case {
        std::string in;
        bool utf8;
        std::string out;
    };
    const Case cases[] = {
        {"Plain 12-3", true, "Plain 12-3"},
        {U8(u8"境界杭 45°"), true, "境界杭 45°"},
        {U8(u8"ｶﾅ表ソ"), true, "ｶﾅ表ソ"},
        {U8(u8"A한B"), true, "A\\U+D55CB"},
        {U8(u8"𠮷"), true, "\\U+D842\\U+DFB7"},
        {U8(u8"¥"), true, "\\U+00A5"},
        {"\xE5\xA2", false, "\xE5\xA2"},          // cut inside a character
        {"\xC0\xAF", false, "\xC0\xAF"},          // an overlong form
        {"\xED\xA0\x80", false, "\xED\xA0\x80"},  // a UTF-16 half
        {"測量", false, "測量"},                  // code page 932 already
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(DXF_UTF8_TO_CP932(s), c.utf8) << c.out;
        EXPECT_EQ(s, c.out);
    }
    // The escapes the reader keeps, in one form.
    std::string e = "\\u+d55c \\U+d55C";
    DXF_UNICODE_DECODE(e);
    EXPECT_EQ(e, "\\U+D55C \\U+D55C");
}

// $ACADVER decides: the texts and names of version 2007 and later are UTF-8,
// those of earlier versions are read as code page 932 as ever; a line of a
// later version that is no UTF-8 is read as it is, and the log says so.
TEST_F(Today, TheVersionDecidesHowTextsAreRead) {
    struct Case {
        const char* version;
        std::string text, layer, want_text, want_layer;
        bool told;
    };
    const std::string utf8 = U8(u8"地番 12-3"), layer = U8(u8"道路");
    const Case cases[] = {
        {"AC1021", utf8, layer, "地番 12-3", "道路", false},
        {"AC1032", utf8, layer, "地番 12-3", "道路", false},
        {"AC1018", "地番 12-3", "道路", "地番 12-3", "道路", false},
        {"AC1021", "地番 12-3", layer, "地番 12-3", "道路", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const G g =
            Cat({Section("HEADER", {{9, "$ACADVER"}, {1, c.version}}),
                 Section("TABLES",
                         {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, c.layer}, {62, "3"}, {0, "ENDTAB"}}),
                 File({}, {{0, "TEXT"}, {8, c.layer}, {1, c.text}, {10, "0"}, {20, "0"}, {40, "2"}})});
        ASSERT_EQ(Run(g), 0) << Log();
        EXPECT_EQ(TextList(), std::vector<std::string>{c.want_text});
        const auto strings = OfKind(PKD_STRING);
        ASSERT_EQ(strings.size(), 1u);
        EXPECT_EQ(LayerName(strings[0].r.head.layno), c.want_layer);
        EXPECT_EQ(Log().find("is not UTF-8") != std::string::npos, c.told) << Log();
    }
}

// ezdxf writes one drawing of survey texts in its default code page
// (ANSI_1252) as R12, R2000 and R2004, and as R2018 (UTF-8): the four drafts
// hold the same texts on the same layer. The signs of the page ("°", "…",
// "—", "×", "²") arrive as code page 932 characters, or as the escape of one
// the code page lacks ("²"), and never join the \U+XXXX escape beside them.
TEST_F(Today, EzdxfsDefaultCodePageGivesTheTextsOfEveryVersion) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const std::vector<std::string> texts{"方位角 45°30′15″", "境界点…表示", "面積 123.45m\\U+00B2",
                                         "幅員 4.0m×3.0m"};
    // "—" (U+2014) is the code page's 0x815C, whose second byte is 0x5C.
    const std::string layer = "境界\x81\x5C点";
    for (const char* version : {"R12", "R2000", "R2004", "R2018"}) {
        SCOPED_TRACE(version);
        const fs::path dxf = root_.DriveC() / "IN" / "T.DXF";
        std::string out;
        const int made =
            Oracle("ezdxf_codepages.py " + std::string(version) + " '" + dxf.string() + "'", out);
        if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
        ASSERT_EQ(made, 0) << out;
        EXPECT_EQ(out, "ANSI_1252\n");
        NewDraft();
        ASSERT_EQ(Convert(), 0) << Log();
        EXPECT_EQ(TextList(), texts);
        for (const auto& r : OfKind(PKD_STRING)) EXPECT_EQ(LayerName(r.r.head.layno), layer);
        EXPECT_EQ(Log().find("DXF: note: texts and names read in code page 1252") != std::string::npos,
                  std::string(version) != "R2018")
            << Log();
    }
}

// $DWGCODEPAGE decides how the texts and names of a file before version 2007
// are read: a single-byte or double-byte Windows page into code page 932 (an
// escape after a byte of the page stays an escape; a character code page 932
// lacks, or a byte the page does not define, keeps an escape); ANSI_932, a
// page that cannot be read, or none, as code page 932 as ever; from version
// 2007 on UTF-8 whatever the page. A UTF-8 mark before the first line is
// skipped.
TEST_F(Today, TheCodePageDecidesHowEarlierTextsAreRead) {
    struct Case {
        const char* what;
        const char* version;
        std::string page, text, layer, want_text, want_layer;
        bool mark = false;
    };
    const Case cases[] = {
        {"ANSI_1252", "AC1015", "ANSI_1252", "45\xB0 \x85\\U+8868 4\xD7" "3 \xD8" "3", "A\x97\\U+70B9",
         "45° …表 4×3 \\U+00D83", "A\x81\x5C点"},
        {"ansi_1252 with a byte the page lacks", "AC1009", "ansi_1252", "A\x81" "B", "L", "A\\U+FFFDB", "L"},
        {"ANSI_1251", "AC1018", "ANSI_1251", "\xC4\xE0 12", "\xC4", "Да 12", "Д"},
        {"ANSI_936", "AC1015", "ANSI_936", "\xD6\xD0\xCE\xC4", "\xB5\xD8", "中文", "地"},
        {"ANSI_950", "AC1015", "ANSI_950", "\xA4\xA4\xA4\xE5", "L", "中文", "L"},
        {"ANSI_932", "AC1015", "ANSI_932", "地番 12-3", "道路", "地番 12-3", "道路"},
        {"no code page", "AC1015", "", "地番 12-3", "道路", "地番 12-3", "道路"},
        {"a page that cannot be read", "AC1015", "DOS850", "地番", "道路", "地番", "道路"},
        {"version 2007", "AC1021", "ANSI_1252", U8(u8"地番 45°"), U8(u8"道路"), "地番 45°", "道路"},
        {"a UTF-8 mark", "AC1032", "ANSI_1252", U8(u8"地番 12-3"), U8(u8"道路"), "地番 12-3", "道路", true},
        {"a UTF-8 mark before version 2004", "AC1018", "ANSI_932", "地番", "道路", "地番", "道路", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        G header{{9, "$ACADVER"}, {1, c.version}};
        if (!c.page.empty()) header.insert(header.end(), {{9, "$DWGCODEPAGE"}, {3, c.page}});
        const G g =
            Cat({Section("HEADER", header),
                 Section("TABLES",
                         {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, c.layer}, {62, "3"}, {0, "ENDTAB"}}),
                 File({}, {{0, "TEXT"}, {8, c.layer}, {1, c.text}, {10, "0"}, {20, "0"}, {40, "2"}})});
        NewDraft();
        Write((c.mark ? "\xEF\xBB\xBF" : "") + Text(Groups(g)));
        ASSERT_EQ(Convert(), 0) << Log();
        EXPECT_EQ(TextList(), std::vector<std::string>{c.want_text});
        const auto strings = OfKind(PKD_STRING);
        ASSERT_EQ(strings.size(), 1u);
        EXPECT_EQ(LayerName(strings[0].r.head.layno), c.want_layer);
    }
    struct Name {
        const char* value;
        unsigned page;
    };
    for (const Name& n : {Name{"ANSI_1252", 1252}, Name{"ansi_936", 936}, Name{"dos932", 932},
                          Name{"ANSI_874 ", 874}, Name{"ANSI", 0}, Name{"", 0}, Name{"ANSI_9999999", 0}})
        EXPECT_EQ(DXF_CODEPAGE_OF(n.value), n.page) << n.value;
}

// Five DXF layers whose names share their first 16 bytes stay five draft
// layers of five names: the name that fits the draft's field keeps it, each
// cut name that meets a taken one gets a tail at a character start, also
// when the names make room for their pens; the cuts are counted in the log.
TEST_F(Today, LongLayerNamesStayFiveLayers) {
    const std::vector<std::string> dxf_names{"C-建物-既設-外形線", "C-建物-既設-外形文字", "C-建物-既設-外形寸法",
                                             "C-建物-既設-外形ハッチ", "C-建物-既設-外形"};
    G layers{{0, "TABLE"}, {2, "LAYER"}};
    G lines;
    for (size_t i = 0; i < dxf_names.size(); ++i) {
        layers.insert(layers.end(), {{0, "LAYER"}, {2, dxf_names[i]}, {62, "7"}, {70, "0"}});
        lines.insert(lines.end(), {{0, "LINE"}, {8, dxf_names[i]}, {10, "0"}, {20, Num(double(i))}, {11, "5"},
                                   {21, Num(double(i))}});
    }
    layers.push_back({0, "ENDTAB"});
    struct Case {
        bool pens;
        std::vector<std::string> names;
        int cut;
    };
    const Case cases[] = {
        {false,
         {"C-建物-既設-外_2", "C-建物-既設-外_3", "C-建物-既設-外_4", "C-建物-既設-外_5", "C-建物-既設-外形"},
         4},
        {true,
         {"C-建物-既設-外,7", "C-建物-既設-_2,7", "C-建物-既設-_3,7", "C-建物-既設-_4,7", "C-建物-既設-_5,7"},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pens ? "with pens" : "without pens");
        NewDraft();
        Write(Text(Groups(Cat({Section("TABLES", layers), File({}, lines)}))));
        ASSERT_EQ(Convert(false, 0, false, 1.0, c.pens), 0) << Log();
        const auto drawn = OfKind(PKD_Line);
        ASSERT_EQ(drawn.size(), 5u);
        std::vector<std::string> names;
        std::set<int16_t> numbers;
        for (const auto& r : drawn) {
            names.push_back(LayerName(r.r.head.layno));
            numbers.insert(r.r.head.layno);
        }
        EXPECT_EQ(numbers.size(), 5u);
        EXPECT_EQ(names, c.names);
        for (const auto& n : names) EXPECT_LE(n.size(), 16u) << n;
        EXPECT_NE(Log().find("DXF: " + std::to_string(c.cut) +
                             " x layer names are cut to the draft's 16 bytes, kept apart\r\n"),
                  std::string::npos)
            << Log();
    }
}

// Arrays of inserts (column and row counts, spacings) give every copy, as
// ezdxf expands them: turned by the insert's rotation, not scaled, inside a
// block as in the drawing, and one copy where a direction has no spacing.
TEST_F(Today, ArraysOfInsertsGiveEveryCopyAsEzdxfDoes) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const fs::path dxf = root_.DriveC() / "IN" / "T.DXF";
    std::string out;
    const int made = Oracle("ezdxf_array.py '" + dxf.string() + "'", out);
    if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(made, 0) << out;
    using Seg = std::array<double, 4>;
    std::vector<Seg> want, got;
    for (const auto& l : Lines(out)) {
        Seg s{};
        std::istringstream(l) >> s[0] >> s[1] >> s[2] >> s[3];
        want.push_back(s);
    }
    ASSERT_EQ(want.size(), 14u) << out;
    NewDraft();
    ASSERT_EQ(Convert(), 0) << Log();
    for (const auto& r : OfKind(PKD_Line))
        got.push_back({r.r.line.xs, r.r.line.ys, r.r.line.xe, r.r.line.ye});
    const auto rounded = [](std::vector<Seg> v) {
        for (auto& s : v)
            for (double& d : s) d = std::round(d * 1e4) / 1e4 + 0.0;
        std::sort(v.begin(), v.end());
        return v;
    };
    ASSERT_EQ(got.size(), want.size());
    want = rounded(want);
    got = rounded(got);
    for (size_t i = 0; i < want.size(); ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[i][k], want[i][k], 2e-4) << i;
}

// An MTEXT longer than 255 bytes whose inline code (a font in a group, a
// height, a colour, an alignment, a tracking, paragraph settings) begins at
// any byte around the first and second 255-byte cut loses the code whole,
// and a path of typed backslashes there keeps each: the draft's text is
// ezdxf's plain text of it.
TEST_F(Today, MtextCodesAcrossThePieceCutAreRemovedWhole) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const fs::path dxf = root_.DriveC() / "IN" / "T.DXF";
    std::string out;
    const int made = Oracle("ezdxf_mtext_codes.py '" + dxf.string() + "'", out);
    if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(made, 0) << out;
    const auto want = Lines(out);
    ASSERT_EQ(want.size(), 992u);
    NewDraft();
    ASSERT_EQ(Convert(), 0) << Log();
    // MTEXT k stands at y = -10 k: its pieces share their base line.
    std::map<long, std::string> by_line;
    for (const auto& r : OfKind(PKD_STRING)) by_line[-std::lround(r.r.string.sy)] += r.text;
    ASSERT_EQ(by_line.size(), want.size());
    size_t k = 0;
    for (const auto& [y, text] : by_line) {
        EXPECT_EQ(text, Unhex(want[k])) << "MTEXT " << k;
        EXPECT_EQ(text.find(';'), std::string::npos) << "MTEXT " << k;
        ++k;
    }
}

// Paths typed into MTEXT notes (a CAD editor stores each typed backslash as
// "\\"): before every code letter, a network path, escaped braces, second
// bytes 0x5C, a code letter without its ";", with the code cases the draft
// has always had around them; and the same paths in a TEXT, an ATTRIB and an
// MTEXT of an inserted block. Each arrives in the draft as ezdxf reads it,
// in a file of code page 932 and in one of UTF-8, but for the draft's own
// rule of a stacked fraction (its "^" dropped, its ";" kept).
TEST_F(Today, TypedBackslashesInTextsArriveAsEzdxfReadsThem) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    struct Case {
        const char* kind;
        std::string text;  // as the entity holds it
        std::string want;  // empty: ezdxf's plain text
    };
    std::vector<Case> cases = {
        {"MTEXT", "資料 C:\\\\Kanri\\\\koji\\\\表.csv", ""},
        {"MTEXT", "保存先 \\\\\\\\server\\\\kijun\\\\十字杭.csv 以上", ""},
        {"MTEXT", "\\\\\\\\server\\\\share", ""},
        {"MTEXT", "C:\\\\H2.5;x D:\\\\A1;y", ""},
        {"MTEXT", "表\\\\ソ\\\\申.csv", ""},
        {"MTEXT", "波\\{括弧\\}と\\\\{x}", ""},
        {"MTEXT", "幅 \\W0.8 のまま \\C1", ""},
        {"MTEXT", "{\\fＭＳ 明朝|b0|i0|c128|p17;注記}\\P{\\H2.5x;\\C1;C:\\\\Koji}", ""},
        {"MTEXT", "\\A1;\\pxqc;中央\\P二行目 \\Lunder\\l\\O上\\o\\K取消\\k", ""},
        {"MTEXT", "分数 \\S1^2; 以上", "分数 12; 以上"},
        {"TEXT", "C:\\Kanri\\koji\\表.csv", ""},
        {"TEXT", "\\\\server\\share\\十字杭.csv", ""},
        {"ATTRIB", "C:\\Program Files\\ソフト", ""},
        {"BLOCK", "D:\\\\Program Files\\\\測量\\Pk:\\\\kijun", ""},
    };
    for (const char letter : std::string("KkPpLOSHCFATQW"))
        cases.push_back({"MTEXT", std::string("C:\\\\") + letter + "data\\\\表" + letter + ".csv", ""});
    const fs::path list = root_.path() / "cases.txt";
    {
        std::ofstream out(list);
        for (const Case& c : cases) {
            out << c.kind << ' ';
            for (const unsigned char b : sjis::ToUtf8(c.text))
                out << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
            out << '\n';
        }
    }
    for (const char* version : {"R2000", "R2018"}) {
        SCOPED_TRACE(version);
        const fs::path dxf = root_.DriveC() / "IN" / "T.DXF";
        std::string out;
        const int made = Oracle("ezdxf_mtext_paths.py " + std::string(version) + " '" + dxf.string() + "' '" +
                                    list.string() + "'",
                                out);
        if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
        ASSERT_EQ(made, 0) << out;
        const auto ezdxf = Lines(out);
        ASSERT_EQ(ezdxf.size(), cases.size());
        NewDraft();
        ASSERT_EQ(Convert(), 0) << Log();
        // Case k stands at y = -10 k.
        std::map<long, std::string> by_case;
        for (const auto& r : OfKind(PKD_STRING)) by_case[std::lround(-r.r.string.sy / 10)] += r.text;
        ASSERT_EQ(by_case.size(), cases.size());
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case& c = cases[k];
            const std::string want = c.want.empty() ? Unhex(ezdxf[k]) : c.want;
            EXPECT_EQ(by_case[static_cast<long>(k)], want) << c.kind << " " << sjis::ToUtf8(c.text);
        }
        EXPECT_EQ(by_case[0], "資料 C:\\Kanri\\koji\\表.csv");
        EXPECT_EQ(by_case[1], "保存先 \\\\server\\kijun\\十字杭.csv 以上");
    }
}

// A file cut short fails with the reader's input error and names the file,
// wherever the cut falls: inside an entity, inside a section of any kind, or
// after the last entity before the section's ENDSEC. A file whose sections
// are all closed but which lacks the "EOF" that ends a DXF file is read
// whole, as GDAL and ezdxf read it, with a note in the log.
TEST_F(Today, AFileCutShortFails) {
    const G whole =
        Cat({Section("HEADER", Extents(0, 0, 100, 100)), Section("CLASSES", {{0, "CLASS"}}),
             File(Block("B", 0, 0, Line(0, 0, 1, 1)), Cat({Line(0, 0, 5, 5), Insert("B", 1, 1)}))});
    const std::string text = Text(Groups(whole));
    const auto before = [&text](const char* mark) { return text.substr(0, text.find(mark)); };
    struct Case {
        const char* what;
        std::string bytes;
        int32_t rtn;
    };
    const Case cases[] = {
        {"the whole file", text, 0},
        {"cut inside an entity", text.substr(0, text.rfind(" 10\r\n")), -1},
        {"without its EOF", before("  0\r\nEOF"), 0},
        {"without the last ENDSEC and EOF", before("  0\r\nENDSEC\r\n  0\r\nEOF"), -1},
        {"cut inside the HEADER", before("  9\r\n$EXTMAX"), -1},
        {"cut inside a section read past", before("  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nBLOCKS"), -1},
        {"cut inside the BLOCKS", before("  0\r\nENDBLK"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDraft();
        Write(c.bytes);
        EXPECT_EQ(Convert(), c.rtn);
        EXPECT_EQ(Log().find("ＤＸＦファイルが途中で切れているため読み込めません。") != std::string::npos,
                  c.rtn != 0)
            << Log();
        if (c.rtn != 0) {
            EXPECT_NE(Log().find("####,Q915,DxfFile["), std::string::npos) << "the file is named";
        } else {
            EXPECT_EQ(OfKind(PKD_Line).size(), 2u);
        }
        EXPECT_EQ(Log().find("DXF: note: the file has no EOF after its last section; read whole\r\n") !=
                      std::string::npos,
                  c.bytes.size() != text.size() && c.rtn == 0)
            << Log();
    }
}

// A file of the shape GDAL's elliptical-arc-hatch-min.dxf has (an ENTITIES
// section alone, closed, with a hatch of a line and an elliptic arc edge,
// LF line ends, no EOF) reads with result 0: its LINE and its hatch arrive,
// the ellipse edge told as left out.
TEST_F(Today, AClosedFileWithoutEofReadsWhole) {
    const G g = Section(
        "ENTITIES",
        Cat({{{0, "HATCH"}, {8, "0"},   {10, "0"},  {20, "0"},   {30, "0"},  {210, "0"}, {220, "0"},
              {230, "1"},   {2, "SOLID"}, {70, "1"}, {71, "0"},   {91, "1"},  {92, "1"},  {93, "2"},
              {72, "1"},    {10, "-10"}, {20, "0"},  {11, "10"},  {21, "0"},  {72, "3"},  {10, "0"},
              {20, "0"},    {11, "10"},  {21, "0"},  {40, "0.5"}, {50, "0"},  {51, "180"}, {73, "1"},
              {97, "0"},    {75, "0"},   {76, "1"},  {98, "0"}},
             Line(0, 0, 5, 5)}));
    ASSERT_EQ(Run(g, "\n"), 0) << Log();
    EXPECT_EQ(OfKind(PKD_Line).size(), 1u);
    EXPECT_EQ(OfKind(PKD_FILL).size(), 1u);
    const std::string log = Log();
    EXPECT_NE(log.find("DXF: note: the file has no EOF after its last section; read whole\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("DXF: 1 x elliptic hatch edges that are no circle are left out\r\n"),
              std::string::npos)
        << log;
}

// A chain of 2,000 blocks, each inserting the next one unit along and the
// last holding a LINE, gives the same drawing whether the blocks are defined
// leaves first or top first (each block then resolved again after the
// section): the LINE, 1,999 units along.
TEST_F(Today, TwoThousandNestedBlocksInEitherOrder) {
    constexpr int N = 2000;
    for (const bool top_first : {false, true}) {
        SCOPED_TRACE(top_first ? "top first" : "leaves first");
        G blocks;
        for (int k = 0; k < N; ++k) {
            const int i = top_first ? N - 1 - k : k;
            const G b = Block("C" + std::to_string(i), 0, 0,
                              i == 0 ? Line(0, 0, 0, 1) : Insert("C" + std::to_string(i - 1), 1, 0));
            blocks.insert(blocks.end(), b.begin(), b.end());
        }
        ASSERT_EQ(Run(File(blocks, Insert("C" + std::to_string(N - 1), 0, 0))), 0) << Log();
        const auto lines = OfKind(PKD_Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(lines[0].r.line.xs, N - 1, 1e-9);
        EXPECT_NEAR(lines[0].r.line.ye, 1, 1e-9);
    }
}

// What the reader cuts or leaves out is logged once when met and counted
// per kind at the end: a TEXT past 8,000 bytes (cut on a character
// boundary), INSERTs of a block never defined (in the drawing and inside a
// block), a spline edge of a hatch.
TEST_F(Today, WhatIsCutOrLeftOutIsCountedInTheLog) {
    std::string long_text;
    for (int i = 0; i < 4100; ++i) long_text += "地";
    const G hatch = {{0, "HATCH"}, {8, "0"},  {2, "SOLID"}, {70, "1"}, {71, "0"},  {91, "1"},  {92, "1"},
                     {93, "4"},    {72, "1"}, {10, "0"},    {20, "0"}, {11, "10"}, {21, "0"},  {72, "4"},
                     {94, "3"},    {73, "0"}, {74, "0"},    {95, "0"}, {96, "0"},  {72, "1"},  {10, "10"},
                     {20, "10"},   {11, "0"}, {21, "10"},   {72, "1"}, {10, "0"},  {20, "10"}, {11, "0"},
                     {21, "0"},    {97, "0"}, {75, "0"},    {76, "1"}, {98, "0"}};
    const G g = File(Block("HOLDS", 0, 0, Cat({Line(0, 0, 1, 0), Insert("NONE", 0, 0)})),
                     Cat({{{0, "TEXT"}, {8, "0"}, {1, long_text}, {10, "0"}, {20, "0"}, {40, "2"}},
                          Insert("NONE", 0, 0),
                          Insert("NONE", 5, 5),
                          Insert("HOLDS", 0, 0),
                          hatch}));
    ASSERT_EQ(Run(g), 0) << Log();
    std::string drawn;
    for (const auto& r : OfKind(PKD_STRING)) drawn += r.text;
    EXPECT_EQ(drawn, long_text.substr(0, 8000));
    const std::string log = Log();
    for (const char* line : {"DXF: a TEXT of more than 8000 bytes is cut there\r\n",
                             "DXF: 1 x a TEXT of more than 8000 bytes is cut there\r\n",
                             "DXF: 3 x unknown block [NONE] is not drawn\r\n",
                             "DXF: 1 x spline hatch edges are left out of their loop\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

}  // namespace
