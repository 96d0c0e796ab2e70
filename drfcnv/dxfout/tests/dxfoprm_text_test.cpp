// TEXT entities: blank trimming with the start and end moved, the spread test
// and the placement method per font, caret escaping, width factors, group 72
// per method, one TEXT per character, and the subclass markers per version.
#include <cmath>

#include "dxfoprm_fixture.h"

using namespace dxfoprm_test;

namespace {

double Num(const std::string& s) { return std::stod(s); }

// Conditions of the version with one font entry for font 0 (and 10).
dxfout_joken_rec Conditions(int16_t version, const char* han, int8_t haiti, int8_t kinto, double ritu = 1.0) {
    dxfout_joken_rec rec;
    rec.Base.Version = version;
    rec.font = {{0, "STANDARD", han, "", haiti, kinto, ritu}, {10, "STANDARD", han, "", haiti, kinto, ritu}};
    return rec;
}

// A text of font 0 (single-byte characters full wide: 5 per character at
// size 5) from (sx, 0) to (ex, 0).
shape_string Text(double sx, double ex, double ratio = 1.0, int16_t font = 0, double dir = 0) {
    return shape_string{Head(PKD_STRING), font, 5.0, ratio, 0, 0, sx, 0, ex, 0, dir};
}

Groups Write(int16_t version, const char* han, int8_t haiti, int8_t kinto, const shape_string& s,
             const std::string& text, double ritu = 1.0) {
    Fixture f;
    f.StartWith(Conditions(version, han, haiti, kinto, ritu));
    PKD_STRING_PUT(f.cb, s, text, f.rtn);
    return f.Written();
}

TEST(DxfTexts, BlanksAreTrimmedAndTheEndsMovedIn) {
    const struct {
        const char* what;
        std::string text;
        double ex;  // span end; the natural length when not spread
        int8_t method;
        std::string written;
        double sx, wx;  // start written, and end written (TEXT_RIGHT)
    } cases[] = {
        {"leading half-width", "  AB", 20, TEXT_LEFT, "AB", 10, 20},
        {"full-width then half-width", "　 AB", 20, TEXT_LEFT, " AB", 5, 20},
        {"trailing", "AB  ", 20, TEXT_RIGHT, "AB", 0, 10},
        {"trailing full-width", "AB　", 15, TEXT_RIGHT, "AB", 0, 10},
        // 82 81 40: the bytes 81 40 end "ａ@" but are no full-width blank.
        {"second byte 81 then @", "ａ@", 10, TEXT_RIGHT, "ａ@", 0, 10},
        {"only blanks", "  ", 10, TEXT_LEFT, "", 10, 10},
    };
    for (const auto& c : cases) {
        Groups g = Write(14, "TXT", c.method, TEXT_FIT, Text(0, c.ex), c.text);
        ASSERT_EQ(ValuesOf(g, 1).size(), 1u) << c.what;
        EXPECT_EQ(ValuesOf(g, 1)[0], c.written) << c.what;
        EXPECT_NEAR(Num(ValuesOf(g, 10)[0]), c.sx, 1e-9) << c.what;
        if (c.method == TEXT_RIGHT) {
            EXPECT_EQ(ValuesOf(g, 72), std::vector<std::string>{"     2"}) << c.what;
            EXPECT_NEAR(Num(ValuesOf(g, 11)[0]), c.wx, 1e-9) << c.what;
        }
    }
}

TEST(DxfTexts, SpreadOrTurnedTextsTakeTheSpreadMethodUntrimmed) {
    // Natural length 20, span 30: spread.
    Groups g = Write(14, "TXT", TEXT_LEFT, TEXT_LR, Text(0, 30), "  AB");
    EXPECT_EQ(ValuesOf(g, 1), std::vector<std::string>{"  AB"});
    EXPECT_EQ(ValuesOf(g, 72), std::vector<std::string>{"     3"});
    EXPECT_EQ(ValuesOf(g, 11), std::vector<std::string>{"30.000000"});
    // Turned characters, unspread: the spread method too.
    g = Write(14, "TXT", TEXT_LEFT, TEXT_FIT, Text(0, 10, 1.0, 0, 0.5), "AB");
    EXPECT_EQ(ValuesOf(g, 72), std::vector<std::string>{"     5"});
    // A direction of -2 pi is brought to 0: upright, the ordinary method.
    g = Write(14, "TXT", TEXT_CENTER, TEXT_FIT, Text(0, 10, 1.0, 0, -2 * drfcnv::kPi), "AB");
    EXPECT_EQ(ValuesOf(g, 72), std::vector<std::string>{"     1"});
    EXPECT_EQ(ValuesOf(g, 11), std::vector<std::string>{"5.000000"});
}

// A span off its natural length by what the 5 decimals of a VXR file make of
// it (up to 2.83e-5) is no spread: the text stays one TEXT of the ordinary
// method. Further off it is spread, here one TEXT per character.
TEST(DxfTexts, SpansWithinTheVxrResolutionAreNotSpread) {
    const struct {
        double ex;
        size_t texts;
    } cases[] = {{10.0, 1},        {10 - 2.9e-5, 1}, {10 + 2.9e-5, 1}, {10 + 3.9e-5, 1},
                 {10 - 4.2e-5, 2}, {10 + 4.2e-5, 2}, {10.001, 2}};
    for (const auto& c : cases) {
        Groups g = Write(14, "TXT", TEXT_LEFT, TEXT_DIV, Text(0, c.ex), "AB");
        EXPECT_EQ(ValuesOf(g, 1).size(), c.texts) << c.ex;
    }
    // At a point far from the origin, a baseline turned by 315 degrees whose
    // ends are cut to 5 decimals, as a VXR file holds them: 1.1e-5 short.
    const double a = 315 * drfcnv::kPi / 180, sx = -44407.89756844437, sy = 15280.605099656357;
    const auto cut = [](double v) { return std::trunc(v * 1e5) / 1e5; };
    shape_string t{Head(PKD_STRING), 0, 5.0, 1.0, 0, 0, cut(sx), cut(sy), cut(sx + 10 * std::cos(a)),
                   cut(sy + 10 * std::sin(a)), 0};
    ASSERT_GT(std::fabs(std::hypot(t.ex - t.sx, t.ey - t.sy) - 10), 1e-5);
    EXPECT_EQ(ValuesOf(Write(14, "TXT", TEXT_LEFT, TEXT_DIV, t, "AB"), 1), std::vector<std::string>{"AB"});
    // In entity coordinates four times the paper's, the file's resolution
    // grows with them: 2.9e-5 on paper is 1.16e-4 in the entity and still
    // no spread; 5e-5 on paper is.
    for (const auto& [paper_end, texts] :
         {std::pair{2.5 + 2.9e-5, size_t{1}}, std::pair{2.5 + 5e-5, size_t{2}}}) {
        Fixture f;
        f.DefineLayer(1, "A", 0, 0, 0.25);
        f.StartWith(Conditions(14, "TXT", TEXT_LEFT, TEXT_DIV), COORD_ENTITY);
        shape_string q{Head(PKD_STRING), 0, 1.25, 1.0, 0, 0, 0, 0, paper_end, 0, 0};
        PKD_STRING_PUT(f.cb, q, "AB", f.rtn);
        EXPECT_EQ(ValuesOf(f.Written(), 1).size(), texts) << paper_end;
    }
}

// The host measures a text with every character one height (times the width
// ratio) wide, or with single-byte characters half that under its half-width
// rule; a text that spans either length is written whole, whatever its font
// draws. A text spread past every such length goes character by character,
// spread from the start of its span to the end. Font 10 draws single-byte
// characters half wide (2.5 at size 5), font 0 full wide.
TEST(DxfTexts, TextsSpanningAHostLengthAreWholeAndSpreadOnesGoPerCharacter) {
    const struct {
        const char* what;
        int16_t font;
        std::string text;
        double ex, ratio;
        std::vector<std::string> texts, xs;  // written, and where
    } cases[] = {
        {"natural length", 10, "AB", 5, 1.0, {"AB"}, {"0.000000"}},
        {"every character one height", 10, "AB", 10, 1.0, {"AB"}, {"0.000000"}},
        {"within the file's resolution", 10, "AB", 10 + 3e-5, 1.0, {"AB"}, {"0.000000"}},
        {"with the width ratio", 10, "AB", 8, 0.8, {"AB"}, {"0.000000"}},
        {"double-byte and single-byte", 10, "A測", 10, 1.0, {"A測"}, {"0.000000"}},
        {"half-width rule, full font", 0, "AB", 5, 1.0, {"AB"}, {"0.000000"}},
        {"spread past both", 10, "AB", 20, 1.0, {"A", "B"}, {"0.000000", "17.500000"}},
        {"three spread", 10, "ABC", 25, 1.0, {"A", "B", "C"}, {"0.000000", "11.250000", "22.500000"}},
        {"shorter than both", 0, "AB", 4, 1.0, {"A", "B"}, {"0.000000", "-1.000000"}},
        {"between the two", 0, "AB", 7.5, 1.0, {"A", "B"}, {"0.000000", "2.500000"}},
    };
    for (const auto& c : cases) {
        Groups g = Write(14, "BIGFONT", TEXT_LEFT, TEXT_DIV, Text(0, c.ex, c.ratio, c.font), c.text);
        EXPECT_EQ(ValuesOf(g, 1), c.texts) << c.what;
        EXPECT_EQ(ValuesOf(g, 10), c.xs) << c.what;
    }
    // Blanks of a text that spans the host's length are as wide as the host
    // draws them: one height each.
    Groups g = Write(14, "BIGFONT", TEXT_LEFT, TEXT_DIV, Text(0, 15, 1.0, 10), " AB");
    EXPECT_EQ(ValuesOf(g, 1), std::vector<std::string>{"AB"});
    EXPECT_EQ(ValuesOf(g, 10), std::vector<std::string>{"5.000000"});
    g = Write(14, "BIGFONT", TEXT_RIGHT, TEXT_DIV, Text(0, 15, 1.0, 10), "AB　");
    EXPECT_EQ(ValuesOf(g, 1), std::vector<std::string>{"AB"});
    EXPECT_EQ(ValuesOf(g, 11), std::vector<std::string>{"10.000000"});
}

TEST(DxfTexts, Group72PerMethodAndOneTextPerCharacterForDivision) {
    const struct {
        int8_t method;
        std::vector<std::string> g72;
    } cases[] = {{TEXT_LEFT, {}},       {TEXT_RIGHT, {"     2"}}, {TEXT_CENTER, {"     1"}},
                 {TEXT_LR, {"     3"}}, {TEXT_FIT, {"     5"}},   {7, {}}};
    for (const auto& c : cases) {
        Groups g = Write(14, "TXT", c.method, c.method, Text(0, 10), "AB");
        EXPECT_EQ(ValuesOf(g, 72), c.g72) << int(c.method);
        EXPECT_EQ(ValuesOf(g, 11).empty(), c.g72.empty()) << int(c.method);
    }
    // Division: one left-aligned TEXT per character at its place along the span.
    Groups g = Write(14, "TXT", TEXT_DIV, TEXT_DIV, Text(0, 15), "A測B");
    EXPECT_EQ(ValuesOf(g, 0), (std::vector<std::string>{"TEXT", "TEXT", "TEXT"}));
    EXPECT_EQ(ValuesOf(g, 1), (std::vector<std::string>{"A", "測", "B"}));
    EXPECT_EQ(ValuesOf(g, 10), (std::vector<std::string>{"0.000000", "5.000000", "10.000000"}));
    EXPECT_TRUE(ValuesOf(g, 72).empty());
}

TEST(DxfTexts, WidthFactorByPrimaryFont) {
    const struct {
        const char* han;
        double ritu, ratio;
        const char* factor;
    } cases[] = {
        {"TXT", 1.0, 1.0, "0.835000"},   {"txt", 1.0, 0.5, "0.417500"}, {"MONOTXT", 2.0, 1.0, "1.670000"},
        {"ISOCP", 1.0, 1.0, "0.785000"}, {"", 0.9, 0.5, "0.900000"},    {"ROMANS", 1.2, 3.0, "1.200000"},
    };
    for (const auto& c : cases) {
        Groups g = Write(13, c.han, TEXT_LEFT, TEXT_LR, Text(0, 10 * c.ratio, c.ratio), "AB", c.ritu);
        EXPECT_EQ(ValuesOf(g, 41), std::vector<std::string>{c.factor}) << c.han;
        EXPECT_EQ(ValuesOf(g, 7), std::vector<std::string>{"STANDARD"});
    }
}

TEST(DxfTexts, MarkersAndHandlesPerVersion) {
    for (int16_t version : {12, 13, 14}) {
        for (bool sep : {true, false}) {
            Fixture f;
            f.StartWith(Conditions(version, "TXT", TEXT_LEFT, TEXT_LR));
            SETCLASSSEPFLAG(sep);
            PKD_STRING_PUT(f.cb, Text(0, 10), "AB", f.rtn);
            SETCLASSSEPFLAG(true);
            Groups g = f.Written();
            const int markers = version == 12 ? 0 : sep ? 2 : 1;
            EXPECT_EQ(CountOf(g, 100, "AcDbText"), markers) << version << sep;
            EXPECT_EQ(ValuesOf(g, 5).size(), version == 12 ? 0u : 1u) << version;
            EXPECT_EQ(CountOf(g, 100, "AcDbEntity"), version == 12 ? 0 : 1) << version;
        }
    }
}

TEST(DxfTexts, CaretsGetTheirBlank) {
    Fixture f;
    const struct {
        std::string in, out;
    } cases[] = {
        {"A^B", "A^ B"},
        {"^", "^ "},
        {"タ", "タ"},  // 83 5E: the caret is the second byte
        {"タ^", "タ^ "},
        {"AB", "AB"},
        {std::string(79, 'a') + "^", std::string(79, 'a')},   // the caret would lose its blank
        {std::string(79, 'a') + "タ", std::string(79, 'a')},  // no half character
        {std::string(78, 'a') + "^", std::string(78, 'a') + "^ "},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        OPENDWG_NO_AHO(false, t);
        EXPECT_EQ(t, c.out) << c.in;
        t = c.in;
        OPENDWG_NO_AHO(true, t);  // no converter program: not the older one
        EXPECT_EQ(t, c.out) << c.in;
    }
}

TEST(DxfTexts, OlderConverterGetsABlankAfterEveryCaretByte) {
    Fixture f;
    std::string folder;
    DRIVETESTDIRECTORY(44, folder);
    const std::filesystem::path dir = win::MapPath(folder);
    std::filesystem::create_directories(dir);
    auto install = [&](const char* name) {
        std::ofstream(dir / name) << "#!/bin/sh\n";
        std::filesystem::permissions(dir / name, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
    };
    install("DWGSHIFT.EXE");
    std::string t = "タA^";
    OPENDWG_NO_AHO(true, t);
    EXPECT_EQ(t, "タ A^ ");
    t = "タ";
    OPENDWG_NO_AHO(false, t);  // DXF output: the character stays whole
    EXPECT_EQ(t, "タ");
    // With the newer program beside it, the older rule no longer holds.
    install("DWGSHIFTEX.EXE");
    t = "タ";
    OPENDWG_NO_AHO(true, t);
    EXPECT_EQ(t, "タ");
}

TEST(DxfTexts, LongTextLineKeepsAllEightyBytes) {
    Fixture f;
    f.StartWith(Conditions(14, "TXT", TEXT_LEFT, TEXT_FIT));
    const std::string text = std::string(40, 'a') + "測量測量測量測量測量測量測量測量測量測量";  // 80 bytes
    PKD_STRING_PUT(f.cb, Text(0, 60 * 5.0), text, f.rtn);
    Groups g = f.Written();
    EXPECT_EQ(ValuesOf(g, 1), std::vector<std::string>{text});
}

}  // namespace
