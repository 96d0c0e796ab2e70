// The DXF reader's main flow on small files written in code: the group-pair
// rules on LF and CR LF copies, sections read past, the copy into the work
// folder and its failure, the DWG converter programs and their argument
// vectors, the HEADER's paper, scale and frame polyline, and the TABLES'
// layers and line types. Every test checks that no work file is left.
#include <array>
#include <bit>
#include <cmath>
#include <tuple>

#include "drfcnv/str_srv.h"
#include "dxfin_test_support.h"

namespace {

using namespace dxfin_test;

struct Pair {
    std::string code, value;
    bool operator==(const Pair&) const = default;
};

// How a file's pairs are read: DXF_PAIR_READ, its views, or the plain rules
// alone (with the lines as read), which the other two must match.
enum class PairReader { copies, views, rules };

std::vector<Pair> ReadPairs(const std::string& windows_path, PairReader how = PairReader::copies) {
    std::vector<Pair> out;
    int16_t rtn = -5;
    DXF_FILE_READ_START(windows_path, rtn);
    EXPECT_EQ(rtn, 0);
    dxf_pair p, held;
    dxf_pair_view v;
    std::string code_line, value_line;
    for (;;) {
        if (how == PairReader::views) {
            if (!DXF_PAIR_VIEW(v, held)) break;
            p.code = v.code;
            p.value = v.value;
            p.no = v.no;
        } else if (how == PairReader::copies) {
            if (!DXF_PAIR_READ(p)) break;
        } else if (!DXF_PAIR_READ_RAW(p, code_line, value_line)) {
            break;
        }
        out.push_back({p.code, p.value});
        EXPECT_EQ(p.no, VALINT(p.code));
    }
    DXF_FILE_READ_END(rtn);
    return out;
}

// Every byte but LF at every place of the first sixteen of a value, of a
// text, a name, a number and a comment: the pairs taken straight from the
// file's bytes are the pairs the rules give.
TEST_F(Reader, PairsTakenFromTheBytesFollowThePairRules) {
    std::string bytes;
    for (const char* code : {"  1", "  8", " 10", "999"})
        for (int at = 0; at < 16; ++at)
            for (int b = 0; b < 256; ++b) {
                if (b == '\n') continue;
                std::string value(static_cast<size_t>(at), 'A');
                value += static_cast<char>(b);
                value += "BCDEFGHIJ";
                bytes += std::string(code) + "\r\n" + value + "\r\n";
            }
    // An escape, a blank and a tab at every place of a name.
    for (const char* inside : {"\\U+0041", " ", "\t"})
        for (int at = 0; at < 16; ++at)
            bytes += "  8\r\n" + std::string(static_cast<size_t>(at), 'A') + inside + "BCDEFGHIJ\r\n";
    bytes += "  0\r\nEOF\r\n";
    Write(bytes);
    const std::vector<Pair> rules = ReadPairs("C:\\IN\\T.DXF", PairReader::rules);
    ASSERT_EQ(rules.size(), 4u * 16 * 255 + 3 * 16 + 1);
    EXPECT_EQ(ReadPairs("C:\\IN\\T.DXF", PairReader::copies), rules);
    EXPECT_EQ(ReadPairs("C:\\IN\\T.DXF", PairReader::views), rules);
}

// What the group-value buffer holds after each entity of a file: every
// slot, the points collected and the bytes counted as read.
struct Slots {
    std::vector<uint64_t> reals;  // bit for bit
    std::vector<std::string> texts;
    std::vector<int32_t> ints;
    std::vector<std::array<double, 3>> points;
    int64_t read = 0;
    bool operator==(const Slots&) const = default;
};

Slots Held() {
    Slots s;
    const auto real = [&s](int from, int to) {
        for (int c = from; c <= to; ++c) s.reals.push_back(std::bit_cast<uint64_t>(GET_PARA_REAL(c)));
    };
    real(10, 59);
    real(140, 147);
    real(210, 239);
    for (int c = 0; c <= 9; ++c) s.texts.push_back(GET_PARA_STR(c));
    for (int c = 60; c <= 79; ++c) s.ints.push_back(GET_PARA_INT(c));
    for (int c = 90; c <= 99; ++c) s.ints.push_back(GET_PARA90_99(c));
    for (int32_t i = 1; i <= POLY_POINT_BUFFER_MAX(); ++i) {
        vertex_rec p;
        POLY_POINT_BUFFER_GET(i, p);
        s.points.push_back({p.X, p.y, p.z});
    }
    s.read = DXF_READSIZE();
    return s;
}

// The buffer after each entity, its groups put as DXF_GROUPS_READ puts them
// or pair by pair by the plain rules.
std::vector<Slots> ReadEntities(bool groups) {
    std::vector<Slots> out;
    int16_t rtn = -5;
    DXF_FILE_READ_START("C:\\IN\\T.DXF", rtn);
    EXPECT_EQ(rtn, 0);
    PARAM_BUFF_INIT();
    dxf_pair p, held;
    dxf_pair_view v;
    std::string code_line, value_line;
    for (;;) {
        if (groups) {
            if (!DXF_GROUPS_READ(v, held)) break;
        } else {
            if (!DXF_PAIR_READ_RAW(p, code_line, value_line)) break;
            if (p.code != "0") {
                PARAM_BUFF_PUT(p.no, p.value);
                continue;
            }
            v.value = p.value;
        }
        out.push_back(Held());
        const bool lwpoly = v.value == "LWPOLYLINE";
        PARAM_BUFF_INIT();
        if (lwpoly) PARAM_LWPOLY_START();
    }
    DXF_FILE_READ_END(rtn);
    return out;
}

// Every byte but LF at every place of a number of a real slot (read once and
// put straight into its slot, or into a collector), and of a group without
// a slot and a name; numbers of other forms and sizes: the buffer holds what
// the pair rules put there, on LF and CR LF files.
TEST_F(Reader, GroupsPutAsTheyAreReadFillTheSlotsAsThePairRulesDo) {
    std::vector<std::string> lines;
    const auto entity = [&lines](const char* kind, std::initializer_list<std::pair<const char*, std::string>> g) {
        lines.insert(lines.end(), {"  0", kind});
        for (const auto& [code, value] : g) lines.insert(lines.end(), {code, value});
    };
    for (const char* code : {" 10", " 40", "230", "330", "  8"})
        for (size_t at = 0; at <= 6; ++at)
            for (int b = 0; b < 256; ++b) {
                if (b == '\n') continue;
                std::string value = "-123.25";
                value.insert(at, 1, static_cast<char>(b));
                entity("LINE", {{code, value}, {" 20", "7.5"}});
                entity("LWPOLYLINE", {{" 90", "1"}, {code, value}, {" 20", value}});
            }
    for (const char* n : {"1234567890123456789", "12345678901234567890", "9007199254740993", "1.0000000000000000001",
                          "0.0000000000000000000000001", "5.", ".5", "-", "", "-0.0", "007", "1e5", "+1", "0x10"})
        entity("CIRCLE", {{" 10", n}, {" 11", n}, {"  10", n}, {"010", n}, {" 50", std::string(n) + " "}});
    lines.insert(lines.end(), {"  0", "EOF"});
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        Write(Text(lines, eol));
        const std::vector<Slots> rules = ReadEntities(false);
        ASSERT_EQ(rules.size(), 5u * 7 * 255 * 2 + 14 + 1);
        EXPECT_TRUE(ReadEntities(true) == rules);
    }
}

TEST_F(Reader, PairRulesHoldOnLfAndCrLfCopies) {
    const std::vector<std::string> lines = {
        "  0",    "SECTION", "ABC", "\t2",           " HEAD ER\t", "",       "999", "a comment", "1000",
        "x data", "-1",      "  1", "  two  words ", "  8",        " LAY 1", "0",   "EOF"};
    const std::vector<Pair> want = {{"0", "SECTION"},  {"2", "HEADER"},        {"999", "acomment"},
                                    {"1000", "xdata"}, {"1", "  two  words "}, {"8", "LAY1"},
                                    {"0", "EOF"}};
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        Write(Text(lines, eol));
        EXPECT_EQ(ReadPairs("C:\\IN\\T.DXF"), want);
        EXPECT_EQ(ReadPairs("C:\\IN\\T.DXF", PairReader::views), want);
    }
    // The last line without a line end is read too; a code line without its
    // value ends the reading.
    Write("0\r\nEOF");
    EXPECT_EQ(ReadPairs("C:\\IN\\T.DXF"), (std::vector<Pair>{{"0", "EOF"}}));
    Write("0\r\nSECTION\r\n2\r\n");
    EXPECT_EQ(ReadPairs("C:\\IN\\T.DXF"), (std::vector<Pair>{{"0", "SECTION"}}));
}

// A value line is read whole, however long a real writer makes it (an MTEXT
// chunk of 250 double-byte characters escaped as \U+XXXX is 1,750 bytes); a
// lone CR inside a line is dropped; sizes count in 64 bits.
TEST_F(Reader, ValueLinesAreReadWholeWithoutTheirCarriageReturns) {
    const std::string sj = "\x82\xa0";
    std::string value;
    for (int i = 0; i < 250; ++i) value += i % 2 ? sj : std::string("\\U+5730");
    value += "tail";
    Write(Text({"1", value, "  1", "AB\rCD", "0", "EOF"}));
    const auto pairs = ReadPairs("C:\\IN\\T.DXF");
    ASSERT_EQ(pairs.size(), 3u);
    std::string decoded;
    for (int i = 0; i < 250; ++i) decoded += i % 2 ? sj : std::string("地");
    EXPECT_EQ(pairs[0].value, decoded + "tail");
    EXPECT_EQ(pairs[1].value, "ABCD");
    EXPECT_EQ(DXF_READSIZE(), static_cast<int64_t>(1 + 2 + value.size() + 2 + 3 + 2 + 5 + 2 + 1 + 2 + 3 + 2));
    int16_t rtn = 0;
    DXF_FILE_READ_START("C:\\IN\\NONE.DXF", rtn);
    EXPECT_EQ(rtn, -1);
}

// A line longer than any DXF writer makes (a binary file, a text without line
// ends) is refused whole with the reader's input error and a log entry, never
// cut; the target is not written.
TEST_F(Reader, ALineBeyondTheLimitFailsTheConversion) {
    const std::string head = Text(Groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"}, {10, "0"},
                                          {20, "0"}, {11, "1"}, {21, "1"}}));
    for (size_t n : {DXF_LINE_LIMIT, DXF_LINE_LIMIT + 1, DXF_LINE_LIMIT * 3}) {
        NewDraft();
        Write(head + "  1\r\n" + std::string(n, 'x') + "\r\n" + Text(Groups({{0, "ENDSEC"}, {0, "EOF"}})));
        const int32_t rtn = Convert();
        if (n == DXF_LINE_LIMIT) {
            EXPECT_EQ(rtn, 0) << n;
            EXPECT_EQ(Records(), 1) << n;
        } else {
            EXPECT_EQ(rtn, -1) << n;
            EXPECT_NE(Log().find("ＤＸＦファイルに長すぎる行があるため読み込めません。"), std::string::npos) << Log();
        }
    }
}

TEST_F(Reader, SectionsTheReaderDoesNotKnowAreReadPast) {
    // A HEADER inside OBJECTS and a LAYER inside ENTITIES must not count.
    std::vector<std::pair<int, std::string>> g;
    auto add = [&](const std::vector<std::pair<int, std::string>>& v) {
        g.insert(g.end(), v.begin(), v.end());
    };
    add(Section("CLASSES", {{0, "CLASS"}, {1, "ACDBDICTIONARYWDFLT"}}));
    add(Section("BLOCKS", {{0, "BLOCK"}, {2, "B1"}, {0, "ENDBLK"}}));
    add(Section("ENTITIES", {{0, "LAYER"}, {2, "HIDDEN"}, {62, "1"}}));
    add(Section(
        "OBJECTS",
        {{2, "HEADER"}, {9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {9, "$EXTMAX"}, {10, "50"}, {20, "40"}}));
    add({{0, "EOF"}});
    for (const char* eol : {"\n", "\r\n"}) {
        NewDraft();
        Write(Text(Groups(g), eol));
        EXPECT_EQ(Convert(true, 0, true), 0);
        double x0, y0, x1, y1;
        GET_PSIZE(cb_, x0, y0, x1, y1);
        EXPECT_EQ(x1, 420.0);
        EXPECT_EQ(y1, 297.0);
        EXPECT_EQ(Records(), 0);
        int16_t max = 0;
        MAX_LAYER(cb_, max);
        EXPECT_EQ(max, 1);
        // The LAYER in ENTITIES is no entity: it and its pairs are dropped.
        EXPECT_EQ(Log().find("is not converted"), std::string::npos) << Log();
    }
}

TEST_F(Reader, AFailedCopyGivesItsCodeAndLogLinesAndReadsNothing) {
    const int32_t rtn = Convert(true, 0, true, 1.0, false, "C:\\IN\\MISSING.DXF");
    EXPECT_NE(rtn, 0);
    const std::string log = Log();
    EXPECT_NE(log.find("CODE,Q915," + std::to_string(rtn) + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ﾃﾝﾎﾟﾗﾘﾌｧｲﾙのｺﾋﾟｰに失敗しました。"), std::string::npos);
    EXPECT_NE(log.find("####,Q915,DxfFile[C:\\IN\\MISSING.DXF]"), std::string::npos);
    EXPECT_NE(log.find("####,Q915,TempDxf[" + work_windows_ + "########.DXF]"), std::string::npos);
    EXPECT_EQ(Records(), 0);
}

// A file cut short inside a section loses the section's closing work, says
// so, and fails: the drawing is not whole.
TEST_F(Reader, AFileEndingInsideASectionLosesItsClosingWorkAndFails) {
    auto g = Groups({{0, "SECTION"}, {2, "HEADER"}});
    auto ext = Groups(Extents(0, 0, 400, 100));
    g.insert(g.end(), ext.begin(), ext.end());
    Write(Text(g));
    EXPECT_EQ(Convert(true, 0, true), -1);
    double x0, y0, x1, y1;
    GET_PSIZE(cb_, x0, y0, x1, y1);
    EXPECT_EQ(x1, 420.0);
    EXPECT_EQ(Records(), 0) << "no frame polyline";
    EXPECT_NE(Log().find("DXF: the file ends inside the HEADER section"), std::string::npos);
    EXPECT_NE(Log().find("ＤＸＦファイルが途中で切れているため読み込めません。"), std::string::npos);
}

// ---- DWG input -----------------------------------------------------------------------

void InstallConverter(const std::string& name, const std::string& mode) {
    std::string folder;
    DRIVETESTDIRECTORY(44, folder);
    const fs::path dir = win::MapPath(folder);
    fs::create_directories(dir);
    fs::copy_file(karvo_testing::BuildDir() / "test-programs" / "dxfout_dwg_standin", dir / name,
                  fs::copy_options::overwrite_existing);
    std::ofstream(dir / (name + ".mode")) << mode << "\n";
}

std::vector<std::string> RecordedArgs(const std::string& name) {
    std::string folder;
    DRIVETESTDIRECTORY(44, folder);
    std::ifstream in(win::MapPath(folder) / (name + ".args"), std::ios::binary);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
}

TEST_F(Reader, DwgConverterProgramsGetTheirArgumentVectorsAndTheirDxfIsRead) {
    const std::string dwg = work_windows_ + "########.DWG";
    const std::string dxf = work_windows_ + "########.DXF";
    struct Case {
        std::vector<std::pair<std::string, std::string>> installed;
        std::string runs;
        std::vector<std::string> args;
        int32_t rtn;
    };
    const Case cases[] = {
        {{{"DWGSHIFTEX.EXE", "write"}, {"DWGSHIFT.EXE", "write"}},
         "DWGSHIFTEX.EXE",
         {dwg, dxf, "DXF", "INFILE", "NOSET"},
         0},
        {{{"DWGSHIFT.EXE", "write"}, {"DSHIFTER", "write"}}, "DWGSHIFT.EXE", {dwg, "DXF"}, 0},
        {{{"DSHIFTER", "write"}}, "DSHIFTER", {dwg, "DXF"}, 0},
        {{{"DSHIFTER", "fail"}}, "DSHIFTER", {dwg, "DXF"}, 7},
        {{{"DSHIFTER", ""}}, "DSHIFTER", {dwg, "DXF"}, -1},
    };
    std::string folder;
    DRIVETESTDIRECTORY(44, folder);
    const fs::path programs = win::MapPath(folder);
    auto g = Groups(Section("HEADER", Extents(0, 0, 400, 100)));
    g.push_back("  0");
    g.push_back("EOF");
    Write("DWG stand-in\n" + Text(g), "T.DWG");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runs + " " + std::to_string(c.rtn));
        NewDraft();
        for (const char* n : {"DWGSHIFTEX.EXE", "DWGSHIFT.EXE", "DSHIFTER"}) {
            fs::remove(programs / n);
            fs::remove(programs / (std::string(n) + ".args"));
        }
        for (const auto& [name, mode] : c.installed) InstallConverter(name, mode);
        EXPECT_EQ(Convert(true, 0, false, 1.0, false, "C:\\IN\\T.DWG", true), c.rtn);
        EXPECT_EQ(RecordedArgs(c.runs), c.args);
        for (const auto& [name, mode] : c.installed)
            if (name != c.runs) {
                EXPECT_FALSE(fs::exists(programs / (name + ".args"))) << name;
            }
        double x0, y0, x1, y1;
        GET_PSIZE(cb_, x0, y0, x1, y1);
        const std::string log = Log();
        if (c.rtn == 0) {
            EXPECT_EQ(x1, 400.0);
            EXPECT_EQ(y1, 100.0);
            EXPECT_EQ(log.find("DXFN,Q915,"), std::string::npos);
        } else {
            EXPECT_EQ(x1, 420.0);
            EXPECT_NE(log.find("DWG変換に失敗しました。"), std::string::npos);
            EXPECT_NE(log.find("DXFN,Q915," + dxf), std::string::npos);
        }
        EXPECT_TRUE(fs::is_empty(work_));
    }
}

// ---- HEADER --------------------------------------------------------------------------

TEST_F(Reader, HeaderSetsPaperAndScaleOnlyFromSoundExtents) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> header;
        bool auto_size, auto_scale;
        int16_t mode;
        double frame_w, frame_h;
        double paper_w, paper_h, scale;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"no extents", {{9, "$ACADVER"}, {1, "AC1009"}}, true, true, 0, 420, 297, 420, 297, 1.0},
        {"0.1 wide", Extents(0, 0, 0.1, 50), true, false, 0, 420, 297, 420, 297, 1.0},
        {"4 x 1 into A3", Extents(10, 20, 14, 21), false, true, 0, 420, 297, 420, 297, 105.0},
        {"paper from extents", Extents(0, 0, 400, 100), true, true, 0, 420, 297, 400, 100, 1.0},
        {"layer mode", Extents(0, 0, 400, 100), true, true, 1, 420, 297, 400, 100, 0.001},
        {"ezdxf empty drawing", Extents(1e20, 1e20, -1e20, -1e20), true, true, 0, 420, 297, 420, 297, 1.0},
        {"infinite", Extents(0, 0, inf, 100), true, true, 0, 420, 297, 420, 297, 1.0},
        {"zero-width frame", Extents(0, 0, 4, 1), false, true, 0, 0, 297, 0, 297, 1.0},
        {"flat frame", Extents(0, 0, 4, 1), false, true, 0, 420, 0, 420, 0, 1.0},
        {"zero frame", Extents(0, 0, 4, 1), false, true, 0, 0, 0, 0, 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewDraft(c.frame_w, c.frame_h);
        auto g = Groups(Section("HEADER", c.header));
        g.push_back("  0");
        g.push_back("EOF");
        Write(Text(g));
        ASSERT_EQ(Convert(c.auto_size, c.mode, c.auto_scale), 0);
        double x0, y0, x1, y1;
        GET_PSIZE(cb_, x0, y0, x1, y1);
        EXPECT_EQ(x1, c.paper_w);
        EXPECT_EQ(y1, c.paper_h);
        EXPECT_DOUBLE_EQ(TRAN_SCALE_GET(), c.scale);
        for (double v : {x0, y0, x1, y1}) EXPECT_TRUE(std::isfinite(v));
        if (c.mode == 1) {
            std::string name;
            int16_t group = 0, kei = 0, rtn = 1;
            lay_trans t{};
            int32_t cur = 0;
            XCAD_GETMODELAYER(cb_, cur);
            REP_LAYER(cb_, static_cast<int16_t>(cur), name, group, kei, t, rtn);
            EXPECT_EQ(rtn, 0);
            EXPECT_DOUBLE_EQ(t.SXF, 1.0);
            EXPECT_DOUBLE_EQ(t.SYF, 1.0);
        }
    }
    // The offset carries the extents' corner to the frame's.
    NewDraft();
    auto g = Groups(Section("HEADER", Extents(10, 20, 14, 21)));
    g.push_back("  0");
    g.push_back("EOF");
    Write(Text(g));
    ASSERT_EQ(Convert(false, 0, true), 0);
    double x = 10, y = 20;
    TRAN_POINT(cb_, x, y);
    EXPECT_DOUBLE_EQ(x, 0.0);
    EXPECT_DOUBLE_EQ(y, 0.0);
    x = 14;
    y = 21;
    TRAN_POINT(cb_, x, y);
    EXPECT_DOUBLE_EQ(x, 420.0);
    EXPECT_DOUBLE_EQ(y, 105.0);
}

TEST_F(Reader, FramePolylineGoesOnlyIntoAnEmptyDraft) {
    auto g = Groups(Section("HEADER", Extents(0, 0, 400, 100)));
    g.push_back("  0");
    g.push_back("EOF");
    Write(Text(g));
    ASSERT_EQ(Convert(true, 0, false), 0);
    ASSERT_EQ(Records(), 1);
    DB_SEEK(cb_, 1);
    shape_rec r{};
    ASSERT_EQ(DB_READ_EX(cb_, r), 0);
    EXPECT_EQ(r.head.pkd, PKD_POLY);

    NewDraft();
    shape_rec line{};
    line.line = {{PKD_Line, 1, 1, 1}, {}, 0, 0, 10, 10};
    DB_EOF(cb_);
    DB_WRITE_EX(cb_, line);
    ASSERT_EQ(Convert(true, 0, false), 0);
    EXPECT_EQ(Records(), 1);
}

// ---- TABLES --------------------------------------------------------------------------

std::vector<std::pair<int, std::string>> Layer(const std::string& name, int colour, int flags = 0,
                                               const std::string& ltype = "CONTINUOUS") {
    return {{0, "LAYER"}, {2, name}, {70, std::to_string(flags)}, {62, std::to_string(colour)}, {6, ltype}};
}

std::string TablesFile(const std::vector<std::vector<std::pair<int, std::string>>>& entries,
                       const char* table) {
    std::vector<std::pair<int, std::string>> body{{0, "TABLE"}, {2, table}, {70, "9"}};
    for (const auto& e : entries) body.insert(body.end(), e.begin(), e.end());
    body.push_back({0, "ENDTAB"});
    auto g = Groups(Section("TABLES", body));
    g.push_back("  0");
    g.push_back("EOF");
    return Text(g);
}

struct DraftLayer {
    int16_t no;
    std::string name;
};

std::vector<DraftLayer> Layers(DBCB& cb) {
    std::vector<DraftLayer> out;
    int16_t max = 0;
    MAX_LAYER(cb, max);
    for (int16_t n = 1; n <= max; ++n) {
        std::string name;
        int16_t group = 0, kei = 0, rtn = 1;
        lay_trans t{};
        REP_LAYER(cb, n, name, group, kei, t, rtn);
        if (rtn == 0) out.push_back({n, name});
    }
    return out;
}

TEST_F(Reader, LayersTakeTheConditionsNumbersAndTheSmallestFreeOthers) {
    dxfin_joken_rec rec;
    rec.layer = {{"b", 5, "BEE"}};
    for (int i = 0; i < 256; ++i) rec.pen[i] = {static_cast<int16_t>(i + 1), static_cast<int16_t>(i + 1)};
    std::ofstream(cond_dir_ / "DXFIN.XXX", std::ios::binary) << DXFINJOKENBYTES(rec);
    Write(TablesFile({Layer("A", 1), Layer("0", 7), Layer("B", 3), Layer("WALL A", 4), Layer("OFF", -2, 0),
                      Layer("FROZEN", 2, 1)},
                     "LAYER"));
    ASSERT_EQ(Convert(), 0);
    struct Want {
        const char* gasou;
        int16_t layno, disp;
    };
    const Want want[] = {{"A", 1, 1},   {"B", 5, 1},      {"WALLA", 2, 1},
                         {"OFF", 3, 2}, {"FROZEN", 4, 2}, {"0", 6, 1}};
    const auto& t = LAY_TABLE();
    ASSERT_EQ(t.size(), std::size(want));
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].Gasou, want[i].gasou) << i;
        EXPECT_EQ(t[i].layno, want[i].layno) << i;
        EXPECT_EQ(t[i].disp, want[i].disp) << i;
    }
    EXPECT_EQ(t[4].Pen, 2);
    const auto layers = Layers(cb_);
    auto name_of = [&](int16_t no) {
        for (const auto& l : layers)
            if (l.no == no) return l.name;
        return std::string("?");
    };
    EXPECT_EQ(name_of(1), "A               ");
    EXPECT_EQ(name_of(5), "BEE             ");
    EXPECT_EQ(name_of(2), "WALLA           ");
    EXPECT_EQ(name_of(6), "0               ");
    EXPECT_TRUE(fs::is_empty(work_)) << "condition work file deleted";

    // "A", "0", "B" with only "B" listed (as 5): "0" moves to the end.
    NewDraft();
    Write(TablesFile({Layer("A", 1), Layer("0", 7), Layer("B", 3)}, "LAYER"));
    ASSERT_EQ(Convert(), 0);
    std::vector<std::pair<std::string, int16_t>> got;
    for (const auto& e : LAY_TABLE()) got.emplace_back(e.Gasou, e.layno);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int16_t>>{{"A", 1}, {"B", 5}, {"0", 2}}));
}

// Layers that lines name and the LAYER table (which lists only "A") lacks
// are made in the order of their first use, by the rules of listed layers:
// the number and name the conditions give ("b" as 5 "BEE"), else the
// smallest free number and the name cut and kept apart, with its pen when
// asked; in colour 7. A name in other case is the listed layer; a line
// without a layer name lies on the current layer. The log tells how many
// were made.
TEST_F(Reader, LayersOnlyEntitiesNameAreMadeOnFirstUse) {
    dxfin_joken_rec rec;
    rec.layer = {{"b", 5, "BEE"}};
    for (int i = 0; i < 256; ++i) rec.pen[i] = {static_cast<int16_t>(i + 1), static_cast<int16_t>(i + 1)};
    std::ofstream(cond_dir_ / "DXFIN.XXX", std::ios::binary) << DXFINJOKENBYTES(rec);
    const std::string wall = "C-建物-既設-外形線", text = "C-建物-既設-外形文字";
    std::vector<std::pair<int, std::string>> body{{0, "TABLE"}, {2, "LAYER"}};
    const auto a = Layer("A", 3);
    body.insert(body.end(), a.begin(), a.end());
    body.push_back({0, "ENDTAB"});
    auto pairs = Section("TABLES", body);
    std::vector<std::pair<int, std::string>> lines;
    const std::vector<std::string> names{wall, "A", "b", text, "a", "N", "N", "0", ""};
    for (size_t i = 0; i < names.size(); ++i) {
        lines.push_back({0, "LINE"});
        if (!names[i].empty()) lines.push_back({8, names[i]});
        const std::string y = std::to_string(i);
        lines.insert(lines.end(), {{10, "0"}, {20, y}, {11, "5"}, {21, y}});
    }
    const auto e = Section("ENTITIES", lines);
    pairs.insert(pairs.end(), e.begin(), e.end());
    pairs.push_back({0, "EOF"});
    int32_t cur = 0;
    XCAD_GETCURLAYER(cb_, cur);
    struct Case {
        bool pens;
        std::vector<std::string> layer_names;  // of each line's layer
    };
    const Case cases[] = {
        {false, {"C-建物-既設-外形", "A", "BEE", "C-建物-既設-外_2", "A", "N", "N", "0"}},
        {true, {"C-建物-既設-外,7", "A,3", "BEE,7", "C-建物-既設-_2,7", "A,3", "N,7", "N,7", "0,7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pens ? "with pens" : "without pens");
        NewDraft();
        Write(Text(Groups(pairs)));
        ASSERT_EQ(Convert(false, 0, false, 1.0, c.pens), 0) << Log();
        const auto layers = Layers(cb_);
        auto name_of = [&](int16_t no) {
            for (const auto& l : layers)
                if (l.no == no) return l.name.substr(0, l.name.find_last_not_of(' ') + 1);
            return std::string("?");
        };
        ASSERT_EQ(Records(), static_cast<int32_t>(names.size()));
        std::vector<int16_t> numbers, pens;
        std::vector<std::string> got;
        for (int32_t i = 1; i <= Records(); ++i) {
            DB_SEEK(cb_, i);
            shape_rec r{};
            ASSERT_EQ(DB_READ_EX(cb_, r), 0);
            numbers.push_back(r.head.layno);
            pens.push_back(r.head.penno);
            if (i < Records()) got.push_back(name_of(r.head.layno));
        }
        EXPECT_EQ(numbers, (std::vector<int16_t>{2, 1, 5, 3, 1, 4, 4, 6, static_cast<int16_t>(cur)}));
        EXPECT_EQ(got, c.layer_names);
        EXPECT_EQ(pens, (std::vector<int16_t>{7, 3, 7, 7, 3, 7, 7, 7, 256}));
        const std::string log = Log();
        EXPECT_NE(
            log.find("DXF: note: 5 layers not in the LAYER table were made from the entities' names\r\n"),
            std::string::npos)
            << log;
        EXPECT_NE(log.find("DXF: 2 x layer names are cut to the draft's 16 bytes, kept apart\r\n"),
                  std::string::npos)
            << log;
    }
}

// HOJOSO is the name the DXF writer gives the draft's layer 0, so a file's
// layer of that name, listed or named by its entities only, is read into
// layer 0 unless the input conditions number it. The new draft's frame lies
// there too: the first closed polyline on HOJOSO (on whatever layer the
// conditions give it) or on layer 0 with the frame's corners (from any
// corner, either way round), solid in pen 1, is that frame, not a second
// one, and a note tells it; a second such polyline, one on another layer and
// one of other corners are polylines of their own. So a round trip under
// conditions that give HOJOSO a layer adds no frame either, and a user's
// rectangle on a layer of its own stays, whatever layer the conditions give
// it (HOJOSO's, or layer 0).
TEST_F(Reader, TheDraftsAuxiliaryLayerAndItsFrameComeBackOnce) {
    auto poly = [](const std::string& layer, const std::vector<std::pair<double, double>>& corners) {
        std::vector<std::pair<int, std::string>> p{
            {0, "LWPOLYLINE"}, {8, layer}, {62, "1"}, {90, std::to_string(corners.size())}, {70, "1"}};
        for (const auto& [x, y] : corners)
            p.insert(p.end(), {{10, std::to_string(x)}, {20, std::to_string(y)}});
        return p;
    };
    const std::vector<std::pair<double, double>> frame{{0, 100}, {0, 0}, {400, 0}, {400, 100}},
        turned{{400, 0}, {0, 0}, {0, 100}, {400, 100}}, other{{0, 100}, {0, 0}, {300, 0}, {300, 100}};
    const std::string note =
        "DXF: note: a polyline equal to the new draft's frame was taken as that frame\r\n";
    struct Case {
        const char* name;
        bool listed;
        std::vector<jkn_layer> conditions;  // none: the defaults
        std::vector<int16_t> layers;        // of the records after the reader's frame
    };
    const Case cases[] = {
        {"listed", true, {}, {2, 0, 1, 0, 0}},
        {"named by the entities only", false, {}, {2, 0, 1, 0, 0}},
        {"numbered by the conditions",
         true,
         {{"0", 1, ""}, {"HOJOSO", 5, "AUX"}, {"WAKU", 5, "AUX"}},
         {5, 5, 1, 5, 5}},
        {"a user's layer put on layer 0", true, {{"0", 1, ""}, {"WAKU", 0, ""}}, {0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDraft();
        fs::remove(cond_dir_ / "DXFIN.XXX");
        if (!c.conditions.empty()) {
            dxfin_joken_rec rec;
            rec.layer = c.conditions;
            for (int i = 0; i < 256; ++i)
                rec.pen[i] = {static_cast<int16_t>(i + 1), static_cast<int16_t>(i + 1)};
            std::ofstream(cond_dir_ / "DXFIN.XXX", std::ios::binary) << DXFINJOKENBYTES(rec);
        }
        auto pairs = Section("HEADER", Extents(0, 0, 400, 100));
        if (c.listed) {
            std::vector<std::pair<int, std::string>> table{{0, "TABLE"}, {2, "LAYER"}};
            for (const auto& l : {Layer("0", 7), Layer("HOJOSO", 1)})
                table.insert(table.end(), l.begin(), l.end());
            table.push_back({0, "ENDTAB"});
            const auto t = Section("TABLES", table);
            pairs.insert(pairs.end(), t.begin(), t.end());
        }
        std::vector<std::pair<int, std::string>> entities;
        for (const auto& e : {poly("WAKU", frame),
                              poly("HOJOSO", turned),
                              {{0, "LINE"}, {8, "HOJOSO"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "2"}},
                              poly("0", frame),
                              poly("HOJOSO", frame),
                              poly("HOJOSO", other)})
            entities.insert(entities.end(), e.begin(), e.end());
        const auto e = Section("ENTITIES", entities);
        pairs.insert(pairs.end(), e.begin(), e.end());
        pairs.push_back({0, "EOF"});
        Write(Text(Groups(pairs)));
        ASSERT_EQ(Convert(true, 0, false), 0) << Log();
        std::vector<int16_t> layers;
        for (int32_t i = 2; i <= Records(); ++i) {
            DB_SEEK(cb_, i);
            shape_rec r{};
            ASSERT_EQ(DB_READ_EX(cb_, r), 0);
            layers.push_back(r.head.layno);
        }
        EXPECT_EQ(layers, c.layers);
        const std::string log = Log();
        const size_t at = log.find(note);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(note, at + 1), std::string::npos) << log;
    }
}

// The input conditions steer the layers of a file, listed in its LAYER table
// or named only by its entities alike: a name they number takes its number
// and draft name (layer "0" its layer 1, however late it comes); the numbers
// they hold are taken by no other layer. Their file keeps 32 bytes of a
// name, so two names alike in those bytes meet one entry and share its
// layer, which is told; without an entry they are two layers. A whole name
// that meets a draft name the conditions give takes a tail, told, as a cut
// name does. Only new draft layers are counted as made.
TEST_F(Reader, TheConditionsNumberLayersByTheFirst32BytesOfTheirNames) {
    const std::string head32 = "GEN-PLAN-2024-03-BOUNDARY-SURVEY";  // 32 bytes
    ASSERT_EQ(head32.size(), 32u);
    dxfin_joken_rec rec;
    rec.layer = {{"0", 1, ""}, {"road", 7, "道路"}, {head32, 8, "SURVEY"}, {"KEEP", 9, "K-NAME"}};
    for (int i = 0; i < 256; ++i) rec.pen[i] = {static_cast<int16_t>(i + 1), static_cast<int16_t>(i + 1)};
    std::ofstream(cond_dir_ / "DXFIN.XXX", std::ios::binary) << DXFINJOKENBYTES(rec);
    struct Line {
        std::string layer;  // the DXF layer the LINE names
        int16_t layno;      // the draft layer it lies on
        const char* name;   // that layer's draft name
    };
    const std::vector<Line> lines{
        {"A", 2, "A"},
        {"B", 3, "B"},
        {head32 + "-EXISTING", 8, "SURVEY"},
        {head32 + "-PLANNED", 8, "SURVEY"},
        {"KEEP", 9, "K-NAME"},
        {"K-NAME", 4, "K-NAME_2"},
        {"道路", 5, "道路_2"},
        {"ROAD", 7, "道路"},
        {"GEN-PLAN-2024-03-BOUNDARY-SURVEX-1", 6, "GEN-PLAN-2024-03"},
        {"GEN-PLAN-2024-03-BOUNDARY-SURVEX-2", 10, "GEN-PLAN-2024-_2"},
        {"0", 1, ""},
    };
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "listed" : "named by the entities only");
        NewDraft();
        std::vector<std::pair<int, std::string>> table{{0, "TABLE"}, {2, "LAYER"}}, entities;
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto layer = Layer(lines[i].layer, 7);
            table.insert(table.end(), layer.begin(), layer.end());
            const std::string y = std::to_string(i);
            entities.insert(entities.end(),
                            {{0, "LINE"}, {8, lines[i].layer}, {10, "0"}, {20, y}, {11, "5"}, {21, y}});
        }
        table.push_back({0, "ENDTAB"});
        std::vector<std::pair<int, std::string>> pairs;
        if (listed) pairs = Section("TABLES", table);
        const auto e = Section("ENTITIES", entities);
        pairs.insert(pairs.end(), e.begin(), e.end());
        auto g = Groups(pairs);
        g.push_back("  0");
        g.push_back("EOF");
        Write(Text(g));
        ASSERT_EQ(Convert(), 0) << Log();
        const auto layers = Layers(cb_);
        auto name_of = [&](int16_t no) {
            for (const auto& l : layers)
                if (l.no == no) return l.name.substr(0, l.name.find_last_not_of(' ') + 1);
            return std::string("?");
        };
        ASSERT_EQ(Records(), static_cast<int32_t>(lines.size()));
        for (int32_t i = 1; i <= Records(); ++i) {
            DB_SEEK(cb_, i);
            shape_rec r{};
            ASSERT_EQ(DB_READ_EX(cb_, r), 0);
            const Line& want = lines[static_cast<size_t>(i - 1)];
            EXPECT_EQ(r.head.layno, want.layno) << want.layer;
            EXPECT_EQ(name_of(r.head.layno), want.name) << want.layer;
        }
        const std::string log = Log();
        const std::string made =
            "DXF: note: 10 layers not in the LAYER table were made from the entities' names\r\n";
        EXPECT_EQ(log.find(made) != std::string::npos, !listed) << log;
        for (const char* line : {"DXF: 1 x layer names alike in their first 32 bytes share one layer\r\n",
                                 "DXF: 2 x layer names that meet a name the conditions give take a tail\r\n",
                                 "DXF: 2 x layer names are cut to the draft's 16 bytes, kept apart\r\n"})
            EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }
}

// With the pen in the draft layer's name: a listed layer whose cut name a
// layer made later keeps whole is defined again under its tail, and the
// name it had is free again, so both keep the most of their names.
TEST_F(Reader, ARenamedTableLayerKeepsItsPenSuffix) {
    std::vector<std::pair<int, std::string>> body{{0, "TABLE"}, {2, "LAYER"}};
    for (const auto& e : {Layer("0", 7), Layer("C-TOPO-BLDG-EXST-OUTL", 5)})
        body.insert(body.end(), e.begin(), e.end());
    body.push_back({0, "ENDTAB"});
    auto pairs = Section("TABLES", body);
    const auto e = Section("ENTITIES", {{0, "LINE"},
                                        {8, "C-TOPO-BLDG-EXST-OUTL"},
                                        {10, "0"},
                                        {20, "0"},
                                        {11, "5"},
                                        {21, "0"},
                                        {0, "LINE"},
                                        {8, "C-TOPO-BLDG-EXST"},
                                        {10, "0"},
                                        {20, "1"},
                                        {11, "5"},
                                        {21, "1"}});
    pairs.insert(pairs.end(), e.begin(), e.end());
    pairs.push_back({0, "EOF"});
    for (const bool pens : {false, true}) {
        SCOPED_TRACE(pens ? "with pens" : "without pens");
        NewDraft();
        Write(Text(Groups(pairs)));
        ASSERT_EQ(Convert(false, 0, false, 1.0, pens), 0) << Log();
        std::vector<std::string> names;
        for (const auto& l : Layers(cb_)) names.push_back(l.name.substr(0, l.name.find_last_not_of(' ') + 1));
        const std::vector<std::string> want =
            pens ? std::vector<std::string>{",7", "C-TOPO-BLDG-EX,5", "C-TOPO-BLDG-EX,7"}
                 : std::vector<std::string>{"", "C-TOPO-BLDG-EX_2", "C-TOPO-BLDG-EXST"};
        EXPECT_EQ(names, want);
    }
}

TEST_F(Reader, PenSuffixCutsOnACharacterBoundary) {
    // 16 bytes "ABCDEFGHIJKLMNOP" and "ああああああああ" (16 bytes), both with pen 12.
    std::string aaaa;
    for (int i = 0; i < 8; ++i) aaaa += "\x82\xa0";
    // A layer that is off (colour -5) has the pen of its colour.
    Write(TablesFile({Layer("ABCDEFGHIJKLMNOP", 12), Layer(aaaa, 12), Layer("OFF", -5), Layer("0", 7)},
                     "LAYER"));
    ASSERT_EQ(Convert(false, 0, false, 1.0, true), 0);
    const auto layers = Layers(cb_);
    std::vector<std::string> names;
    for (const auto& l : layers) names.push_back(l.name);
    ASSERT_EQ(names.size(), 4u);
    // The default conditions give "0" layer 1 with an empty name.
    EXPECT_EQ(names[0], ",7              ");
    EXPECT_EQ(names[1], "ABCDEFGHIJKLM,12");
    // 13 bytes would end inside a character: 12 are kept.
    EXPECT_EQ(names[2], aaaa.substr(0, 12) + ",12 ");
    EXPECT_EQ(names[3], "OFF,5           ");
}

TEST_F(Reader, LineTypesBecomeLineKinds) {
    auto lt = [](const std::string& name, const std::vector<std::string>& dashes) {
        std::vector<std::pair<int, std::string>> e{
            {0, "LTYPE"}, {5, "1F"}, {49, "9"}, {2, name}, {70, "0"}, {73, std::to_string(dashes.size())}};
        for (const auto& d : dashes) e.push_back({49, d});
        return e;
    };
    Write(TablesFile({lt("DOTS", {"0.3", "-0.2"}), lt("DASH", {"5", "-1.25"}), lt("THREE", {"4", "-1", "2"}),
                      lt("TWELVE", std::vector<std::string>(12, "1")), lt("DASH", {"9", "-9"}),
                      lt("CHAIN", {"10", "-2", "0", "-2"}), lt("TINY", {"0.01", "-0.01", "0", "-0.01"})},
                     "LTYPE"));
    ASSERT_EQ(Convert(), 0);
    auto find = [](const std::string& n) -> const lno_dat* {
        for (const auto& e : LNO_TABLE())
            if (e.lnam == n) return &e;
        return nullptr;
    };
    const lno_dat* e = find("DOTS");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lno, 1);
    EXPECT_EQ(e->segcnt, 0);
    e = find("DASH");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lno, 2);
    ASSERT_EQ(e->segcnt, 2);
    EXPECT_DOUBLE_EQ(e->segs[0], 5);
    EXPECT_DOUBLE_EQ(e->segs[1], 1.25);
    e = find("THREE");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lno, 2);
    EXPECT_DOUBLE_EQ(e->segs[0], 4);
    e = find("TWELVE");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lno, 0);
    EXPECT_EQ(e->segcnt, 0);
    e = find("CHAIN");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lno, 3);
    ASSERT_EQ(e->segcnt, 4);
    // The dot of length 0 becomes 0.2; every element stays within 0.1..100.
    const double chain[4] = {10, 2, 0.2, 2};
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(e->segs[i], chain[i]) << i;
    int count = 0;
    for (const auto& x : LNO_TABLE()) count += x.lnam == "DASH";
    EXPECT_EQ(count, 1) << "the second DASH is ignored";
    // The conditions' five line kinds come first.
    ASSERT_GE(LNO_TABLE().size(), 5u);
    EXPECT_EQ(LNO_TABLE()[0].lnam, "CONTINUOUS");
    ASSERT_NE(find("TINY"), nullptr);
    EXPECT_EQ(find("TINY")->lno, 3);
}

TEST_F(Reader, StylesAreKeptUpperCasedWithVerticalFlags) {
    Write(TablesFile({{{0, "STYLE"}, {2, "Mincho"}, {70, "4"}, {3, "@msmincho.ttf"}},
                      {{0, "STYLE"}, {2, "standard"}, {70, "0"}, {3, "txt"}}},
                     "STYLE"));
    ASSERT_EQ(Convert(), 0);
    const auto& f = FON_TABLE();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].fonnam, "STANDARD");
    EXPECT_FALSE(f[0].tate);
    EXPECT_EQ(f[1].fonnam, "MINCHO");
    EXPECT_TRUE(f[1].tate);
    EXPECT_TRUE(f[1].isTateFnt);
    EXPECT_EQ(f[1].font, CUR_FONT_GET());
}

TEST_F(Reader, AFileWithoutTablesRunsOnFreshTables) {
    Write(TablesFile({Layer("A", 1), Layer("B", 2)}, "LAYER"));
    ASSERT_EQ(Convert(), 0);
    ASSERT_EQ(LAY_TABLE().size(), 2u);
    NewDraft();
    Write(Text(Groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}})));
    ASSERT_EQ(Convert(), 0);
    EXPECT_TRUE(LAY_TABLE().empty());
    EXPECT_EQ(GETENTITIEDXFINJOKEN(_DIMEN), 1) << "the default options";
    EXPECT_EQ(PEN_TABLE(7, false), 7);
}

// Entities name the same layer, colour and line type over and over, and what
// they were found to be is kept from one to the next: never beyond the pens
// and tables it was found with. Two conversions in a row with other pens and
// another line type of the same name give each its own.
TEST_F(Reader, KeptLayerPenAndLineTypeFollowEachConversionsConditionsAndTables) {
    std::vector<int> segcnts;
    for (const int16_t base : {100, 300}) {
        SCOPED_TRACE(base);
        dxfin_joken_rec rec;
        for (int i = 0; i < 256; ++i)
            rec.pen[i] = {static_cast<int16_t>(base + i + 1), static_cast<int16_t>(base + 500 + i + 1)};
        std::ofstream(cond_dir_ / "DXFIN.XXX", std::ios::binary) << DXFINJOKENBYTES(rec);
        const std::string dashes = base == 100 ? "2" : "4";
        std::vector<std::pair<int, std::string>> tables{
            {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DASH"}, {73, dashes}};
        for (int i = 0; i < (base == 100 ? 2 : 4); ++i) tables.push_back({49, i % 2 ? "-1.25" : "5"});
        tables.insert(tables.end(), {{0, "ENDTAB"}});
        std::vector<std::pair<int, std::string>> entities;
        for (int i = 0; i < 3; ++i)
            entities.insert(entities.end(), {{0, "ARC"}, {8, "0"}, {6, "DASH"}, {62, "5"}, {10, "1"}, {20, "1"},
                                             {40, "1"}, {50, "0"}, {51, "90"}});
        auto pairs = Section("TABLES", tables);
        const auto e = Section("ENTITIES", entities);
        pairs.insert(pairs.end(), e.begin(), e.end());
        pairs.push_back({0, "EOF"});
        NewDraft();
        Write(Text(Groups(pairs)));
        ASSERT_EQ(Convert(), 0);
        const auto dash = std::find_if(LNO_TABLE().begin(), LNO_TABLE().end(),
                                       [](const lno_dat& l) { return l.lnam == "DASH"; });
        ASSERT_NE(dash, LNO_TABLE().end());
        segcnts.push_back(dash->segcnt);
        ASSERT_EQ(Records(), 3);
        for (int32_t i = 1; i <= 3; ++i) {
            DB_SEEK(cb_, i);
            shape_rec r{};
            ASSERT_EQ(DB_READ_EX(cb_, r), 0);
            ASSERT_EQ(r.head.pkd, PKD_Arch);
            EXPECT_EQ(r.head.penno, base + 5) << i;
            EXPECT_EQ(r.arc.lt.lno, dash->lno) << i;
            EXPECT_EQ(r.arc.lt.segcnt, dash->segcnt) << i;
        }
    }
    EXPECT_NE(segcnts[0], segcnts[1]) << "the two line types differ";
}

TEST_F(Reader, EntitiesFindTheirLayerPenLineTypeAndFont) {
    dxfin_joken_rec rec;
    for (int i = 0; i < 256; ++i)
        rec.pen[i] = {static_cast<int16_t>(100 + i + 1), static_cast<int16_t>(500 + i + 1)};
    rec.layer = {{"0", 1, ""}};
    rec.font = {{"STANDARD", "TXT", "", 1.0, 1.0, 7}};
    std::ofstream(cond_dir_ / "DXFIN.XXX", std::ios::binary) << DXFINJOKENBYTES(rec);
    auto lt = [](const std::string& name, const std::vector<std::string>& dashes) {
        std::vector<std::pair<int, std::string>> e{
            {0, "LTYPE"}, {2, name}, {73, std::to_string(dashes.size())}};
        for (const auto& d : dashes) e.push_back({49, d});
        return e;
    };
    std::vector<std::pair<int, std::string>> body{{0, "TABLE"}, {2, "LTYPE"}};
    for (const auto& e : {lt("DASH", {"5", "-1.25"})}) body.insert(body.end(), e.begin(), e.end());
    body.insert(body.end(), {{0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}});
    for (const auto& e : {Layer("DARK", -7, 0, "DASH"), Layer("RED", 1)})
        body.insert(body.end(), e.begin(), e.end());
    body.insert(
        body.end(),
        {{0, "ENDTAB"}, {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "Gothic"}, {70, "0"}, {0, "ENDTAB"}});
    auto g = Groups(Section("TABLES", body));
    g.push_back("  0");
    g.push_back("EOF");
    Write(Text(g));
    ASSERT_EQ(Convert(), 0);
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> entity;
        bool byblock, paint;
        int16_t lay, pen;
    };
    int32_t cur = 0;
    XCAD_GETCURLAYER(cb_, cur);
    // A layer that is off keeps its colour; BYLAYER, written or not, is the
    // layer's colour; a layer the table lacks is made (number 4, colour 7);
    // only an entity without a layer name falls to the current layer. The
    // conditions hold layer 1 for "0", which the table does not list: the
    // table's layers take 2 and 3.
    const Case cases[] = {
        {"colour 0 on a layer of -7", {{8, "DARK"}}, false, false, 2, 100 + 7},
        {"colour 256", {{8, "RED"}, {62, "256"}}, false, false, 3, 100 + 1},
        {"paint pen", {{8, "RED"}, {62, "5"}}, false, true, 3, 500 + 5},
        {"layer colour", {{8, "RED"}}, false, false, 3, 100 + 1},
        {"the layer in other case", {{8, "red"}}, false, false, 3, 100 + 1},
        {"unknown layer", {{8, "NONE"}, {62, "3"}}, false, false, 4, 100 + 3},
        {"unknown layer again, by layer", {{8, "NONE"}}, false, false, 4, 100 + 7},
        {"no layer name", {{62, "3"}}, false, false, static_cast<int16_t>(cur), 100 + 3},
        {"by block", {{8, "0"}}, true, false, 3, 100 + 4},
        {"by block on a layer the table lacks", {{8, "0"}}, true, false, 5, 100 + 7},
    };
    for (const auto& c : cases) {
        PARAM_BUFF_INIT();
        if (c.byblock) {
            const bool listed = c.lay == 3;
            for (const auto& [code, v] : std::vector<std::pair<int, std::string>>{
                     {8, listed ? "RED" : "INSERTS"}, {62, listed ? "4" : "0"}})
                PARAM_BUFF_PUT(static_cast<int16_t>(code), v);
            INS_DIM_LAYINF_SET();
            PARAM_BUFF_INIT();
        }
        for (const auto& [code, v] : c.entity) PARAM_BUFF_PUT(static_cast<int16_t>(code), v);
        int16_t lay = -9, pen = -9;
        LAYPEN_GET(c.paint, lay, pen);
        EXPECT_EQ(lay, c.lay) << c.name;
        EXPECT_EQ(pen, c.pen) << c.name;
        INS_DIM_LAYINF_CLEAR();
    }
    // The layers made: each once, in colour 7 with a solid line, shown, and
    // told apart from the table's.
    std::vector<std::tuple<std::string, int16_t, int16_t, std::string, bool>> made;
    for (const auto& e : LAY_TABLE())
        if (e.made) made.emplace_back(e.Gasou, e.layno, e.Pen, e.lnam, e.disp == 1);
    EXPECT_EQ(made, (std::vector<std::tuple<std::string, int16_t, int16_t, std::string, bool>>{
                        {"NONE", 4, 7, "CONTINUOUS", true}, {"INSERTS", 5, 7, "CONTINUOUS", true}}));
    // A layer listed after an entity made it stays the one made.
    PARAM_BUFF_INIT();
    PARAM_BUFF_PUT(2, "NONE");
    PARAM_BUFF_PUT(62, "1");
    const size_t layers = LAY_TABLE().size();
    TABLE_BUFF_PUT(cb_, false, layer_TABLE);
    EXPECT_EQ(LAY_TABLE().size(), layers);
    // The line type: the entity's own, else its layer's; an unknown one is solid.
    ltype t{};
    PARAM_BUFF_INIT();
    LKIND_GET(PKD_Line, 2, t);
    EXPECT_EQ(t.lno, 2);
    ASSERT_EQ(t.segcnt, 2);
    EXPECT_FLOAT_EQ(t.segs[1], 1.25f);
    PARAM_BUFF_PUT(6, "NOSUCH");
    LKIND_GET(PKD_Line, 2, t);
    EXPECT_EQ(t.lno, 0);
    // Fonts: an empty name is STANDARD; an unknown style takes the current font.
    int16_t font = 0;
    double h = 0, a = 0;
    bool tate = true, tfnt = true;
    FONT_GET("", font, h, a, tate, tfnt);
    EXPECT_EQ(font, 7);
    FONT_GET("gothic", font, h, a, tate, tfnt);
    EXPECT_EQ(font, CUR_FONT_GET());
    FONT_GET("NONE", font, h, a, tate, tfnt);
    EXPECT_EQ(font, CUR_FONT_GET());
    EXPECT_FALSE(tate);
}

}  // namespace
