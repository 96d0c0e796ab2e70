// HEADER variables, the VPORT, LAYER and STYLE tables with the text-style
// definition file, the tables of versions 13 and 14 and the OBJECTS section.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>

#include "dxfoprm_fixture.h"

using namespace dxfoprm_test;

namespace {
std::string Joined(const std::string& text) {
    std::string s;
    for (const std::string& line : Lines(text)) s += (s.empty() ? "" : "|") + line;
    return s;
}

std::string Hex(int32_t n) {
    std::string s;
    HANDLENOTO16STR(n, s);
    return s;
}

// The groups of the LAYER table (from its TABLE line to ENDTAB).
Groups LayerTable(const Groups& g) {
    Groups t;
    bool in = false;
    for (size_t i = 0; i < g.size(); ++i) {
        if (g[i] == Groups::value_type{2, "LAYER"} && i > 0 && g[i - 1].second == "TABLE") in = true, t.push_back(g[i - 1]);
        if (in) t.push_back(g[i]);
        if (in && g[i] == Groups::value_type{0, "ENDTAB"}) break;
    }
    return t;
}
}  // namespace

TEST(DxfHeader, PaperModeVariablesInOrder) {
    Fixture f;
    f.Start(12);
    HEADER_DRFINF_PUT(f.cb, f.rtn);
    EXPECT_EQ(Joined(f.Text()),
              "  9|$EXTMIN| 10|10.000000| 20|10.000000|  9|$EXTMAX| 10|410.000000| 20|287.000000|"
              "  9|$LIMMIN| 10|0.000000| 20|0.000000|  9|$LIMMAX| 10|420.000000| 20|297.000000|"
              "  9|$LUNITS| 70|     2|  9|$AUNITS| 70|     0|  9|$ANGBASE| 50|0.000000|  9|$ANGDIR| 70|     0|"
              "  9|$LTSCALE| 40|1.0|  9|$DIMASO| 70|1");
}

TEST(DxfHeader, EntityModeCornersUseTheCurrentLayersTransform) {
    Fixture f;
    f.DefineLayer(4, "A", 10, 10, 2.0);
    int16_t lay = 4;
    ASSERT_TRUE(PUT_MODE_INF(f.cb, 512, &lay, 2));
    f.Start(14, COORD_ENTITY);
    HEADER_DRFINF_PUT(f.cb, f.rtn);
    Groups g = f.Written();
    // Frame (10,10)-(410,287) and paper (0,0)-(420,297) less (10,10), halved.
    EXPECT_EQ(ValuesOf(g, 10), (std::vector<std::string>{"0.000000", "200.000000", "-5.000000", "205.000000"}));
    EXPECT_EQ(ValuesOf(g, 20), (std::vector<std::string>{"0.000000", "138.500000", "-5.000000", "143.500000"}));
}

TEST(DxfTables, VportCentreHeightAndAspect) {
    const struct {
        double x0, y0, x1, y1;
        const char *cx, *cy, *height, *aspect;
    } cases[] = {
        {10, 10, 410, 287, "210.000000", "148.500000", "277.000000", "1.444043"},
        {0, 5, 100, 5, "50.000000", "5.000000", "0.000000", "1.000000"},  // no height: a square view
        {0, 0, 100, 200, "50.000000", "100.000000", "200.000000", "0.500000"},
    };
    for (const auto& c : cases) {
        Fixture f;
        SET_PFRAME(f.cb, c.x0, c.y0, c.x1, c.y1);
        f.Start(12);
        TABLE_LAYER_PUT(f.cb, f.rtn);
        Groups g = f.Written();
        EXPECT_EQ(ValuesOf(g, 12), std::vector<std::string>{c.cx});
        EXPECT_EQ(ValuesOf(g, 22), std::vector<std::string>{c.cy});
        EXPECT_EQ(ValuesOf(g, 40), std::vector<std::string>{c.height});
        EXPECT_EQ(ValuesOf(g, 41), std::vector<std::string>{c.aspect});
        EXPECT_EQ(CountOf(g, 2, "*ACTIVE"), 1);
        EXPECT_TRUE(ValuesOf(g, 100).empty());  // no subclass markers in version 12
    }
}

TEST(DxfTables, LayerRecordsAndCount) {
    const struct {
        const char* what;
        std::vector<std::pair<int16_t, std::string>> layers;  // draft layers and names
        int16_t lay_kind;
        const char* count;
        std::vector<std::string> names;  // the records, in order
    } cases[] = {
        {"only layer 0 named 0", {{0, "0"}}, 1, "     2", {"0"}},
        {"generated names", {{1, "ROAD"}, {3, "RIVER"}}, 0, "     4", {"0", "HOJOSO", "LAYER001", "LAYER003"}},
        // Names that meet again without case, or meet a generated name, are
        // made apart: the draft's own names keep theirs (the first of two),
        // a generated name yields; every layer has its record.
        {"duplicates",
         {{1, "ROAD"}, {2, "road"}, {3, "LAYER005"}, {5, ""}, {6, "hojoso"}},
         1,
         "     7",
         {"0", "HOJOSO_2", "ROAD", "road_2", "LAYER005", "LAYER005_2", "hojoso"}},
        // The first name a reader reads as "0" is the file's layer 0; a
        // layer named DEFPOINTS keeps it, a second one of that name does not;
        // a name of a tab alone is no name.
        {"the writer's own names",
         {{1, " 0"}, {2, "0"}, {3, "DEFPOINTS"}, {4, "defpoints"}, {5, "\t"}},
         1,
         "     7",
         {"0", "HOJOSO", "0_2", "DEFPOINTS", "defpoints_2", "LAYER005"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        for (const auto& [n, name] : c.layers) f.DefineLayer(n, name, 0, 0);
        f.Start(14, COORD_PAPER, c.lay_kind);
        TABLE_LAYER_PUT(f.cb, f.rtn);
        Groups t = LayerTable(f.Written());
        EXPECT_EQ(ValuesOf(t, 70).front(), c.count) << c.what;
        std::vector<std::string> names = ValuesOf(t, 2);
        names.erase(names.begin());  // the table's own name
        EXPECT_EQ(names, c.names) << c.what;
        std::vector<std::string> flags = ValuesOf(t, 70);
        ASSERT_EQ(flags.size(), c.names.size() + 1) << c.what;
        EXPECT_EQ(flags[1], "     0") << c.what;
        for (size_t i = 2; i < flags.size(); ++i) EXPECT_EQ(flags[i], "    64") << c.what;
        EXPECT_EQ(CountOf(t, 62, "     7"), static_cast<int>(c.names.size())) << c.what;
        EXPECT_EQ(CountOf(t, 6, "CONTINUOUS"), static_cast<int>(c.names.size())) << c.what;
    }
}

// Every layer an entity is written on has a name no other layer has under a
// reader's comparison (blanks, tabs and case aside), also a layer number the
// layer table lacks: its generated name yields to the names given before and
// stays the same for every entity of the layer. The LAYER records hold the
// names of the table's layers.
TEST(DxfTables, EveryLayerWrittenHasANameNoOtherLayerHas) {
    const struct {
        const char* what;
        std::vector<std::pair<int16_t, std::string>> layers;  // draft layers and names
        int16_t lay_kind;
        std::vector<int16_t> written;    // the layers of the entities, in order
        std::vector<std::string> names;  // their group 8
    } cases[] = {
        {"own names, numbers the table lacks",
         {{1, "LAYER005"}, {2, "Layer 007"}, {3, "hojoso"}, {4, "LAYER1000"}},
         1,
         {1, 5, 2, 7, 3, 0, -3, 4, 1000, 5, 7},
         {"LAYER005", "LAYER005_2", "Layer 007", "LAYER007_2", "hojoso", "HOJOSO_2", "HOJOSO_3", "LAYER1000",
          "LAYER1000_2", "LAYER005_2", "LAYER007_2"}},
        {"generated names, numbers the table lacks",
         {{1, "ROAD"}},
         0,
         {0, 1, -1, 5, 1000, -1},
         {"HOJOSO", "LAYER001", "HOJOSO_2", "LAYER005", "LAYER1000", "HOJOSO_2"}},
        {"the writer's own names",
         {{1, "defpoints"}, {2, " 0"}, {3, "DEFPOINTS"}},
         1,
         {1, 2, 6, 3},
         {"defpoints", "0", "LAYER006", "DEFPOINTS_2"}},
    };
    auto key = [](const std::string& name) {
        std::string k;
        for (char c : name)
            if (c != ' ' && c != '\t') k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return k;
    };
    for (const auto& c : cases) {
        Fixture f;
        for (const auto& [n, name] : c.layers) f.DefineLayer(n, name, 0, 0);
        f.Start(14, COORD_PAPER, c.lay_kind);
        TABLE_LAYER_PUT(f.cb, f.rtn);
        for (int16_t n : c.written) LAYNO_PUT(f.cb, n, f.rtn);
        const Groups g = f.Written();
        EXPECT_EQ(ValuesOf(g, 8), c.names) << c.what;
        std::vector<std::string> records = ValuesOf(LayerTable(g), 2);
        records.erase(records.begin());  // the table's own name
        // One name per layer, and one layer per name under a reader's comparison.
        std::map<int16_t, std::string> name_of;
        std::map<std::string, int16_t> layer_of;
        for (size_t i = 0; i < c.written.size(); ++i) {
            const int16_t n = c.written[i];
            const std::string& name = c.names[i];
            EXPECT_EQ(name_of.emplace(n, name).first->second, name) << c.what << " layer " << n;
            EXPECT_EQ(layer_of.emplace(key(name), n).first->second, n) << c.what << " " << name;
            const bool defined =
                std::any_of(c.layers.begin(), c.layers.end(), [&](auto& l) { return l.first == n; });
            if (defined || n == 0) {
                EXPECT_EQ(std::count(records.begin(), records.end(), name), 1) << c.what << " " << name;
            }
        }
    }
}

TEST(DxfTables, LayerRecordFormByVersion) {
    for (int16_t version : {12, 13}) {
        Fixture f;
        f.Start(version);
        int32_t before = NOWHANDLENOGET();
        TABLE_LAYER_PUT(f.cb, f.rtn);
        std::string text = Joined(f.Text());
        std::string h = Hex(before + 4);  // after VPORT table and record, LAYER table
        std::string expected = version > 12 ? "  0|LAYER|  5|" + h + "|100|AcDbSymbolTableRecord|100|AcDbLayerTableRecord|"
                                            : std::string("  0|LAYER|");
        expected += "  2|0| 70|     0| 62|     7|  6|CONTINUOUS";
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        EXPECT_EQ(text.find("  5|") == std::string::npos, version == 12);
    }
}

TEST(DxfTables, StylesWithoutDefinitionFile) {
    Fixture f;
    dxfout_joken_rec rec;
    rec.Base.Version = 14;
    rec.font = {{0, "Mincho", "", "", 0, 0, 1.0}, {1, "MINCHO", "", "", 0, 0, 1.0}, {2, "Gothic", "", "", 0, 0, 1.0}};
    f.StartWith(rec);
    int32_t before = NOWHANDLENOGET();
    TABLE_STYLE_PUT(f.cb, f.rtn);
    Groups g = f.Written();
    // Styles differing only in case give one record; names are upper-cased.
    std::vector<std::string> names = ValuesOf(g, 2);
    EXPECT_EQ(names, (std::vector<std::string>{"STYLE", "STANDARD", "MINCHO", "GOTHIC"}));
    EXPECT_EQ(ValuesOf(g, 70).front(), "     3");
    EXPECT_EQ(FIRSTSTYLEHANDLE, before + 2);
    EXPECT_EQ(ValuesOf(g, 5)[1], Hex(FIRSTSTYLEHANDLE));
    std::string text = Joined(f.Text());
    EXPECT_NE(text.find("  2|STANDARD| 70|    64| 40|0.0000| 41|1.000000| 50|0.0000| 71|     0| 42|1.0000|  3|TXT|  4|"),
              std::string::npos)
        << text;
    EXPECT_EQ(CountOf(g, 1001, "ACAD"), 0);
}

TEST(DxfTables, StyleDefinitionFileLookup) {
    const std::string file =
        "Text styles of the office\r\n"
        "  0\r\nSTYLE\r\n  2\r\nOTHER\r\n  3\r\nother.shx\r\n  0\r\nSTYLE\r\n"
        "  2\r\nstandard\r\n  3\r\nromans.shx\r\n  4\r\n"
        "bigfont_name_longer_than_32_bytes.shx\r\n 41\r\n0.8\r\n1000\r\nXDATA\r\n1071\r\n5\r\n"
        "  0\r\nSTYLE\r\n  2\r\nNOEND\r\n  3\r\nnoend.shx\r\n 41\r\nwide\r\n"
        "  2\r\nNEXT\r\n  4\r\nnext.shx\r\n";
    const struct {
        const char* style;
        const char *han, *zen;
        double width;
        const char *x1000, *x1071;
    } cases[] = {
        {"STANDARD", "romans.shx", "bigfont_name_longer_than_32_byte", 0.8, "XDATA", "5"},
        {" Standard ", "romans.shx", "bigfont_name_longer_than_32_byte", 0.8, "XDATA", "5"},
        {"OTHER", "other.shx", "", 1.0, "", ""},
        // No "0" line: the lookup runs on and the next definition's values
        // count; a width that is no number keeps the value found so far.
        {"NOEND", "noend.shx", "next.shx", 1.0, "", ""},
        {"MISSING", "TXT", "", 1.0, "", ""},
    };
    Fixture f;
    f.WriteCondition("DXFSTYLE.XXX", file);
    for (const auto& c : cases) {
        std::string han, zen, x1000, x1071;
        double width = 0;
        FONT_STYLE_INFO_GET(c.style, han, zen, width, x1000, x1071);
        EXPECT_EQ(han, c.han) << c.style;
        EXPECT_EQ(zen, c.zen) << c.style;
        EXPECT_DOUBLE_EQ(width, c.width) << c.style;
        EXPECT_EQ(x1000, c.x1000) << c.style;
        EXPECT_EQ(x1071, c.x1071) << c.style;
    }
}

TEST(DxfTables, StyleExtendedDataOnlyAboveVersion12AndWithText) {
    const struct {
        int16_t version;
        const char* x1000;
        int xdata;
    } cases[] = {{12, "XDATA", 0}, {13, "XDATA", 1}, {14, "XDATA", 1}, {14, "", 0}};
    for (const auto& c : cases) {
        Fixture f;
        f.WriteCondition("DXFSTYLE.XXX", std::string("  2\r\nSTANDARD\r\n 41\r\n0.5\r\n1000\r\n") + c.x1000 +
                                             "\r\n1071\r\n7\r\n  0\r\nSTYLE\r\n");
        f.Start(c.version);
        TABLE_STYLE_PUT(f.cb, f.rtn);
        Groups g = f.Written();
        EXPECT_EQ(CountOf(g, 1001, "ACAD"), c.xdata) << c.version;
        EXPECT_EQ(CountOf(g, 1071, "7"), c.xdata) << c.version;
        EXPECT_EQ(ValuesOf(g, 41).front(), "0.500000");
    }
}

TEST(DxfTables, Version13TablesAndDimstyleStyleReference) {
    Fixture f;
    f.Start(13);
    TABLE_STYLE_PUT(f.cb, f.rtn);
    int32_t before = NOWHANDLENOGET();
    TABLE_R13JINFO_PUT(f.rtn);
    std::string text = f.Text();
    Groups g = ToGroups(text);
    // VIEW, UCS, APPID table and record, DIMSTYLE table: five group-5 handles;
    // the DIMSTYLE record takes the sixth without a group 5.
    EXPECT_EQ(NOWHANDLENOGET(), before + 6);
    EXPECT_EQ(ValuesOf(g, 105), std::vector<std::string>{Hex(before + 6)});
    EXPECT_EQ(ValuesOf(g, 340), std::vector<std::string>{Hex(FIRSTSTYLEHANDLE)});
    EXPECT_NE(text.find("  3\r\n\r\n  4\r\n\r\n  5\r\n\r\n  6\r\n\r\n  7\r\n\r\n 40\r\n1.0\r\n"), std::string::npos);
    EXPECT_EQ(CountOf(g, 2, "ACAD"), 1);
    EXPECT_EQ(CountOf(g, 0, "ENDTAB"), 5);
    EXPECT_EQ(ValuesOf(g, 287), std::vector<std::string>{"     3"});
}

TEST(DxfTables, ObjectsHaveFixedHandles) {
    Fixture f;
    f.Start(14);
    int32_t before = NOWHANDLENOGET();
    TABLE_OBJECT_PUT(f.rtn);
    Groups g = f.Written();
    EXPECT_EQ(NOWHANDLENOGET(), before);
    EXPECT_EQ(ValuesOf(g, 5), (std::vector<std::string>{"C", "D", "1B", "1C"}));
    EXPECT_EQ(CountOf(g, 0, "DICTIONARY"), 3);
    EXPECT_EQ(ValuesOf(g, 350), (std::vector<std::string>{"D", "1B", "1C"}));
    EXPECT_EQ(ValuesOf(g, 49), (std::vector<std::string>{"0.5", "-0.5"}));
}
