// Shared set-up of the DXF group, table and entity writer tests: a throw-away
// host root with an open empty draft, the output conditions of one version
// and one section work file to write into; the written text comes back as
// lines or as (code, value) groups.
#pragma once
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "dxfoprm.h"
#include "drivecheck/drivecheck.h"
#include "dxfout.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/python.h"
#include "win/files.h"
#include "win/runtime.h"

namespace dxfoprm_test {

using Groups = std::vector<std::pair<int, std::string>>;

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines of a CR LF text (the line ends removed; every line must have one).
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            ADD_FAILURE() << "text does not end in CR LF: " << text.substr(pos);
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// (code, value) pairs; code lines are checked to be right-aligned in 3.
inline Groups ToGroups(const std::string& text) {
    Groups groups;
    std::vector<std::string> lines = Lines(text);
    EXPECT_EQ(lines.size() % 2, 0u) << text;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string& c = lines[i];
        EXPECT_TRUE(c.size() >= 3 && (c.size() > 3 || c[0] == ' ' || std::stoi(c) >= 100)) << "code line '" << c << "'";
        groups.emplace_back(std::stoi(c), lines[i + 1]);
    }
    return groups;
}

inline std::vector<std::string> ValuesOf(const Groups& g, int code) {
    std::vector<std::string> v;
    for (const auto& [c, value] : g)
        if (c == code) v.push_back(value);
    return v;
}

inline int CountOf(const Groups& g, int code, std::string_view value) {
    int n = 0;
    for (const auto& [c, v] : g) n += c == code && v == value;
    return n;
}

class Fixture {
public:
    // Opens an empty draft with frame and paper set; nothing is started.
    Fixture() {
        std::filesystem::create_directories(root_.DriveC() / "DXFTEST");
        EXPECT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\DXFTEST\\T.DRF", 0), 0);
        SET_PSIZE(cb, 0, 0, 420, 297);
        SET_PFRAME(cb, 10, 10, 410, 287);
    }
    ~Fixture() {
        DXF_BUFF_FINISH();
        DB_CLOSE(cb);
        // The work folder lives in this root's temporary folder: forget it.
        if (!path_.empty()) std::filesystem::remove(win::MapPath(path_));
        DELWORKDIRECTORY();
    }

    // Loads the conditions of the version (12, 13 or 14), starts the group
    // services in the coordinate mode and opens a fresh work file.
    // lay_kind 0 names layers LAYERnnn, any other value by the draft's names.
    void Start(int16_t version, int16_t coord_mode = COORD_PAPER, int16_t lay_kind = 0) {
        DXFOUTJOKEN j{version, lay_kind, 0, 0, 0, 0};
        ASSERT_EQ(DXFOUTJOKENWRITE(j), 0);
        Load(version, coord_mode);
    }
    // The same with a condition record of the test's own (its version wins).
    void StartWith(const dxfout_joken_rec& rec, int16_t coord_mode = COORD_PAPER) {
        WriteCondition("DXFOUT.XXX", DXFOUTJOKENBYTES(rec));
        Load(rec.Base.Version, coord_mode);
    }
    // A file of the condition folder (DXFOUT.XXX, DXFSTYLE.XXX, ...).
    void WriteCondition(const std::string& name, const std::string& bytes) {
        std::string folder;
        DRIVETESTDIRECTORY(8, folder);
        ASSERT_TRUE(win::WriteFileAtomic(folder + name, bytes));
    }

    void Load(int16_t version, int16_t coord_mode) {
        DXF_BUFF_INIT();
        DXFOUTJOKENSET(cb);
        ASSERT_EQ(GETDXFVERSION(), version);
        PUT_SRV_INIT(coord_mode, rtn);
        std::string dir;
        TEMPDIRECTORYGET(dir);
        path_ = dir + "DXFOPRMT.WFP";
        DXF_FILE_WRITE_START(path_, 2, rtn);
        ASSERT_EQ(rtn, 0);
    }

    // Closes the work file and gives its text.
    std::string Text() {
        DXF_FILE_WRITE_END(rtn);
        EXPECT_EQ(rtn, 0);
        return ReadBytes(win::MapPath(path_));
    }
    Groups Written() { return ToGroups(Text()); }

    // A layer whose entity coordinates are the paper's shifted by (-dx, -dy)
    // and divided by scale, then turned back by rot.
    void DefineLayer(int16_t layer, const std::string& name, double dx, double dy, double scale = 1.0,
                     double rot = 0.0) {
        lay_trans t{0, 0, 1000 / scale, 1000 / scale, rot, 1, 1, dx, dy};
        DEF_LAYER(cb, layer, name, 0, 0, t);
    }

    karvo_testing::TempHostRoot root_;
    DBCB cb{};
    int16_t rtn = 0;

private:
    std::string path_;
};

inline ltype Solid() { return ltype{}; }

// ---- Debian's DXF readers ------------------------------------------------------
// Runs argv with standard output and error into `out`; the exit code.
inline int RunTool(std::vector<std::string> argv, std::string& out) {
    std::filesystem::path file = std::filesystem::temp_directory_path() / "dxfoprm_tool.txt";
    win::ProgramRun run;
    run.argv = std::move(argv);
    run.stdout_file = file;
    run.stderr_file = file;
    int rc = win::RunProgram(run);
    out = ReadBytes(file);
    std::filesystem::remove(file);
    return rc;
}

inline bool HaveEzdxf() { return karvo_testing::PythonHasModule("ezdxf"); }

struct ReadEntity {
    std::string type;
    std::vector<double> nums;
};

// Reads a DXF file with ezdxf (dxfoprm_readback.py): false when the reader
// fails or its audit finds errors; `out` holds its whole output.
inline bool EzdxfRead(const std::filesystem::path& dxf, std::vector<ReadEntity>& read, std::string& out) {
    const std::filesystem::path script = std::filesystem::path(KARVO_TEST_DIR) / "tests" / "dxfoprm_readback.py";
    if (RunTool({karvo_testing::Python3(), script.string(), dxf.string()}, out) != 0) return false;
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);
    if (line.rfind("AUDIT 0 ", 0) != 0) return false;
    read.clear();
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        ReadEntity e;
        ls >> e.type;
        for (double v; ls >> v;) e.nums.push_back(v);
        read.push_back(e);
    }
    return true;
}

inline shape_head Head(int16_t pkd, int16_t layno = 1, int16_t penno = 1) { return shape_head{pkd, layno, 0, penno}; }

// Appends a record (and its body) at the end of the draft.
inline void Add(DBCB& cb, const shape_rec& r, const void* body = nullptr, size_t size = 0) {
    DB_EOF(cb);
    ASSERT_EQ(DB_WRITE_EX(cb, r), 0);
    if (size > 0) DB_PUT(cb, body, static_cast<int32_t>(size));
    DB_SKP(cb);
}

inline const char* const kTexts[] = {"測量図面ABC", "境界杭No.3"};

// Texts, two leaders (the second with its arrow at the end) and length and
// angle dimensions of every arrow kind, both turns.
inline void BuildAnnotations(DBCB& cb, int& dimensions) {
    shape_rec r{};
    double y = 0;
    for (const char* text : kTexts) {
        r.string = {Head(PKD_STRING), 0, 5.0, 1.0, 0, 0, 0, y, 0, y, 0};
        // The span is the text's natural length: an ordinary, unspread text.
        r.string.ex = DB_GETSTRINGLENG(cb, 0, 0, 5.0, 1.0, text);
        DB_EOF(cb);
        ASSERT_EQ(DB_WRITE_EX(cb, r), 0);
        DB_STR_WRITE(cb, text);
        DB_SKP(cb);
        y += 10;
    }
    for (int16_t arwp : {1, 2}) {
        r.dragline = {Head(PKD_PCLine), Solid(), 3, arwp, 2.5};
        coord_rec pts[3] = {{100, 0 + arwp * 10.0}, {110, 5 + arwp * 10.0}, {130, 5 + arwp * 10.0}};
        Add(cb, r, pts, sizeof pts);
    }
    dimensions = 0;
    const double t = std::sqrt(50.0);
    for (int16_t kind = 0; kind <= 10; ++kind) {
        const double x = 200 + 30 * kind;
        r.measure = {Head(PKD_SZLine), Solid(), kind, 3, 2.0, x, 0, x + 20, 0};
        Add(cb, r);
        r.ameasure = {Head(PKD_CSZLine), Solid(), kind, 3, 2.0, x + 10, 50, x + t, 50 + t, x, 60};
        Add(cb, r);
        r.ameasure = {Head(PKD_CSZLine), Solid(), kind, static_cast<int16_t>(kind % 3 + 1), 2.0, x, 90, x + t, 80 + t, x + 10, 80};
        Add(cb, r);
        dimensions += 3;
    }
    r.measure = {Head(PKD_SZLine), Solid(), 1, 0, 2.0, 0, -20, 10, -20};  // no arrows: a LINE
    Add(cb, r);
}

// Bytes in lower-case hexadecimal (as the readback prints texts).
inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string h;
    for (unsigned char c : bytes) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

}  // namespace dxfoprm_test
