// The DXF file assembly's own pieces: line-type names and LTYPE records,
// definitions copied from the user's line-type file, block names with a
// definition for each, handles, and the 80-byte cut of the line writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drivecheck/drivecheck.h"
#include "dxfoprm.h"
#include "dxfout.h"
#include "filesvc/filesvc.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a temporary host root whose drive C holds the draft C:\IN\A.DRF, plus the
// condition folder in folder8_ and an output file in the temp folder. TearDown finishes the
// writer's buffers, closes the draft, and deletes the output and the work folder.
class Assembly : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_.DriveC() / "IN");
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\IN\\A.DRF", 32000), 0);
        DRIVETESTDIRECTORY(8, folder8_);
        std::string dir;
        TEMPDIRECTORYGET(dir);
        out_ = dir + "OUT.TXT";
    }
    void TearDown() override {
        DXF_BUFF_FINISH();
        DB_CLOSE(cb_);
        FILEDEL(out_);
        DELWORKDIRECTORY();
    }
    // Writes a condition record with its version replaced: a copy of rec, or a default record when
    // rec is null. It then resets the writer's buffers and has DXFOUTJOKENSET read that file for
    // this draft, so the file must be written first.
    void Load(int16_t version, const dxfout_joken_rec* rec = nullptr) {
        dxfout_joken_rec r;
        if (rec != nullptr) r = *rec;
        r.Base.Version = version;
        // A failed ASSERT here only returns from Load; the calling test is reported as failed but
        // carries on.
        ASSERT_TRUE(win::WriteFileAtomic(folder8_ + "DXFOUT.XXX", DXFOUTJOKENBYTES(r)));
        DXF_BUFF_INIT();
        DXFOUTJOKENSET(cb_);
    }
    // Runs `write` on a fresh output file and returns its groups as
    // "code|value" with the code's blanks removed.
    template <typename Fn>
    std::vector<std::string> Written(Fn&& write) {
        int16_t rtn = 0;
        DXF_FILE_WRITE_START(out_, 2, rtn);
        EXPECT_EQ(rtn, 0);
        write(rtn);
        DXF_FILE_WRITE_END(rtn);
        EXPECT_EQ(rtn, 0);
        std::string text;
        win::ReadWholeFile(out_, text);
        std::vector<std::string> lines, groups;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        // Lines pair up as a code then a value, and an odd last line is dropped by i + 1 < size;
        // for example "  0", "TABLE" becomes "0|TABLE".
        for (size_t i = 0; i + 1 < lines.size(); i += 2) {
            std::string code = lines[i];
            // Only the code loses its leading blanks, and a code of blanks alone becomes empty.
            // Values keep their padding, which is why expectations read "70|    64".
            code.erase(0, code.find_first_not_of(' '));
            groups.push_back(code + "|" + lines[i + 1]);
        }
        return groups;
    }
    // The groups of the record whose group 2 is `name` (from its "0" group).
    static std::vector<std::string> Record(const std::vector<std::string>& g, const std::string& name) {
        // Takes the first group equal to "2|name", walks back to the nearest "0|" group and
        // forward to the next one, and returns that span without its "5|" groups. No match returns
        // empty, which the tests use to show that a record is absent.
        for (size_t i = 0; i < g.size(); ++i) {
            if (g[i] != "2|" + name) continue;
            size_t start = i;
            while (start > 0 && g[start].rfind("0|", 0) != 0) --start;
            size_t end = i + 1;
            while (end < g.size() && g[end].rfind("0|", 0) != 0) ++end;
            std::vector<std::string> rec;
            for (size_t k = start; k < end; ++k)
                if (g[k].rfind("5|", 0) != 0) rec.push_back(g[k]);  // handles vary
            return rec;
        }
        return {};
    }

    karvo_testing::TempHostRoot root_;
    DBCB cb_{};
    std::string folder8_, out_;
};

// Equal patterns share a name: 3.0 and 3.000004 both give HASEN1, while 3.1 is a new pattern and
// gets HASEN2. Dotted lines of 9/9 and 1/2 both give TENSEN1, and solid lines and kind 9 give
// CONTINUOUS. The table lists CONTINUOUS first because Load has already registered it.
TEST_F(Assembly, LineTypeNamesSharePatternsWithinTolerance) {
    Load(14);
    struct Case {
        int16_t lno;
        uint8_t segcnt;
        float s1, s2;
        const char* name;
    };
    const Case cases[] = {
        {HASEN, 2, 3.0f, 1.5f, "HASEN1"},   {HASEN, 2, 3.000004f, 1.5f, "HASEN1"},
        {HASEN, 2, 3.1f, 1.5f, "HASEN2"},   {TENSEN, 2, 9.0f, 9.0f, "TENSEN1"},
        {TENSEN, 4, 1.0f, 2.0f, "TENSEN1"}, {JISSEN, 0, 0, 0, "CONTINUOUS"},
        {TEN1SEN, 4, 5, 1, "TEN1SEN1"},     {9, 0, 0, 0, "CONTINUOUS"},
    };
    for (const auto& c : cases) {
        const float segs[10] = {c.s1, c.s2, c.s1, c.s2};
        std::string name;
        LTYPE_BUFF_PUT(c.lno, c.segcnt, segs, name);
        EXPECT_EQ(name, c.name) << c.lno << " " << c.s1;
    }
    // Each name is defined once.
    std::vector<std::string> names;
    for (const auto& e : LTYPE_TABLE()) names.push_back(e.ltype_name);
    EXPECT_EQ(names, (std::vector<std::string>{"CONTINUOUS", "HASEN1", "HASEN2", "TENSEN1", "TEN1SEN1"}));
}

// Version 14 adds two 100 subclass groups to each record, a 74 group of 0 after each 49, and
// BYBLOCK and BYLAYER records. The 40 total is the sum of the segments, 3.0 + 1.5 = 4.5, and each
// gap is written as a negative 49.
TEST_F(Assembly, LtypeRecordsByVersion) {
    for (int16_t version : {12, 14}) {
        SCOPED_TRACE(version);
        Load(version);
        const float dash[10] = {3.0f, 1.5f};
        std::string name;
        LTYPE_BUFF_PUT(HASEN, 2, dash, name);
        LTYPE_BUFF_PUT(TENSEN, 2, dash, name);
        const auto g = Written([](int16_t& rtn) { LTYPE_ADD_PUT(rtn); });
        ASSERT_GE(g.size(), 4u);
        EXPECT_EQ(g[0], "0|TABLE");
        EXPECT_EQ(g[1], "2|LTYPE");
        EXPECT_EQ(g.back(), "0|ENDTAB");
        const std::string e74 = version == 12 ? "" : "74|     0";
        auto with74 = [&](std::vector<std::string> v) {
            std::vector<std::string> out;
            for (auto& s : v) {
                out.push_back(s);
                if (s.rfind("49|", 0) == 0 && !e74.empty()) out.push_back(e74);
            }
            return out;
        };
        std::vector<std::string> head = {"0|LTYPE"};
        if (version == 14)
            head.insert(head.end(), {"100|AcDbSymbolTableRecord", "100|AcDbLinetypeTableRecord"});
        auto expect = [&](std::vector<std::string> body) {
            std::vector<std::string> v = head;
            v.insert(v.end(), body.begin(), body.end());
            return with74(v);
        };
        EXPECT_EQ(Record(g, "HASEN1"), expect({"2|HASEN1", "3|破線", "70|    64", "72|    65", "73|     2",
                                               "40|4.500000", "49|3.000000", "49|-1.500000"}));
        // A dotted pattern is always 0.5 / -0.5.
        EXPECT_EQ(Record(g, "TENSEN1"), expect({"2|TENSEN1", "3|点線", "70|    64", "72|    65", "73|     2",
                                                "40|1.000000", "49|0.500000", "49|-0.500000"}));
        EXPECT_EQ(Record(g, "BYBLOCK").empty(), version == 12);
        EXPECT_EQ(Record(g, "BYLAYER").empty(), version == 12);
        // The table's count is 3 in both versions, so version 14's BYBLOCK and BYLAYER are not
        // counted; in version 14 the count sits two groups later.
        EXPECT_EQ(g[version == 12 ? 2 : 4], "70|     3") << "no conditions' line kinds + three registered";
        // This, together with Load's DXF_BUFF_INIT, lets the next pass register HASEN1 again from
        // an empty table.
        DXF_BUFF_FINISH();
    }
}

// Line-type lengths go through the writer's one real formatter: a non-finite
// length is written as 0 and counted, a huge one in full (not clamped).
TEST_F(Assembly, LtypeLengthsUseTheWritersRealFormat) {
    // The infinite segment makes both the 40 total and the first 49 non-finite, so both are
    // written as 0 and the counter rises by 2. 1e19f is printed as the float's exact value, and
    // the 1.0 gap is below the precision at that size, so the total prints the same digits.
    Load(14);
    const float infinite[10] = {std::numeric_limits<float>::infinity(), 1.5f};
    const float huge[10] = {1e19f, 1.0f};
    std::string a, b;
    LTYPE_BUFF_PUT(HASEN, 2, infinite, a);
    LTYPE_BUFF_PUT(HASEN, 2, huge, b);
    const int32_t before = NONFINITE_COUNT();
    const auto g = Written([](int16_t& rtn) { LTYPE_ADD_PUT(rtn); });
    EXPECT_EQ(NONFINITE_COUNT() - before, 2);
    const auto values = [&](const std::string& name) {
        std::vector<std::string> v;
        for (const auto& s : Record(g, name))
            if (s.rfind("40|", 0) == 0 || s.rfind("49|", 0) == 0) v.push_back(s);
        return v;
    };
    EXPECT_EQ(values(a), (std::vector<std::string>{"40|0.000000", "49|0.000000", "49|-1.500000"}));
    EXPECT_EQ(values(b), (std::vector<std::string>{"40|9999999980506447872.000000", "49|9999999980506447872.000000",
                                                   "49|-1.000000"}));
}

// A record is copied when its 2 group matches a condition's name regardless of case ("hidden"
// against "HIDDEN" and "Hidden"), and it is written once as HIDDEN. Version 12 drops the file's
// 100, 74 and 340 groups. Version 14 writes its own 100 groups, puts a 74 after each 49 without
// doubling the file's, and keeps 340. Values are copied as text, e.g. 0.375.
TEST_F(Assembly, UserLineTypeDefinitionsAreCopiedPerVersion) {
    ASSERT_TRUE(win::WriteFileAtomic(
        folder8_ + "DXFLTYPE.TXT",
        "  0\r\nLTYPE\r\n  5\r\n1F\r\n  2\r\nhidden\r\n100\r\nAcDbLinetypeTableRecord\r\n"
        " 70\r\n     0\r\n  3\r\n__ __\r\n 72\r\n    65\r\n 73\r\n     2\r\n"
        " 40\r\n0.375\r\n 49\r\n0.25\r\n 49\r\n-0.125\r\n 74\r\n     0\r\n"
        "340\r\n1A\r\n  0\r\nLTYPE\r\n  2\r\nOTHER\r\n"));
    dxfout_joken_rec r;
    r.Lknd = {{2, "HIDDEN"}, {3, "Hidden"}};
    struct Case {
        int16_t version;
        std::vector<std::string> record;
    };
    const Case cases[] = {
        {12,
         {"0|LTYPE", "2|HIDDEN", "70|     0", "3|__ __", "72|    65", "73|     2", "40|0.375", "49|0.25",
          "49|-0.125"}},
        {14,
         {"0|LTYPE", "100|AcDbSymbolTableRecord", "100|AcDbLinetypeTableRecord", "2|HIDDEN", "70|     0",
          "3|__ __", "72|    65", "73|     2", "40|0.375", "49|0.25", "74|     0", "49|-0.125", "74|     0",
          "340|1A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Load(c.version, &r);
        ASSERT_EQ(DXFOUTJOKENTABLES().Lknd.size(), 2u);
        const auto g = Written([](int16_t& rtn) { LTYPE_ADD_PUT(rtn); });
        EXPECT_EQ(Record(g, "HIDDEN"), c.record);
        int copies = 0;
        for (const auto& x : g) copies += x == "2|HIDDEN";
        EXPECT_EQ(copies, 1) << "a name named twice by the conditions is written once";
        EXPECT_TRUE(Record(g, "OTHER").empty());
        DXF_BUFF_FINISH();
    }
}

// A name is QOB-, the kind and the number. Registering PLOTMK 20 again returns the same name
// without adding an entry, so the table holds 3. BLOCK_ADD_PUT also writes *MODEL_SPACE and
// *PAPER_SPACE, each as one BLOCK/ENDBLK pair, which gives 5 of each.
TEST_F(Assembly, EveryRegisteredBlockNameGetsADefinition) {
    Load(14);
    struct Case {
        int8_t kind;
        int16_t no;
        const char* name;
    };
    const Case cases[] = {{PLOTMK_KIND, 20, "QOB-PLOTMK20"},
                          {SYMBOL_KIND, 7, "QOB-SYMBOL7"},
                          {PLOTMK_KIND, 3, "QOB-PLOTMK3"},
                          {PLOTMK_KIND, 20, "QOB-PLOTMK20"}};
    for (const auto& c : cases) {
        std::string name;
        BLOCK_BUFF_PUT(c.kind, c.no, name);
        EXPECT_EQ(name, c.name);
    }
    ASSERT_EQ(BLOCK_TABLE().size(), 3u);
    const auto g = Written([&](int16_t& rtn) { BLOCK_ADD_PUT(cb_, rtn); });
    for (const char* name : {"*MODEL_SPACE", "*PAPER_SPACE", "QOB-PLOTMK20", "QOB-SYMBOL7", "QOB-PLOTMK3"}) {
        const auto rec = Record(g, name);
        ASSERT_FALSE(rec.empty()) << name;
        EXPECT_EQ(rec.front(), "0|BLOCK") << name;
    }
    int blocks = 0, ends = 0;
    for (const auto& x : g) {
        blocks += x == "0|BLOCK";
        ends += x == "0|ENDBLK";
    }
    EXPECT_EQ(blocks, 5);
    EXPECT_EQ(ends, 5);
    // A full table names nothing new.
    for (int16_t n = 100; BLOCK_TABLE().size() < 512; ++n) {
        std::string name;
        BLOCK_BUFF_PUT(SYMBOL_KIND, n, name);
    }
    // The filling loop starts at 100 so that no number repeats SYMBOL 7. Once the table holds 512
    // entries, 9999 gets no entry, and setting "x" first proves the returned name is cleared.
    std::string full = "x";
    BLOCK_BUFF_PUT(SYMBOL_KIND, 9999, full);
    EXPECT_EQ(full, "");
}

// Handles are upper-case hexadecimal without leading zeros. 0 and -1 give empty text, and other
// negatives give their 32-bit two's complement, so -2 gives FFFFFFFE. Without a fixture the
// counter is read as it stands, and NEXTHANDLENOGET both advances it and returns the new value.
TEST(Handles, HexadecimalTextAndCounter) {
    struct Case {
        int32_t no;
        const char* text;
    };
    for (const Case c : {Case{0, ""}, Case{-1, ""}, Case{101, "65"}, Case{255, "FF"}, Case{4096, "1000"},
                         Case{1, "1"}, Case{15, "F"}, Case{16, "10"}, Case{0xABCDEF, "ABCDEF"},
                         Case{0x7FFFFFFF, "7FFFFFFF"}, Case{-2, "FFFFFFFE"}}) {
        std::string s = "x";
        HANDLENOTO16STR(c.no, s);
        EXPECT_EQ(s, c.text) << c.no;
    }
    const int32_t now = NOWHANDLENOGET();
    EXPECT_GE(now, 100);
    EXPECT_EQ(NEXTHANDLENOGET(), now + 1);
    EXPECT_EQ(NOWHANDLENOGET(), now + 1);
}

// Each case writes one line, which the file closes with CR LF. 100 b's are cut to 80. With 79 a's,
// the two-byte あ would end past byte 80, so it is dropped whole and 79 bytes are kept; with 78 a's
// it ends exactly at 80 and stays.
TEST_F(Assembly, WriteCallIsCutAt80BytesOnACharacterBoundary) {
    Load(12);
    struct Case {
        std::string text;
        size_t kept;
    };
    const Case cases[] = {
        {std::string(79, 'a') + "あ", 79}, {std::string(78, 'a') + "あ", 80}, {std::string(100, 'b'), 80}};
    for (const auto& c : cases) {
        int16_t rtn = 0;
        DXF_FILE_WRITE_START(out_, 2, rtn);
        DXF_FILE_WRITE(c.text, rtn);
        DXF_FILE_WRITE_END(rtn);
        std::string text;
        win::ReadWholeFile(out_, text);
        EXPECT_EQ(text, c.text.substr(0, c.kept) + "\r\n");
    }
}

}  // namespace
