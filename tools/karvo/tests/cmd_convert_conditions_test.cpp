// The stored DXF conditions across runs of `karvo convert` in one root, as a
// user takes them: a run stores the choices it gives and keeps every other
// value stored, the host's own pen table and line-kind and layer tables
// among them, and the input font is kept until it is given again. Checked on
// what the conversions write: the DXF as python3-ezdxf reads it (colours and
// line types), the new draft's layers and the fonts and line pitches of its
// VXR file. Also `karvo demo`, which leaves the stored conditions as it found
// them, and `karvo help convert`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "karvo_run.h"
#include "karvo_testing/python.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void PutI16(std::string& b, size_t at, int16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void PutName(std::string& b, size_t at, const std::string& name, size_t cap) {
    b[at] = static_cast<char>(name.size());
    b.replace(at + 1, cap, name + std::string(cap - name.size(), '\0'));
}
void PutF64(std::string& b, size_t at, double v) { std::memcpy(&b[at], &v, sizeof v); }

class KarvoConvertConditions : public KarvoRun {
protected:
    fs::path Work() const { return root_.path() / "work"; }
    fs::path Conditions(const char* name) const { return root_.DriveC() / "KARVO" / "DRFCNV" / name; }
    bool Shows(const std::string& text) const { return out_.find(text) != std::string::npos; }
    // Runs dxf_conditions.py beside this test; its exit code, standard output
    // in `out`.
    int Script(const std::string& args, std::string& out) {
        const fs::path file = Work() / "script.txt";
        const std::string cmd = "'" + karvo_testing::Python3() + "' '" + karvo_test_source_dir() +
                                "/tools/karvo/tests/dxf_conditions.py' " + args + " > '" + file.string() +
                                "'";
        const int status = std::system(cmd.c_str());
        out = ReadText(file);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    // Runs "work/i.dxf" through dxf2draft with font and dimension choices,
    // and the user's input conditions set between runs.
    void RunsOverTheInputConditions();
    // `karvo convert ROAD IN OUT OPTIONS...`; its exit code.
    int Convert(const std::string& road, const std::string& in, const std::string& out,
                const std::vector<std::string>& options) {
        std::vector<std::string> args = {"convert", road, in, out};
        args.insert(args.end(), options.begin(), options.end());
        return Run(args);
    }
};

// The host's condition dialog, as a user sets the output conditions in it:
// pens 1 and 2 (and paints 1 and 2) as DXF colours 5 and 6 in a table of 256
// pens, draft line kind 2 as the line type BORDER of the user's line-type
// file, and two decimals.
void UserOutputConditions(const fs::path& conditions, const fs::path& ltypes) {
    std::string b = ReadText(conditions);
    ASSERT_EQ(b.size(), 27125u);
    PutI16(b, 19, 2);  // digits
    PutI16(b, 21, 1);  // one line kind
    PutI16(b, 23, 2);
    PutName(b, 25, "BORDER", 32);
    PutI16(b, 3523, 3);  // 256 pens
    for (int16_t pen = 1; pen <= 256; ++pen) {
        const int16_t colour = pen == 1 ? 5 : pen == 2 ? 6 : pen;
        PutI16(b, 3523 + 2 + (pen - 1) * 4, colour);
        PutI16(b, 3523 + 4 + (pen - 1) * 4, colour);
    }
    WriteText(conditions, b);
    WriteText(ltypes,
              "  0\r\nLTYPE\r\n  2\r\nBORDER\r\n 70\r\n     0\r\n  3\r\nBorder __ . __\r\n 72\r\n    65\r\n"
              " 73\r\n     2\r\n 40\r\n3.0\r\n 49\r\n2.0\r\n 49\r\n-1.0\r\n  0\r\nENDTAB\r\n");
}

// Lines in colours 1, 2 and 3 (the last dashed: draft line kind 2), a line
// ending at 100/3 and a fill in colour 2, read into a draft and written back
// as DXF run after run. The user's pen table, line type and digits, set in
// the stored conditions after the first run, hold for every later run,
// whether it stores the conditions again (with other choices) or not.
TEST_F(KarvoConvertConditions, TheUsersOutputConditionsHoldWhenOtherChoicesAreStored) {
    fs::create_directories(Work());
    std::string made;
    const int code = Script("make '" + (Work() / "c.dxf").string() + "'", made);
    if (code == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(code, 0) << made;
    ASSERT_EQ(Run({"convert", "dxf2draft", "c.dxf", "c.drf"}), 0) << out_;
    const std::string standard =
        "LINE 1 CONTINUOUS\nLINE 2 CONTINUOUS\nLINE 3 HASEN1\nLINE 4 CONTINUOUS\nHATCH 2 CONTINUOUS\n";
    const std::string users =
        "LINE 5 CONTINUOUS\nLINE 6 CONTINUOUS\nLINE 3 BORDER\nLINE 4 CONTINUOUS\nHATCH 6 CONTINUOUS\n";
    // Version 12 writes no fills.
    const std::string users12 = "LINE 5 CONTINUOUS\nLINE 6 CONTINUOUS\nLINE 3 BORDER\nLINE 4 CONTINUOUS\n";
    const struct {
        const char* what;
        bool user_edit;  // the user's conditions are set before the run
        std::vector<std::string> options;
        std::string entities, end;  // as ezdxf reads them; the line's end
    } steps[] = {
        {"the writer's own conditions", false, {"--dxf-version", "14"}, standard, "33.333333"},
        {"the user's conditions", true, {}, users, "33.33"},
        {"stored again with the version", false, {"--dxf-version", "14"}, users, "33.33"},
        {"stored with other choices",
         false,
         {"--dxf-version", "12", "--font", "4,0", "--text-placement", "1,3", "--explode-dimensions"},
         users12,
         "33.33"},
        {"stored with the default choices",
         false,
         {"--dxf-version", "14", "--font", "STANDARD", "--text-placement", "0,5", "--dimension-entities"},
         users,
         "33.33"},
        {"not stored", false, {}, users, "33.33"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.user_edit) UserOutputConditions(Conditions("DXFOUT.XXX"), Conditions("DXFLTYPE.TXT"));
        ASSERT_EQ(Convert("draft2dxf", "c.drf", "o.dxf", s.options), 0) << out_ << err_;
        std::string read;
        ASSERT_EQ(Script("read '" + (Work() / "o.dxf").string() + "'", read), 0) << read;
        EXPECT_EQ(read, s.entities);
        const std::string dxf = ReadText(Work() / "o.dxf");
        EXPECT_NE(dxf.find(" 11\r\n" + s.end + "\r\n"), std::string::npos);
    }
}

// An entities-and-tables DXF: the layer BOUNDARY before layer 0, a line of
// the line type DASHED2 on it, a line on 0, and texts of the styles STANDARD
// and MINCHO on 0.
constexpr const char* kInputDxf =
    "  0\r\nSECTION\r\n  2\r\nTABLES\r\n"
    "  0\r\nTABLE\r\n  2\r\nLTYPE\r\n 70\r\n1\r\n"
    "  0\r\nLTYPE\r\n  2\r\nDASHED2\r\n 70\r\n0\r\n  3\r\n__ __\r\n 72\r\n65\r\n 73\r\n2\r\n 40\r\n0.75\r\n"
    " 49\r\n0.5\r\n 49\r\n-0.25\r\n  0\r\nENDTAB\r\n"
    "  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n2\r\n"
    "  0\r\nLAYER\r\n  2\r\nBOUNDARY\r\n 70\r\n0\r\n 62\r\n3\r\n  6\r\nCONTINUOUS\r\n"
    "  0\r\nLAYER\r\n  2\r\n0\r\n 70\r\n0\r\n 62\r\n7\r\n  6\r\nCONTINUOUS\r\n  0\r\nENDTAB\r\n"
    "  0\r\nTABLE\r\n  2\r\nSTYLE\r\n 70\r\n2\r\n"
    "  0\r\nSTYLE\r\n  2\r\nSTANDARD\r\n 70\r\n0\r\n 40\r\n0\r\n 41\r\n1\r\n 50\r\n0\r\n 71\r\n0\r\n "
    "42\r\n2.5\r\n"
    "  3\r\ntxt\r\n  4\r\n\r\n"
    "  0\r\nSTYLE\r\n  2\r\nMINCHO\r\n 70\r\n0\r\n 40\r\n0\r\n 41\r\n1\r\n 50\r\n0\r\n 71\r\n0\r\n "
    "42\r\n2.5\r\n"
    "  3\r\nmsmincho.ttf\r\n  4\r\n\r\n  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
    "  0\r\nLINE\r\n  8\r\nBOUNDARY\r\n  6\r\nDASHED2\r\n 10\r\n0\r\n 20\r\n0\r\n 11\r\n100\r\n 21\r\n0\r\n"
    "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n10\r\n 11\r\n100\r\n 21\r\n10\r\n"
    "  0\r\nTEXT\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n20\r\n 40\r\n2.5\r\n  1\r\nSTD\r\n  7\r\nSTANDARD\r\n"
    "  0\r\nTEXT\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n30\r\n 40\r\n2.5\r\n  1\r\nMIN\r\n  7\r\nMINCHO\r\n"
    "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

// The host's condition dialog, as a user sets the input conditions in it:
// the line type DASHED2 as draft line kind 2 of pitches 4 and 2, DXF layer
// "0" as draft layer 1 and BOUNDARY as draft layer 5 named KYOKAI. The
// dimension option stays as stored.
void UserInputConditions(const fs::path& conditions) {
    std::string b = ReadText(conditions);
    ASSERT_EQ(b.size(), 61576u);
    PutI16(b, 17, 1);
    PutName(b, 19, "DASHED2", 16);
    PutI16(b, 19 + 17, 2);
    PutF64(b, 19 + 19, 4.0);
    PutF64(b, 19 + 27, 2.0);
    PutF64(b, 19 + 35, 0.0);
    PutI16(b, 5343, 2);
    PutName(b, 5345, "0", 32);
    PutI16(b, 5345 + 33, 1);
    PutName(b, 5345 + 35, "", 16);
    PutName(b, 5345 + 52, "BOUNDARY", 32);
    PutI16(b, 5345 + 52 + 33, 5);
    PutName(b, 5345 + 52 + 35, "KYOKAI", 16);
    WriteText(conditions, b);
}

// Each text of a VXR file with the draft font it is written in ("STD 101"):
// a FONT line sets the font of the texts after it, 0 before the first.
std::string TextFonts(const std::string& vxr) {
    std::istringstream in(vxr);
    std::string line, font = "0", found;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("FONT,", 0) == 0) font = line.substr(5);
        if (line.rfind("MOJI,", 0) == 0) found += line.substr(line.find('"')) + " " + font + "\n";
    }
    return found;
}

// The line-kind records (SEN,2,...) of a VXR file.
std::string DashLines(const std::string& vxr) {
    std::istringstream in(vxr);
    std::string line, found;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("SEN,2,", 0) == 0) found += line + "\n";
    }
    return found;
}

// A DXF read run after run: layer 0 is draft layer 1 and DASHED2 the
// draft's dashed line of the new draft's pitches (the input conditions'
// defaults) whatever the runs store; --font N gives the texts font N and
// holds for later runs until --font 0 brings back the default of a new root,
// whether input conditions are stored or not; the user's line-kind and layer
// tables, set in the stored conditions, hold through runs that store the
// font or the dimension option.
TEST_F(KarvoConvertConditions, TheInputConditionsAndTheFontHoldAcrossRuns) {
    WriteText(Work() / "i.dxf", kInputDxf);
    RunsOverTheInputConditions();
}

// The same texts, lines and layers in a file of entities only (no HEADER, no
// TABLES), as field programs write it: no STYLE table names STANDARD.
TEST_F(KarvoConvertConditions, TheFontReachesTheTextsOfAFileWithoutTables) {
    const std::string whole = kInputDxf;
    WriteText(Work() / "i.dxf", whole.substr(whole.find("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n")));
    RunsOverTheInputConditions();
}

void KarvoConvertConditions::RunsOverTheInputConditions() {
    const std::string standard_layers = "  layer 1 \"\"\n  layer 2 \"BOUNDARY\"\n";
    const std::string user_layers = "  layer 1 \"\"\n  layer 5 \"KYOKAI\"\n";
    const struct {
        const char* what;
        bool user_edit;
        std::vector<std::string> options;
        std::string layers, dashes, fonts;
        bool stored;  // input conditions stored after the run
    } steps[] = {
        {"nothing stored", false, {}, standard_layers, "SEN,2,2.00,1.00\n", "\"STD\" 0\n\"MIN\" 0\n", false},
        {"a font",
         false,
         {"--font", "3"},
         standard_layers,
         "SEN,2,2.00,1.00\n",
         "\"STD\" 101\n\"MIN\" 101\n",
         false},
        {"the font kept",
         false,
         {},
         standard_layers,
         "SEN,2,2.00,1.00\n",
         "\"STD\" 101\n\"MIN\" 101\n",
         false},
        {"dimensions stored",
         false,
         {"--dimension-primitives"},
         standard_layers,
         "SEN,2,2.00,1.00\n",
         "\"STD\" 101\n\"MIN\" 101\n",
         true},
        {"another font over them",
         false,
         {"--font", "2"},
         standard_layers,
         "SEN,2,2.00,1.00\n",
         "\"STD\" 2\n\"MIN\" 2\n",
         true},
        {"the default font again",
         false,
         {"--font", "0"},
         standard_layers,
         "SEN,2,2.00,1.00\n",
         "\"STD\" 0\n\"MIN\" 0\n",
         true},
        {"the user's tables", true, {}, user_layers, "SEN,2,4.00,2.00\n", "\"STD\" 0\n\"MIN\" 0\n", true},
        {"the user's tables with a font",
         false,
         {"--font", "1", "--dimension-blocks"},
         user_layers,
         "SEN,2,4.00,2.00\n",
         "\"STD\" 1\n\"MIN\" 1\n",
         true},
        {"both kept", false, {}, user_layers, "SEN,2,4.00,2.00\n", "\"STD\" 1\n\"MIN\" 1\n", true},
        {"back to the default font",
         false,
         {"--font", "0", "--dimension-primitives"},
         user_layers,
         "SEN,2,4.00,2.00\n",
         "\"STD\" 0\n\"MIN\" 0\n",
         true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.user_edit) UserInputConditions(Conditions("DXFIN.XXX"));
        ASSERT_EQ(Convert("dxf2draft", "i.dxf", "i.drf", s.options), 0) << out_ << err_;
        const size_t layers = out_.find("  layer ");
        ASSERT_NE(layers, std::string::npos) << out_;
        EXPECT_EQ(out_.substr(layers, out_.find("  records") - layers), s.layers);
        EXPECT_EQ(fs::exists(Conditions("DXFIN.XXX")), s.stored);
        ASSERT_EQ(Run({"convert", "draft2vxr", "i.drf", "i.vxr"}), 0) << out_;
        const std::string vxr = ReadText(Work() / "i.vxr");
        EXPECT_EQ(DashLines(vxr), s.dashes);
        EXPECT_EQ(TextFonts(vxr), s.fonts);
    }
    // The stored dimension option is the last one given.
    EXPECT_EQ(ReadText(Conditions("DXFIN.XXX"))[57811 + 7], 0);
}

// A stored condition file of another size than the converter's is no
// condition file of its: every run says so, runs on the defaults (with the
// choices it gives, for itself only) and leaves the file as it was, whether
// the run would store a choice or not.
TEST_F(KarvoConvertConditions, AConditionFileOfAnotherSizeIsToldAndLeftAsItIs) {
    WriteText(Work() / "i.dxf", kInputDxf);
    ASSERT_EQ(Run({"draft", "sample", "s.drf"}), 0) << out_;
    // The files the converter stores, with one byte more.
    ASSERT_EQ(Convert("draft2dxf", "s.drf", "s.dxf", {"--dxf-version", "13"}), 0) << out_ << err_;
    ASSERT_EQ(Convert("dxf2draft", "i.dxf", "i.drf", {"--dimension-primitives"}), 0) << out_ << err_;
    const std::string out_file = ReadText(Conditions("DXFOUT.XXX")) + "X";
    const std::string in_file = ReadText(Conditions("DXFIN.XXX")) + "X";
    WriteText(Conditions("DXFOUT.XXX"), out_file);
    WriteText(Conditions("DXFIN.XXX"), in_file);
    const std::string told_out =
        "karvo convert: C:\\KARVO\\DRFCNV\\DXFOUT.XXX is not a condition file of 27125 bytes (it has 27126): "
        "it is left as it is, and this run uses the defaults";
    const std::string told_in =
        "karvo convert: C:\\KARVO\\DRFCNV\\DXFIN.XXX is not a condition file of 61576 bytes (it has 61577): "
        "it is left as it is, and this run uses the defaults";
    const std::string not_stored = " with the choices given, which are not stored\n";
    const struct {
        const char* road;
        std::vector<std::string> options;
        std::string told;
        const char* version;  // the DXF written, when the run writes one
    } runs[] = {
        {"draft2dxf", {}, told_out + "\n", nullptr},
        {"draft2dxf", {"--dxf-version", "12"}, told_out + not_stored, "AC1009"},
        {"draft2dxf", {"--dxf-version", "14", "--font", "2,0"}, told_out + not_stored, "AC1014"},
        {"dxf2draft", {}, told_in + "\n", nullptr},
        {"dxf2draft", {"--font", "3"}, told_in + "\n", nullptr},
        {"dxf2draft", {"--dimension-primitives"}, told_in + not_stored, nullptr},
        {"dxf2draft", {"--dimension-blocks", "--font", "0"}, told_in + not_stored, nullptr},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(std::string(r.road) + " " + (r.options.empty() ? "" : r.options[0]));
        const bool dxf_out = std::string(r.road) == "draft2dxf";
        fs::remove(Work() / "o.dxf");
        ASSERT_EQ(dxf_out ? Convert(r.road, "s.drf", "o.dxf", r.options)
                          : Convert(r.road, "i.dxf", "i.drf", r.options),
                  0)
            << out_ << err_;
        EXPECT_NE(err_.find(r.told), std::string::npos) << err_;
        EXPECT_EQ(ReadText(Conditions("DXFOUT.XXX")), out_file);
        EXPECT_EQ(ReadText(Conditions("DXFIN.XXX")), in_file);
        if (r.version != nullptr) {
            EXPECT_NE(
                ReadText(Work() / "o.dxf").find("$ACADVER\r\n  1\r\n" + std::string(r.version) + "\r\n"),
                std::string::npos);
        }
    }
}

// A condition folder that cannot hold the conditions (a file in its place):
// a run that has to store them says which file could not be stored and
// converts nothing, and a font given to it is not kept, so later runs
// without a choice convert as before.
TEST_F(KarvoConvertConditions, ConditionsThatCannotBeStoredAreToldAndChangeNothing) {
    WriteText(Work() / "i.dxf", kInputDxf);
    ASSERT_EQ(Run({"draft", "sample", "s.drf"}), 0) << out_;
    fs::remove_all(Conditions(""));
    WriteText(Conditions("").parent_path(), "not a folder");
    const fs::path ini = root_.DriveC() / "KARVO" / "SYSTEM" / "KARVO.INI";
    const std::string ini_before = fs::exists(ini) ? ReadText(ini) : std::string();
    const struct {
        const char* road;
        std::vector<std::string> options;
        const char* file;
    } runs[] = {
        {"dxf2draft", {"--font", "3"}, "DXFIN.XXX"},
        {"dxf2draft", {"--dimension-primitives"}, "DXFIN.XXX"},
        {"draft2dxf", {"--dxf-version", "13"}, "DXFOUT.XXX"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(std::string(r.road) + " " + r.options[0]);
        const bool dxf_out = std::string(r.road) == "draft2dxf";
        const fs::path made = Work() / (dxf_out ? "o.dxf" : "o.drf");
        fs::remove(made);
        EXPECT_NE(Convert(r.road, dxf_out ? "s.drf" : "i.dxf", made.filename().string(), r.options), 0);
        EXPECT_NE(err_.find(std::string(
                                "karvo convert: the conditions could not be stored in C:\\KARVO\\DRFCNV\\") +
                            r.file + " (result "),
                  std::string::npos)
            << err_;
        EXPECT_FALSE(fs::exists(made));
        EXPECT_EQ(fs::exists(ini) ? ReadText(ini) : std::string(), ini_before);
    }
    // Runs that store nothing still convert.
    ASSERT_EQ(Convert("dxf2draft", "i.dxf", "o.drf", {}), 0) << out_ << err_;
    ASSERT_EQ(Convert("draft2dxf", "s.drf", "o.dxf", {}), 0) << out_ << err_;
}

// A demo in a root with conditions of the user's own leaves them as they
// were, and a demo in a new root leaves none; its draft read from DXF has
// layer 0 on draft layer 1.
TEST_F(KarvoConvertConditions, TheDemoLeavesTheStoredConditionsAsItFoundThem) {
    for (const bool users : {true, false}) {
        SCOPED_TRACE(users ? "the user's conditions" : "none stored");
        fs::remove(Conditions("DXFOUT.XXX"));
        fs::remove(Conditions("DXFIN.XXX"));
        if (users) {
            WriteText(Work() / "i.dxf", kInputDxf);
            ASSERT_EQ(Run({"draft", "sample", "s.drf"}), 0) << out_;
            ASSERT_EQ(Run({"convert", "draft2dxf", "s.drf", "s.dxf", "--dxf-version", "13",
                           "--explode-dimensions"}),
                      0)
                << out_;
            ASSERT_EQ(Run({"convert", "dxf2draft", "i.dxf", "i.drf", "--dimension-primitives"}), 0) << out_;
            ASSERT_EQ(Run({"convert", "dxf2draft", "i.dxf", "i.drf", "--dimension-blocks"}), 0) << out_;
        }
        const std::string out_before = ReadText(Conditions("DXFOUT.XXX"));
        const std::string in_before = ReadText(Conditions("DXFIN.XXX"));
        ASSERT_EQ(Run({"demo"}), 0) << out_;
        const size_t step =
            out_.find("convert dxf2draft C:\\CONVERT\\SAMPLE.DXF -> C:\\CONVERT\\FROMDXF.DRF: 0 OK");
        ASSERT_NE(step, std::string::npos) << out_;
        const size_t first = out_.find("  layer 1 ", step);
        ASSERT_NE(first, std::string::npos) << out_.substr(step, 400);
        EXPECT_EQ(out_.compare(first, 13, "  layer 1 \"\"\n"), 0) << out_.substr(step, 400);
        EXPECT_TRUE(Shows("the stored DXF conditions are as they were before the demo\n")) << out_;
        EXPECT_EQ(fs::exists(Conditions("DXFOUT.XXX")), users);
        EXPECT_EQ(fs::exists(Conditions("DXFIN.XXX")), users);
        EXPECT_EQ(ReadText(Conditions("DXFOUT.XXX")), out_before);
        EXPECT_EQ(ReadText(Conditions("DXFIN.XXX")), in_before);
    }
}

// An option of the other DXF road is refused with a line that says which
// road takes it, and a choice of the DXF output without --dxf-version with
// the line that says it is stored with the version.
TEST_F(KarvoConvertConditions, AnOptionGivenWhereItDoesNotBelongIsToldWhereItDoes) {
    const std::string writer_options =
        "karvo convert: --text-placement, --font FONT,BFONT|STANDARD, --explode-dimensions, "
        "--dimension-entities and --draft-layer-names ";
    const struct {
        std::vector<std::string> args;
        std::string told;
    } cases[] = {
        {{"dxf2draft", "a.dxf", "b.drf", "--font", "3,0"},
         writer_options + "are for draft2dxf (dxf2draft takes --font N, one number)"},
        {{"dxf2draft", "a.dxf", "b.drf", "--text-placement", "1,1"},
         writer_options + "are for draft2dxf (dxf2draft takes --font N, one number)"},
        {{"draft2vxr", "a.drf", "b.vxr", "--font", "STANDARD"}, writer_options + "are for draft2dxf"},
        {{"draft2dxf", "a.drf", "b.dxf", "--font", "3,0"}, writer_options + "are stored with --dxf-version"},
        {{"dxf2draft", "a.dxf", "b.drf", "--dxf-version", "14"},
         "karvo convert: --dxf-version is for draft2dxf"},
        {{"draft2dxf", "a.drf", "b.dxf", "--font", "3"},
         "karvo convert: --paper, --auto-scale, --scale, --pen-suffix, --font N, --dimension-primitives and "
         "--dimension-blocks are for dxf2draft (draft2dxf takes --font FONT,BFONT|STANDARD)"},
        {{"draft2vxr", "a.drf", "b.vxr", "--paper", "297x420"},
         "karvo convert: --paper, --auto-scale, --scale, --pen-suffix, --font N, --dimension-primitives and "
         "--dimension-blocks are for dxf2draft"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args[0] + " " + c.args[3] + " " + c.args[4]);
        EXPECT_EQ(Run(args), 2);
        // The line after the one that says a new root was made, if any.
        const size_t last = err_.rfind('\n', err_.size() - 2);
        EXPECT_EQ(err_.substr(last == std::string::npos ? 0 : last + 1), c.told + "\n");
    }
}

// `karvo help convert` gives every option of its usage a line of its own,
// and says what is stored and what the placement and font values mean.
TEST_F(KarvoConvertConditions, HelpListsEveryOption) {
    ASSERT_EQ(Run({"help", "convert"}), 0) << err_;
    const std::string usage = out_.substr(0, out_.find('\n'));
    std::set<std::string> options;
    const std::regex option("--[a-z-]+");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator();
         ++it)
        options.insert(it->str());
    options.erase("--root");
    for (const char* o : {"--dxf-version", "--dimension-entities", "--dimension-blocks", "--font"})
        EXPECT_EQ(options.count(o), 1u) << o;
    for (const std::string& o : options) EXPECT_TRUE(Shows("\n  " + o + " ")) << o;
    for (const char* text : {"DXFOUT.XXX", "DXFIN.XXX", "[DXFIN] Font", "(default 0,5)",
                             "5 one TEXT per character", "0 the default", "--font STANDARD"})
        EXPECT_TRUE(Shows(text)) << text;
}

}  // namespace
