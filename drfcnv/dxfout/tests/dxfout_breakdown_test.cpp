// The DXF writer on drafts whose placed parts explode to many records: large
// but legitimate nestings come out with every line (counted here and by
// python3-ezdxf when installed), and a part that cannot be
// exploded (a definition inserting itself) fails the conversion with its code
// and a log entry instead of a partial file reported as success.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/xdrfcnv.h"
#include "dxfout.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "karvo_testing/python.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "C:\\OUT\\PARTS.DXF";

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// LINE entities of a DXF text by the thousands of their start x (each insert
// of the fixtures is placed 1000 further right): bucket -> count.
std::map<long, long> LinesByThousand(const std::string& dxf) {
    std::map<long, long> out;
    const std::string entity = "\r\n  0\r\nLINE\r\n", x = "\r\n 10\r\n";
    for (size_t at = dxf.find(entity); at != std::string::npos; at = dxf.find(entity, at + 1)) {
        const size_t v = dxf.find(x, at + entity.size());
        if (v == std::string::npos) break;
        ++out[static_cast<long>(std::stod(dxf.substr(v + x.size(), 24)) / 1000)];
    }
    return out;
}

class Parts : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_.DriveC() / "IN");
        fs::create_directories(root_.DriveC() / "OUT");
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\IN\\PARTS.DRF", 32000), 0);
        SET_PSIZE(cb_, 0, 0, 420, 297);
        SET_PFRAME(cb_, 10, 10, 410, 287);
        lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
        DEF_LAYER(cb_, 1, "LAYER001", 1, 0, t);
        const float segs[10] = {};
        laid_ = ATT_LINE_EX(cb_, 1, 0, 0, segs);
    }
    void TearDown() override {
        DB_CLOSE(cb_);
        DELWORKDIRECTORY();
    }

    int32_t Append(const void* head, size_t head_len, const void* body = nullptr, size_t body_len = 0) {
        DB_EOF(cb_);
        int32_t n = 0;
        DB_RTN(cb_, n);
        DB_PUT(cb_, head, static_cast<int32_t>(head_len));
        if (body_len > 0) DB_PUT(cb_, body, static_cast<int32_t>(body_len));
        DB_SKP(cb_);
        return n;
    }
    int32_t Line(double x, double y, bool member) {
        line_rec l{static_cast<int16_t>(member ? PKD_Line + PKD_MEMBER_OFFSET : PKD_Line),
                   1,
                   0,
                   laid_,
                   x,
                   y,
                   x,
                   y + 0.5};
        return Append(&l, sizeof l);
    }
    int32_t Definition(const std::vector<int32_t>& members) {
        block_rec b{PKD_BLOCK, 0, static_cast<int32_t>(members.size()), 0, 0, 0, 0};
        return Append(&b, sizeof b, members.data(), members.size() * 4);
    }
    // A definition of n lines at x = 0 .. 0.9, spread over y.
    int32_t LinesDefinition(int n) {
        std::vector<int32_t> members;
        for (int k = 0; k < n; ++k) members.push_back(Line((k % 10) * 0.1, k / 10 * 0.01, true));
        return Definition(members);
    }
    int32_t Insert(int32_t def, double x, double y, bool member) {
        insert_rec r{static_cast<int16_t>(member ? PKD_INSERT + PKD_MEMBER_OFFSET : PKD_INSERT),
                     1,
                     0,
                     ATT_PNT(cb_, 1),
                     1,
                     1,
                     def,
                     x,
                     y,
                     0,
                     1,
                     1};
        return Append(&r, sizeof r);
    }
    int32_t Convert() {
        DXFOUTJOKEN j{12, 0, 0, 0, 0, 0};
        EXPECT_EQ(DXFOUTJOKENWRITE(j), 0);
        int32_t rtn = -99;
        DXFOUTCONVERTMAIN(cb_, kTarget, false, 0, rtn);
        return rtn;
    }
    fs::path Out() { return root_.DriveC() / "OUT" / "PARTS.DXF"; }

    // python3-ezdxf on the written file: its LINE entities by the thousands
    // of their start x, read as entities (iterdxf) or, for a file of a million
    // entities, as tags of its DXF tag loader (some ten times faster); empty
    // (and the test goes on) when python3-ezdxf is not installed.
    std::map<long, long> EzdxfLinesByThousand(bool entities) {
        std::map<long, long> out;
        if (!fs::exists("/usr/bin/python3")) return out;
        const fs::path script = root_.path() / "count.py", result = root_.path() / "count.txt";
        std::ofstream(script) << "import sys\n"
                                 "try:\n"
                                 "    from ezdxf.addons import iterdxf\n"
                                 "    from ezdxf.lldxf.tagger import ascii_tags_loader\n"
                                 "except ImportError:\n"
                                 "    sys.exit(77)\n"
                                 "counts = {}\n"
                                 "def count(x):\n"
                                 "    k = int(x // 1000)\n"
                                 "    counts[k] = counts.get(k, 0) + 1\n"
                                 "if sys.argv[3] == 'entities':\n"
                                 "    for e in iterdxf.opendxf(sys.argv[1]).modelspace():\n"
                                 "        if e.dxftype() == 'LINE':\n"
                                 "            count(e.dxf.start.x)\n"
                                 "else:\n"
                                 "    line = False\n"
                                 "    with open(sys.argv[1], encoding='cp932') as f:\n"
                                 "        for tag in ascii_tags_loader(f):\n"
                                 "            if tag.code == 0:\n"
                                 "                line = tag.value == 'LINE'\n"
                                 "            elif line and tag.code == 10:\n"
                                 "                count(float(tag.value))\n"
                                 "                line = False\n"
                                 "with open(sys.argv[2], 'w') as f:\n"
                                 "    for k in sorted(counts):\n"
                                 "        f.write(f'{k} {counts[k]}\\n')\n";
        const std::string command = "'" + karvo_testing::Python3() + "' '" + script.string() + "' '" + Out().string() + "' '" +
                                    result.string() + "' " + (entities ? "entities" : "tags");
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) return out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "ezdxf";
        std::ifstream in(result);
        long k = 0, n = 0;
        while (in >> k >> n) out[k] = n;
        return out;
    }

    karvo_testing::TempHostRoot root_;
    DBCB cb_{};
    int16_t laid_ = 0;
};

TEST_F(Parts, NestedPartsOfSixtyFourThousandLinesComeOutWhole) {
    // A definition of 16,000 lines inserted four times in a second
    // definition, which is placed once, and one line of its own.
    const int32_t lines = LinesDefinition(16000);
    std::vector<int32_t> four;
    for (int k = 0; k < 4; ++k) four.push_back(Insert(lines, 1000.0 * k, 0, true));
    Insert(Definition(four), 0, 0, false);
    Line(5000, 0, false);
    ASSERT_EQ(Convert(), 0);
    const std::map<long, long> want{{0, 16000}, {1, 16000}, {2, 16000}, {3, 16000}, {5, 1}};
    const std::string dxf = Bytes(Out());
    EXPECT_EQ(LinesByThousand(dxf), want);
    const std::map<long, long> ezdxf = EzdxfLinesByThousand(true);
    if (!ezdxf.empty()) {
        EXPECT_EQ(ezdxf, want);
    }
}

TEST_F(Parts, TwentyTwoPlacementsOfAFortyEightThousandLinePartAllComeOut) {
    const int32_t lines = LinesDefinition(48000);
    std::map<long, long> want;
    for (int k = 0; k < 22; ++k) {
        Insert(lines, 1000.0 * k, 0, false);
        want[k] = 48000;
    }
    ASSERT_EQ(Convert(), 0);
    EXPECT_EQ(LinesByThousand(Bytes(Out())), want);
    const std::map<long, long> ezdxf = EzdxfLinesByThousand(false);
    if (!ezdxf.empty()) {
        EXPECT_EQ(ezdxf, want);
    }
}

TEST_F(Parts, APartThatInsertsItselfFailsTheConversionWithItsCodeAndALogEntry) {
    // The definition holds a line and an insert of itself; a line of the draft
    // and an existing target: the target stays, nothing partial is written.
    const int32_t line = Line(0, 0, true);
    const int32_t self = Definition({line, 0});
    const int32_t again = Insert(self, 1, 0, true);
    DBCB c = cb_;
    DB_SEEK(c, self);
    const block_rec head{PKD_BLOCK, 0, 2, 0, 0, 0, 0};
    const int32_t members[2] = {line, again};
    DB_PUT(c, &head, sizeof head);
    DB_PUT(c, members, sizeof members);
    DB_SKP(c);
    Line(5000, 0, false);
    Insert(self, 0, 0, false);
    std::ofstream(Out(), std::ios::binary) << "OLD";

    EXPECT_EQ(Convert(), XDRFCNV::DXFOUT_ERROR_BREAKDOWN);
    EXPECT_EQ(Bytes(Out()), "OLD");
    const std::string log = Bytes(win::MapPath(LOG_FILE_NAME()));
    EXPECT_NE(log.find("CODE,Q915,1203\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("could not be broken down"), std::string::npos) << log;
}

}  // namespace
