// The DXF writer's main flow on small drafts built in code: the file's section
// frame in versions 12, 13 and 14 (also read by python3-ezdxf and GDAL when
// installed), the valid-layer rule, the free-space check, the DWG converter
// programs and their argument lists, injected write failures, and the work
// folder left empty on every path.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drivecheck/drivecheck.h"
#include "dxfout.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "karvo_testing/python.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "C:\\OUT\\PLAN.DXF";

// Reads the whole file in binary mode, so the CR LF line ends stay in the returned text for the
// checks that look for them.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One DXF group: the code line, with its leading blanks stripped, and the value line exactly as
// written.
struct Group {
    std::string code, value;
};

// The groups of a DXF text; false when a line does not end in CR LF.
bool Groups(const std::string& text, std::vector<Group>& out) {
    std::vector<std::string> lines;
    size_t pos = 0;
    // Splits only on CR LF; a final line without CR LF, or a bare LF anywhere, ends the parse with
    // false.
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) return false;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    // Groups are code and value pairs, so an odd line count cannot be a whole DXF text.
    if (lines.size() % 2 != 0) return false;
    for (size_t i = 0; i < lines.size(); i += 2) {
        std::string code = lines[i];
        // DXF codes are right-justified, so "  0" and "0" compare the same after the leading
        // blanks are removed.
        code.erase(0, code.find_first_not_of(' '));
        out.push_back({code, lines[i + 1]});
    }
    return true;
}

// Runs a Debian program on a file; its exit status, or -1 when it is absent.
int RunTool(const std::string& tool, const std::string& command) {
    // Only the program path is checked; the command line itself is passed to the shell unchanged.
    if (!fs::exists(tool)) return -1;
    const int status = std::system(command.c_str());
    // A tool killed by a signal gives 128, which is never -1 or 0, so it counts as a failure
    // rather than as a missing tool.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

class MainFlow : public ::testing::Test {
protected:
    // Builds the same small draft for every test: C:\IN and C:\OUT under the temporary root, a
    // drawing with a paper size and frame, and layer 1 named LAYER001.
    void SetUp() override {
        // Clears any fault plan and drive override first, so a plan or override set earlier does
        // not apply to this test's conversions.
        win::ClearFaultPlan();
        win::ClearDriveOverrides();
        fs::create_directories(root_.DriveC() / "IN");
        fs::create_directories(root_.DriveC() / "OUT");
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\IN\\PLAN.DRF", 32000), 0);
        SET_PSIZE(cb_, 0, 0, 420, 297);
        SET_PFRAME(cb_, 10, 10, 410, 287);
        lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
        DEF_LAYER(cb_, 1, "LAYER001", 1, 0, t);
        std::string dir;
        // The writer's work folder is kept in two forms: work_ is the host path for listing and
        // emptiness checks, and work_windows_ is the Windows form used as a fault-plan scope and
        // in the expected converter arguments.
        TEMPDIRECTORYGET(dir);
        work_ = win::MapPath(dir);
        work_windows_ = dir;
    }
    void TearDown() override {
        win::ClearFaultPlan();
        win::ClearDriveOverrides();
        DB_CLOSE(cb_);
        // No work file of the writer outlives a conversion, whatever its result.
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(work_)) left.push_back(e.path().filename().string());
        // gtest only evaluates the streamed message when the check fails, so front() is only read
        // when the list is non-empty.
        EXPECT_TRUE(left.empty()) << left.front();
        DELWORKDIRECTORY();
    }

    // Appends one LINE record on the given layer from (xs, 0) to (xs + 10, 5). xs marks each
    // record so that later checks can tell which records were written.
    void Line(int16_t layer, double xs) {
        DB_EOF(cb_);
        shape_rec r{};
        r.line = {{PKD_Line, layer, 1, 1}, {}, xs, 0, xs + 10, 5};
        DB_WRITE_EX(cb_, r);
    }
    int32_t Convert(int16_t version, bool dwg = false, const char* target = kTarget) {
        // The leading field is the DXF version. The options record is written before each
        // conversion, so every call can pick its own version.
        DXFOUTJOKEN j{version, 0, 0, 0, 0, 0};
        EXPECT_EQ(DXFOUTJOKENWRITE(j), 0);
        // Starts from -99 so that a result the conversion never sets cannot pass for 0.
        int32_t rtn = -99;
        DXFOUTCONVERTMAIN(cb_, target, dwg, 0, rtn);
        return rtn;
    }
    fs::path Out(const char* name = "PLAN.DXF") { return root_.DriveC() / "OUT" / name; }
    // Puts a three-byte "OLD" file at the target; the tests then read it back to show that a
    // failed run copied nothing over it.
    void Old(const char* name = "PLAN.DXF") { std::ofstream(Out(name), std::ios::binary) << "OLD"; }

    karvo_testing::TempHostRoot root_;
    DBCB cb_{};
    fs::path work_;
    std::string work_windows_;
};

TEST_F(MainFlow, EmptyDraftGivesABracketedFileInEachVersion) {
    struct Case {
        int16_t version;
        const char* acadver;
        const char* codepage;
        std::vector<std::string> sections;
    };
    // Version 14 differs from 13 only in the expected $DWGCODEPAGE and $ACADVER; version 12 has no
    // CLASSES or OBJECTS section.
    const Case cases[] = {
        {12, "AC1009", "dos932", {"HEADER", "TABLES", "BLOCKS", "ENTITIES"}},
        {13, "AC1012", "dos932", {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}},
        {14, "AC1014", "ANSI_932", {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_EQ(Convert(c.version), 0);
        std::vector<Group> g;
        ASSERT_TRUE(Groups(Bytes(Out()), g)) << "every line ends in CR LF";
        ASSERT_GE(g.size(), 2u);
        EXPECT_EQ(g.back().code + g.back().value, "0EOF");
        // SECTION name ... ENDSEC, never nested, in the version's order.
        std::vector<std::string> names;
        bool open = false;
        // Stops one group short of the end because a section's name is read from the group after
        // SECTION.
        for (size_t i = 0; i + 1 < g.size(); ++i) {
            if (g[i].code == "0" && g[i].value == "SECTION") {
                EXPECT_FALSE(open);
                open = true;
                ASSERT_TRUE(g[i + 1].code == "2" || g[i + 1].code == "999");
                // A 999 comment group may sit between SECTION and its name; the name is then taken
                // from the group after the comment.
                names.push_back(g[i + 1].code == "2" ? g[i + 1].value : g[i + 2].value);
            } else if (g[i].code == "0" && g[i].value == "ENDSEC") {
                EXPECT_TRUE(open);
                open = false;
            }
        }
        EXPECT_FALSE(open);
        EXPECT_EQ(names, c.sections);
        // Returns the value group after a header variable's group 9, or "(none)" when the variable
        // is absent, so a missing variable fails with a readable value.
        auto variable = [&](const char* name) {
            for (size_t i = 0; i + 1 < g.size(); ++i)
                if (g[i].code == "9" && g[i].value == name) return g[i + 1].value;
            return std::string("(none)");
        };
        EXPECT_EQ(variable("$ACADVER"), c.acadver);
        EXPECT_EQ(variable("$DWGCODEPAGE"), c.codepage);
        // Handles: none in version 12; else unique and below $HANDSEED.
        std::set<long> handles;
        for (const auto& x : g) {
            if (x.code == "5" && !x.value.empty()) {  // DIMSTYLE's group 5 is an empty block name
                // Handles are hexadecimal. A duplicate makes insert return false, and the message
                // names the duplicate.
                EXPECT_TRUE(handles.insert(std::stol(x.value, nullptr, 16)).second) << x.value;
            }
            if (c.version == 12) {
                // Group 100 subclass markers must not appear in version 12 output.
                EXPECT_NE(x.code, "100");
            }
        }
        if (c.version == 12) {
            EXPECT_TRUE(handles.empty());
        } else {
            const long seed = std::stol(variable("$HANDSEED"), nullptr, 16);
            handles.erase(seed);  // the $HANDSEED value itself is read as a group 5
            ASSERT_FALSE(handles.empty());
            // The largest handle written must be below $HANDSEED, for example handles up to 2F
            // with a seed of 30.
            EXPECT_LT(*handles.rbegin(), seed);
        }
        // Independent readers, when installed (python3-ezdxf, gdal-bin). ezdxf
        // loads versions 13 and 14 upgraded to AC1015.
        const std::string file = Out().string();
        const fs::path script = root_.path() / "check.py";
        // The script exits 77 when ezdxf cannot be imported, 3 when the loaded version is not
        // accepted, and 4 when the audit finds errors. It prints each audit error before exiting.
        std::ofstream(script)
            << "import sys\n"
               "try:\n    import ezdxf\nexcept ImportError:\n    sys.exit(77)\n"
               "d = ezdxf.readfile(sys.argv[1])\n"
               "ok = {sys.argv[2]} if sys.argv[2] == 'AC1009' else {sys.argv[2], 'AC1015'}\n"
               "if d.dxfversion not in ok: sys.exit(3)\n"
               "a = d.audit()\n"
               "for e in a.errors: print(e.message)\n"
               "sys.exit(4 if a.has_errors else 0)\n";
        const int ezdxf = RunTool("/usr/bin/python3",
                                  "'" + karvo_testing::Python3() + "' '" + script.string() + "' '" + file + "' " + c.acadver);
        // A missing interpreter (-1) or a missing ezdxf module (77) skips this reader instead of
        // failing the test.
        if (ezdxf != -1 && ezdxf != 77) {
            EXPECT_EQ(ezdxf, 0) << "ezdxf";
        }
        // ogrinfo opens the file read-only and quietly; only its exit status is checked.
        const int ogr = RunTool("/usr/bin/ogrinfo", "/usr/bin/ogrinfo -ro -q '" + file + "' >/dev/null 2>&1");
        if (ogr != -1) {
            EXPECT_EQ(ogr, 0) << "ogrinfo";
        }
    }
}

TEST_F(MainFlow, RecordsOnUndefinedOrNegativeLayersWriteNothing) {
    struct Case {
        int16_t layer;
        double xs;
        bool written;
    };
    const Case cases[] = {
        {0, 100, true}, {1, 200, true}, {5, 300, false}, {-1, 400, false}, {1000, 500, false}};
    for (const auto& c : cases) Line(c.layer, c.xs);
    ASSERT_EQ(Convert(12), 0);
    std::vector<Group> g;
    ASSERT_TRUE(Groups(Bytes(Out()), g));
    std::vector<std::string> starts;
    // Collects the group 10 start X of each LINE entity, scanning only up to the next group 0.
    for (size_t i = 0; i + 1 < g.size(); ++i)
        if (g[i].code == "0" && g[i].value == "LINE")
            for (size_t k = i + 1; k < g.size() && g[k].code != "0"; ++k)
                if (g[k].code == "10") starts.push_back(g[k].value);
    std::vector<std::string> want;
    for (const auto& c : cases)
        if (c.written) want.push_back(std::to_string(static_cast<int>(c.xs)) + ".000000");
    EXPECT_EQ(starts, want);
}

TEST_F(MainFlow, KindsWithoutADxfFormAreLeftOutAndLoggedOnceAndMarksAreInserts) {
    // Two rounds give two painted circles and two marks with mark number 3. The log entry's count
    // of 2 therefore matches the two records of the kind left out.
    for (int i = 0; i < 2; ++i) {
        DB_EOF(cb_);
        shape_rec r{};
        r.pcircle = {{PKD_PNTCRC, 1, 1, 1}, {}, 3, 0, 5, 5, 2};  // a painted circle
        DB_WRITE_EX(cb_, r);
        DB_EOF(cb_);
        r.mark = {{PKD_MARK, 1, 1, 1}, 3, 1.5, 5, 5};
        DB_WRITE_EX(cb_, r);
    }
    Line(1, 10);
    ASSERT_EQ(Convert(14), 0);
    const std::string log = Bytes(win::MapPath(LOG_FILE_NAME()));
    // One line for the kind, with how many of its records were left out.
    const std::string entry = "DXF: kind 5 not written: 2\r\n";
    ASSERT_NE(log.find(entry), std::string::npos) << log;
    // A second search starting just past the first match must find nothing, so the entry appears
    // exactly once.
    EXPECT_EQ(log.find(entry, log.find(entry) + 1), std::string::npos) << "once per conversion";
    EXPECT_EQ(log.find("kind 9 "), std::string::npos) << log;
    const std::string dxf = Bytes(Out());
    // Both marks are INSERTs of the one block of mark 3.
    const std::string insert = "\r\nINSERT\r\n";
    ASSERT_NE(dxf.find(insert), std::string::npos);
    // A second INSERT must follow the first, one for each mark record.
    EXPECT_NE(dxf.find(insert, dxf.find(insert) + 1), std::string::npos);
    EXPECT_NE(dxf.find("\r\nBLOCK\r\n"), std::string::npos);
    EXPECT_NE(dxf.find("\r\nQOB-PLOTMK3\r\n"), std::string::npos);
    EXPECT_NE(dxf.find("\r\nLINE\r\n"), std::string::npos);
}

// An arc by centre (kind 30) has the plain DXF form of the three-point arc
// (kind 3): an ARC, counterclockwise from its start angle, or from its end
// angle when it runs clockwise; equal angles give the whole circle.
TEST_F(MainFlow, ArcsByCentreAreWrittenAsArcs) {
    struct Case {
        double angs, ange;
        uint8_t dir;
        const char* entity;
        double from, to;  // degrees of groups 50 and 51
    };
    // Degrees to radians; the record takes its angles in radians while the expected groups 50 and
    // 51 are in degrees.
    const double d = M_PI / 180;
    // With dir 0 the arc runs clockwise and is written from its end angle: 30 to 120 clockwise
    // becomes 120 to 390, which is 30 + 360. Equal angles of 45 give a CIRCLE, which has no groups
    // 50 or 51.
    const Case cases[] = {{30 * d, 120 * d, 1, "ARC", 30, 120},
                          {30 * d, 120 * d, 0, "ARC", 120, 390},
                          {350 * d, 10 * d, 1, "ARC", 350, 370},
                          {45 * d, 45 * d, 1, "CIRCLE", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angs / d) + " " + std::to_string(c.ange / d) + " " + std::to_string(c.dir));
        // Reopens a fresh draft for each case, so the output holds exactly this one arc.
        DB_CLOSE(cb_);
        fs::remove(root_.DriveC() / "IN" / "PLAN.DRF");
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\IN\\PLAN.DRF", 32000), 0);
        SET_PSIZE(cb_, 0, 0, 420, 297);
        lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
        DEF_LAYER(cb_, 1, "LAYER001", 1, 0, t);
        DB_EOF(cb_);
        shape_rec r{};
        r.arc2 = {{PKD_ARCH2, 1, 1, 1}, {}, 10, 20, 5, c.angs, c.ange, c.dir};
        DB_WRITE_EX(cb_, r);
        ASSERT_EQ(Convert(14), 0);
        std::vector<Group> g;
        ASSERT_TRUE(Groups(Bytes(Out()), g));
        std::vector<std::string> entity;
        bool in_entities = false;
        for (size_t i = 0; i < g.size(); ++i) {
            if (g[i].code == "2" && g[i].value == "ENTITIES") in_entities = true;
            if (g[i].code == "0" && g[i].value == "ENDSEC") in_entities = false;
            if (in_entities && g[i].code == "0") entity.push_back(g[i].value);
            // Groups are checked only after the first entity type is seen. ENDSEC clears
            // in_entities before it could be pushed as an entity.
            if (in_entities && !entity.empty()) {
                const double v = std::atof(g[i].value.c_str());
                const std::string& k = g[i].code;
                // Any code other than 10, 20, 40 and 50 falls through to c.to, but only groups 50
                // and 51 use that value below.
                const double want = k == "10" ? 10 : k == "20" ? 20 : k == "40" ? 5 : k == "50" ? c.from : c.to;
                if (k == "10" || k == "20" || k == "40") {
                    EXPECT_NEAR(v, want, 1e-6) << k;
                } else if (k == "50" || k == "51") {
                    // Compares angles modulo 360 degrees. For example, a written 30 against an
                    // expected 390 gives 30 - 390 + 720 = 360, and fmod of 360 by 360 is 0.
                    EXPECT_NEAR(std::fmod(v - want + 720, 360), 0, 1e-6) << k << " " << v;
                }
            }
        }
        // Exactly one entity of the expected type must be written for each arc.
        EXPECT_EQ(entity, std::vector<std::string>{c.entity});
        EXPECT_EQ(Bytes(win::MapPath(LOG_FILE_NAME())).find("kind 30"), std::string::npos);
    }
}

TEST_F(MainFlow, ArrowedLinesArePolylinesOrLeadersAndNeedAtLeastTwoPoints) {
    // Writes one arrowed-line record and then its points as the record body.
    auto arrowed = [&](std::vector<coord_rec> pts) {
        DB_EOF(cb_);
        shape_rec r{};
        r.dragline = {{PKD_PCLine, 1, 1, 1}, {}, 3, 3, 2.5};
        DB_WRITE_EX(cb_, r);
        DB_PUT(cb_, pts.data(), static_cast<int32_t>(pts.size() * sizeof(coord_rec)));
    };
    arrowed({{0, 0}, {20, 20}, {40, 0}});
    // A one-point record. The expected counts hold only the three-point record's output, so this
    // record adds no entity.
    arrowed({{5, 5}});
    // Version 12: a polyline and its two filled arrowheads as SOLIDs with
    // their tips at the line's ends; versions 13 and 14: one LEADER of the
    // three points. Nothing is left out.
    struct Case {
        int16_t version;
        size_t vertices, leaders, solids;
    };
    // Version 12 expects the three vertices of the polyline and two arrowhead SOLIDs. Version 14
    // expects one LEADER, and no VERTEX or SOLID.
    for (const Case c : {Case{12, 3, 0, 2}, Case{14, 0, 1, 0}}) {
        ASSERT_EQ(Convert(c.version), 0);
        std::vector<Group> g;
        ASSERT_TRUE(Groups(Bytes(Out()), g));
        size_t vertices = 0, leaders = 0, counts = 0, solids = 0;
        std::vector<std::string> tips;
        for (size_t i = 0; i < g.size(); ++i) {
            const auto& x = g[i];
            vertices += x.code == "0" && x.value == "VERTEX";
            leaders += x.code == "0" && x.value == "LEADER";
            // Group 76 is a leader's vertex count, written right-justified in six columns; "
            // 3" matches the three points of the one leader.
            counts += x.code == "76" && x.value == "     3";
            if (x.code == "0" && x.value == "SOLID") {
                ++solids;
                // Takes each SOLID's 10/20 coordinate pairs. The sorted list must then hold the
                // line's first and last points, (0, 0) and (40, 0).
                for (size_t k = i + 1; k + 1 < g.size() && g[k].code != "0"; ++k)
                    if (g[k].code == "10" && g[k + 1].code == "20") tips.push_back(g[k].value + "," + g[k + 1].value);
            }
        }
        EXPECT_EQ(vertices, c.vertices) << c.version;
        EXPECT_EQ(leaders, c.leaders) << c.version;
        EXPECT_EQ(counts, c.leaders) << c.version;
        EXPECT_EQ(solids, c.solids) << c.version;
        if (c.solids > 0) {
            std::sort(tips.begin(), tips.end());
            EXPECT_EQ(tips, (std::vector<std::string>{"0.000000,0.000000", "40.000000,0.000000"}));
        }
        EXPECT_EQ(Bytes(win::MapPath(LOG_FILE_NAME())).find("is not written"), std::string::npos);
    }
}

TEST_F(MainFlow, TooLittleFreeSpaceGives1102AndLeavesTheTarget) {
    Line(1, 0);
    ASSERT_EQ(Convert(12), 0);
    // Free space is set in whole kilobytes, so the file size is rounded up; for example 1500 bytes
    // gives (1500 + 1023) / 1024 = 2.
    const int64_t units = (static_cast<int64_t>(fs::file_size(Out())) + 1023) / 1024;
    fs::remove(Out());
    struct Case {
        int64_t free_kb;
        bool existing;  // an existing target counts as free space
        int32_t rtn;
    };
    // One kilobyte short fails, and an exact fit succeeds. With "OLD" at the target, one kilobyte
    // short still succeeds, while zero free fails.
    const Case cases[] = {{units - 1, false, 1102}, {units, false, 0}, {units - 1, true, 0}, {0, true, 1102}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.free_kb) + (c.existing ? " existing" : ""));
        fs::remove(Out());
        if (c.existing) Old();
        win::SetDriveOverride("C:\\OUT", "free:" + std::to_string(c.free_kb));
        EXPECT_EQ(Convert(12), c.rtn);
        if (c.rtn != 0) {
            // On failure an existing target must still read "OLD", and a target that was not there
            // must still be absent.
            EXPECT_EQ(c.existing ? Bytes(Out()) : std::string(fs::exists(Out()) ? "exists" : ""),
                      c.existing ? "OLD" : "");
        } else {
            EXPECT_NE(Bytes(Out()).find("EOF"), std::string::npos);
        }
    }
}

TEST_F(MainFlow, EveryInjectedWriteFailureIsReportedAndNothingIsCopied) {
    Line(1, 0);
    Line(0, 50);
    DXFOUTJOKEN j{14, 0, 0, 0, 0, 0};
    ASSERT_EQ(DXFOUTJOKENWRITE(j), 0);
    win::ClearFaultPlan();  // counts writes from here
    int32_t rtn = -1;
    DXFOUTCONVERTMAIN(cb_, kTarget, false, 0, rtn);
    ASSERT_EQ(rtn, 0);
    // The number of writes in one successful run bounds the loop, so each write in that run is
    // failed once, from the first (n = 0) to the last.
    const int writes = win::WritesSoFar();
    ASSERT_GT(writes, 3);
    for (int n = 0; n < writes; ++n) {
        Old();
        win::FaultPlan plan;
        plan.fail_write_after = n;
        win::SetFaultPlan(plan);
        // Reset to 0 so that a run which never sets rtn fails the check below.
        rtn = 0;
        DXFOUTCONVERTMAIN(cb_, kTarget, false, 0, rtn);
        win::ClearFaultPlan();
        EXPECT_NE(rtn, 0) << "write " << n << " of " << writes;
        EXPECT_EQ(Bytes(Out()), "OLD") << "write " << n;
    }
}

// Every write, read and close of the writer's work files failed in turn: each
// run ends with the file layer's code, logs it, copies nothing to the target
// and leaves no work file. (The plan's scope is the work folder, so the log
// and the target stay writable.)
TEST_F(MainFlow, EveryFailedWriteReadAndCloseOfAWorkFileEndsTheConversion) {
    Line(1, 0);
    Line(0, 50);
    DXFOUTJOKEN j{14, 0, 0, 0, 0, 0};
    ASSERT_EQ(DXFOUTJOKENWRITE(j), 0);
    // A plan with only a scope fails nothing; it counts the writes, reads and closes in the work
    // folder during one good run.
    win::FaultPlan counting;
    counting.scope = work_windows_;
    win::SetFaultPlan(counting);
    int32_t rtn = -1;
    DXFOUTCONVERTMAIN(cb_, kTarget, false, 0, rtn);
    ASSERT_EQ(rtn, 0);
    struct Kind {
        const char* name;
        int count;
        // A pointer to member lets one loop set whichever fail_*_after field the kind uses, on a
        // copy that keeps the counting plan's scope.
        int win::FaultPlan::*fail_after;
        int32_t code;
    } kinds[] = {
        {"write", win::WritesSoFar(), &win::FaultPlan::fail_write_after, 112},
        {"read", win::ReadsSoFar(), &win::FaultPlan::fail_read_after, 30},
        {"close", win::ClosesSoFar(), &win::FaultPlan::fail_close_after, 112},
    };
    for (const auto& k : kinds) {
        // More than two operations of each kind must be seen, or the loop would cover almost
        // nothing.
        ASSERT_GT(k.count, 2) << k.name;
        for (int n = 0; n < k.count; ++n) {
            Old();
            win::FaultPlan plan = counting;
            plan.*k.fail_after = n;
            win::SetFaultPlan(plan);
            rtn = 0;
            DXFOUTCONVERTMAIN(cb_, kTarget, false, 0, rtn);
            win::ClearFaultPlan();
            EXPECT_EQ(rtn, k.code) << k.name << " " << n << " of " << k.count;
            EXPECT_EQ(Bytes(Out()), "OLD") << k.name << " " << n;
            const std::string log = Bytes(win::MapPath(LOG_FILE_NAME()));
            EXPECT_NE(log.find("CODE,Q915," + std::to_string(k.code) + "\r\n"), std::string::npos)
                << k.name << " " << n;
            EXPECT_NE(log.find("DXFN,Q915,"), std::string::npos) << k.name << " " << n;
            // The work folder must be empty after each failed run, not only at TearDown.
            EXPECT_TRUE(fs::is_empty(work_)) << k.name << " " << n;
        }
    }
}

// The benchmark's draft: a million records, lines, arcs and polylines in turn.
void MillionRecords(DBCB& cb) {
    for (int32_t i = 0; i < 1000000; ++i) {
        // Columns step by 0.5 over 1000 records and rows by 3 units. For example, record 2500 sits
        // at x 250 on row 6, and 2500 % 3 == 1 makes it an arc.
        const double o = (i % 1000) * 0.5, row = (i / 1000) * 3.0;
        shape_rec r{};
        DB_EOF(cb);
        if (i % 3 == 0) {
            r.line = {{PKD_Line, 1, 0, 1}, {}, o, row, o + 10, row + 2};
            DB_WRITE_EX(cb, r);
        } else if (i % 3 == 1) {
            r.arc = {{PKD_Arch, 1, 0, 2}, {}, o + 1, row, o, row + 1, o - 1, row};
            DB_WRITE_EX(cb, r);
        } else {
            r.poly = {{PKD_POLY, 1, 0, 3}, {}, 0, 0};
            DB_WRITE_EX(cb, r);
            coord_rec p[3] = {{o, row}, {o + 5, row + 1}, {o + 10, row}};
            DB_PUT(cb, p, sizeof p);
        }
        // DB_SKP after each write, as every record of the million is appended.
        DB_SKP(cb);
    }
}

// A full disk ends the conversion at once: met before the walk, no record is
// written; met at the first text of the entity file, no record is formatted
// after the one that met it.
TEST_F(MainFlow, FullDiskEndsAMillionRecordConversionAtOnce) {
    MillionRecords(cb_);
    DXFOUTJOKEN j{14, 0, 0, 0, 0, 0};
    ASSERT_EQ(DXFOUTJOKENWRITE(j), 0);
    struct Case {
        const char* name;
        std::string scope;
        bool walked;
    } cases[] = {
        {"work folder full", work_windows_, false},
        {"entity file full", work_windows_ + "ENTITIES.WFP", true},
    };
    for (const auto& c : cases) {
        Old();
        win::FaultPlan plan;
        plan.disk_full = true;
        plan.scope = c.scope;
        win::SetFaultPlan(plan);
        int32_t rtn = 0;
        DXFOUTCONVERTMAIN(cb_, kTarget, false, 0, rtn);
        win::ClearFaultPlan();
        EXPECT_EQ(rtn, 112) << c.name;
        const dxfout_state& s = DXFOUT_STATE();
        if (c.walked) {
            // The walk saw all million records even though formatting stopped early.
            EXPECT_EQ(s.PRM_MAX, 1000000) << c.name;
            // The first entity text is written out when the line writer's
            // buffer first fills: each record here takes more than 150
            // bytes of text, so within the first buffer's worth of records.
            EXPECT_GT(s.ERROR_RECORD, 0) << c.name;
            EXPECT_LT(s.ERROR_RECORD, BUF_MAX / 150) << c.name;
            // The formatted-record count must equal the record that met the failure, so nothing
            // was formatted after it.
            EXPECT_EQ(s.PRM_CNT, s.ERROR_RECORD) << c.name << ": records formatted after the failure";
        } else {
            // A failure before the walk leaves both counters at zero.
            EXPECT_EQ(s.PRM_CNT, 0) << c.name;
            EXPECT_EQ(s.ERROR_RECORD, 0) << c.name;
        }
        EXPECT_EQ(Bytes(Out()), "OLD") << c.name;
        EXPECT_NE(Bytes(win::MapPath(LOG_FILE_NAME())).find("CODE,Q915,112\r\n"), std::string::npos) << c.name;
        EXPECT_TRUE(fs::is_empty(work_)) << c.name;
    }
}

// The stand-in converter installed in the program folder (kind 44) under
// `name`; `mode` "write", "fail" or "" (exit 0 without a DWG).
void InstallConverter(const std::string& name, const std::string& mode) {
    std::string folder;
    // The program folder comes from the drive check's kind 44 folder, the same one RecordedArgs
    // reads from.
    DRIVETESTDIRECTORY(44, folder);
    const fs::path dir = win::MapPath(folder);
    fs::create_directories(dir);
    fs::copy_file(karvo_testing::BuildDir() / "test-programs" / "dxfout_dwg_standin", dir / name,
                  fs::copy_options::overwrite_existing);
    // The mode is written beside the copy, in a file with the program's name plus ".mode".
    std::ofstream(dir / (name + ".mode")) << mode << "\n";
}

std::vector<std::string> RecordedArgs(const std::string& name) {
    std::string folder;
    DRIVETESTDIRECTORY(44, folder);
    std::ifstream in(win::MapPath(folder) / (name + ".args"), std::ios::binary);
    std::vector<std::string> args;
    // Each line of the recorded .args file is one argument. A missing file gives an empty list,
    // which is what a program that never ran leaves.
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
}

TEST_F(MainFlow, DwgConverterProgramsGetTheirArgumentListsAndDecideByTheDwgFile) {
    const std::string dxf = work_windows_ + "########.DXF";
    const std::string dwg = work_windows_ + "########.DWG";
    struct Case {
        std::vector<std::pair<std::string, std::string>> installed;  // name, mode
        std::string runs;
        std::vector<std::string> args;
        int32_t rtn;
    };
    // DWGSHIFTEX.EXE is chosen over DWGSHIFT.EXE, and DWGSHIFT.EXE over DSHIFTER. DWGSHIFTEX.EXE
    // gets five arguments and the others two. A converter that exits 0 without writing a DWG still
    // fails, with -1.
    const Case cases[] = {
        {{{"DWGSHIFTEX.EXE", "write"}, {"DWGSHIFT.EXE", "write"}},
         "DWGSHIFTEX.EXE",
         {dxf, dwg, "DWG", "INFILE", "NOSET"},
         0},
        {{{"DWGSHIFT.EXE", "write"}, {"DSHIFTER", "write"}}, "DWGSHIFT.EXE", {dxf, "DWG"}, 0},
        {{{"DSHIFTER", "write"}}, "DSHIFTER", {dxf, "DWG"}, 0},
        {{{"DSHIFTER", "fail"}}, "DSHIFTER", {dxf, "DWG"}, 7},
        {{{"DSHIFTER", ""}}, "DSHIFTER", {dxf, "DWG"}, -1},
    };
    std::string folder;
    DRIVETESTDIRECTORY(44, folder);
    const fs::path programs = win::MapPath(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runs + " " + std::to_string(c.rtn));
        // Removes every program and its .args file, so nothing installed or recorded by an earlier
        // case affects this one.
        for (const char* n : {"DWGSHIFTEX.EXE", "DWGSHIFT.EXE", "DSHIFTER"}) {
            fs::remove(programs / n);
            fs::remove(programs / (std::string(n) + ".args"));
        }
        for (const auto& [name, mode] : c.installed) InstallConverter(name, mode);
        Old("PLAN.DWG");
        EXPECT_EQ(Convert(12, true, "C:\\OUT\\PLAN.DWG"), c.rtn);
        EXPECT_EQ(RecordedArgs(c.runs), c.args);
        for (const auto& [name, mode] : c.installed)
            if (name != c.runs) {
                // A program that was installed but not chosen must leave no .args file, so only
                // one converter runs.
                EXPECT_FALSE(fs::exists(programs / (name + ".args"))) << name;
            }
        const std::string target = Bytes(Out("PLAN.DWG"));
        const std::string log = Bytes(win::MapPath(LOG_FILE_NAME()));
        if (c.rtn == 0) {
            EXPECT_EQ(target.rfind("DWG stand-in\n", 0), 0u);
            EXPECT_EQ(log.find("DXFN,Q915,"), std::string::npos);
        } else {
            EXPECT_EQ(target, "OLD");
            EXPECT_NE(log.find("DWG変換に失敗しました。"), std::string::npos);
            EXPECT_NE(log.find("DXFN,Q915," + dxf), std::string::npos);
        }
    }
}

TEST_F(MainFlow, BlanksInTheProgramFolderAndLongTargetPathsStayWhole) {
    // The program folder is configured with a blank in its name, and the target folder below also
    // has one; the checks show that each path arrives as one argument.
    root_.SetConfig("drivecheck", "44", "C:\\KARVO\\DWG TOOLS\\");
    InstallConverter("DWGSHIFT.EXE", "write");
    // Builds a target of more than 200 characters: a folder of 90 D's plus " 2", and a file name
    // of 100 N's.
    const std::string folder = "C:\\OUT\\" + std::string(90, 'D') + " 2";
    fs::create_directories(win::MapPath(folder));
    const std::string target = folder + "\\" + std::string(100, 'N') + ".DWG";
    EXPECT_EQ(Convert(12, true, target.c_str()), 0);
    EXPECT_EQ(RecordedArgs("DWGSHIFT.EXE"),
              (std::vector<std::string>{work_windows_ + "########.DXF", "DWG"}));
    EXPECT_EQ(Bytes(win::MapPath(target)).rfind("DWG stand-in\n", 0), 0u);
}

TEST_F(MainFlow, NoConverterProgramAtAllIsAFailure) {
    Old("PLAN.DWG");
    // With no converter installed, only a nonzero result is required, and the old DWG must stay.
    EXPECT_NE(Convert(13, true, "C:\\OUT\\PLAN.DWG"), 0);
    EXPECT_EQ(Bytes(Out("PLAN.DWG")), "OLD");
}

}  // namespace

namespace {

// A curve record of the given points; the control block is left on its body.
void CurveRecord(DBCB& cb, const std::vector<conta_point_rec>& pts) {
    // Writes the curve's header and its point body, then seeks to one less than the DB_RTN value
    // read after DB_EOF. Reading that record back leaves the control block where DAEN_CHECK reads
    // from.
    DB_EOF(cb);
    shape_rec r{};
    r.conta = {{PKD_CONTA, 1, 1, 1}, {}};
    DB_WRITE_EX(cb, r);
    DB_PUT(cb, pts.data(), static_cast<int32_t>(pts.size() * sizeof(conta_point_rec)));
    int32_t n = 0;
    DB_EOF(cb);
    DB_RTN(cb, n);
    DB_SEEK(cb, n - 1);
    shape_rec back{};
    DB_READ_EX(cb, back);
}

std::vector<conta_point_rec> EllipsePoints(int count, double rx, double ry, double skew = 0) {
    std::vector<conta_point_rec> pts;
    for (int i = 0; i < count; ++i) {
        // Angles use i % 16, so point 16 repeats point 0 and closes the curve, and point 17 in an
        // 18-point list repeats point 1. Every point is centred on (5, 7).
        const double a = 2 * 3.14159265358979323846 * (i % 16) / 16;
        pts.push_back({5 + rx * std::cos(a), 7 + ry * std::sin(a), 0, 0, 0});
    }
    // Moves only point 3, which breaks the symmetry with point 11 on the opposite side.
    if (skew != 0) pts[3].X += skew;
    return pts;
}

TEST_F(MainFlow, EllipseTestTakesOnlyClosedCentrallySymmetricSeventeenPoints) {
    struct Case {
        const char* what;
        std::vector<conta_point_rec> pts;
        bool ellipse;
        double dx, dy, ratio;
    };
    std::vector<conta_point_rec> open = EllipsePoints(17, 10, 4);
    // Moving the last point by 0.001 leaves the curve open.
    open[16].X += 0.001;
    const Case cases[] = {
        {"wide", EllipsePoints(17, 10, 4), true, 10, 0, 0.4},
        {"tall: axis through points 5 and 13", EllipsePoints(17, 4, 10), true, 0, 10, 0.4},
        {"circle", EllipsePoints(17, 3, 3), true, 3, 0, 1.0},
        {"16 points", EllipsePoints(16, 10, 4), false, 0, 0, 0},
        {"18 points", EllipsePoints(18, 10, 4), false, 0, 0, 0},
        {"one point off", EllipsePoints(17, 10, 4, 0.01), false, 0, 0, 0},
        {"not closed", open, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CurveRecord(cb_, c.pts);
        double cx = 0, cy = 0, dx = 0, dy = 0, ratio = -1;
        // The point count is passed as int16_t, alongside the control block left on the curve's
        // body by CurveRecord.
        const bool got = DAEN_CHECK(cb_, static_cast<int16_t>(c.pts.size()), cx, cy, dx, dy, ratio);
        EXPECT_EQ(got, c.ellipse) << c.what;
        // The centre, axis and ratio are only checked when both the result and the case say
        // ellipse.
        if (!got || !c.ellipse) continue;
        EXPECT_NEAR(cx, 5, 1e-9) << c.what;
        EXPECT_NEAR(cy, 7, 1e-9) << c.what;
        EXPECT_NEAR(dx, c.dx, 1e-9) << c.what;
        EXPECT_NEAR(dy, c.dy, 1e-9) << c.what;
        EXPECT_NEAR(ratio, c.ratio, 1e-9) << c.what;
    }
}

}  // namespace
