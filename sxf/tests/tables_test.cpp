// The converter's fixed mappings, record defaults, the user-defined-character
// check, unique names, the element index orders and the set tidy-up, driven
// on in-memory tables.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <fstream>

#include "karvo_testing/host_root.h"
#include "sxf/SxfConverter.h"
#include "sxf/SxfRecords.h"
#include "sxf/SxfTables.h"

namespace {

// Each case fills a LineTypeEntry and expects MatchPredefinedLineType to give the table index, or
// -1 when nothing matches. The first and last cases differ only past the hundredths: {6.004,
// 1.496} matches index 1 ("dashed"), while {6.006, 1.5} and {5, 2} match nothing.
TEST(SxfMappings, PredefinedLineTypes) {
    struct Case {
        int32_t number, count;
        std::vector<float> pitch;
        int index;  // -1 none
    };
    const Case cases[] = {
        {2, 2, {6.004f, 1.496f}, 1},  // hundredths agree: "dashed"
        {2, 2, {5, 2}, -1},
        {0, 0, {}, 0},
        {1, 0, {}, 6},
        {3, 4, {6, 1.5f, 0.25f, 1.5f}, 9},
        {9, 10, {6, 1.5f, 6, 1.5f, 0.25f, 1.5f, 0.25f, 1.5f, 0.25f, 1.5f}, 14},
        {2, 2, {6.006f, 1.5f}, -1},
    };
    for (const Case& c : cases) {
        LineTypeEntry e;
        e.number = c.number;
        e.count = c.count;
        // The largest case copies ten pitches, so e.pitch must have room for at least ten floats.
        std::copy(c.pitch.begin(), c.pitch.end(), e.pitch);
        int index = -1;
        std::string name;
        bool found = MatchPredefinedLineType(e, index, name);
        // Folding a miss into -1 lets the table's -1 compare no matter what index holds after a
        // failed match; number/count labels a failure.
        EXPECT_EQ(found ? index : -1, c.index) << c.number << "/" << c.count;
        if (found) {
            // On a match, the returned name must be the table entry at the same index.
            EXPECT_EQ(name, kPredefinedLineTypeNames[index]);
        }
    }
    // The Japanese name and "dashed dotted" give the same kind 10, but "Dashed" gives 0, so this
    // lookup is case sensitive.
    EXPECT_EQ(LineTypeKind("1点短鎖線"), 10);
    EXPECT_EQ(LineTypeKind("dashed dotted"), 10);
    EXPECT_EQ(LineTypeKind("Dashed"), 0);
    // Pairs of easy-mode number and expected index; 99 lies past the listed numbers and gives the
    // same 14 as 6.
    const int easy[][2] = {{0, 0}, {1, 6}, {2, 1}, {3, 9}, {4, 8}, {5, 13}, {6, 14}, {99, 14}};
    for (const auto& e : easy) EXPECT_EQ(EasyModeIndex(e[0]), e[1]);
}

TEST(SxfMappings, ColoursWidthsArrows) {
    EXPECT_EQ(PredefinedColourCode(168, 0, 115), 9);  // the second RGB of "deeppink"
    // Two different RGB triples both map to code 9, and an unlisted triple gives 0.
    EXPECT_EQ(PredefinedColourCode(192, 0, 128), 9);
    EXPECT_EQ(PredefinedColourCode(1, 2, 3), 0);
    EXPECT_STREQ(PaletteName(4), "blue");
    // A width 5e-8 away from 0.35 still counts as predefined, so the comparison allows a small
    // tolerance; 0.3 is not in the table.
    EXPECT_TRUE(IsPredefinedWidth(0.35 + 5e-8));
    EXPECT_FALSE(IsPredefinedWidth(0.3));
    struct Arrow {
        int16_t draft;
        int code;
        double factor;
        bool replaced;
    };
    // Each draft arrow maps to a code and a size factor scaled by the given 3.0: draft 9 gives
    // code 3 and size 3.0 * 0.4 = 1.2. Draft 17 gets draft 1's code and factor but is not marked
    // replaced, and 20 and -1 both fall back to draft 5's code 9.
    const Arrow arrows[] = {{0, 0, 0, false},
                            {1, 10, 0.2857142857142857, true},
                            {5, 9, 0.13333333333333333, true},
                            {7, 11, 0.13333333333333333, true},
                            {9, 3, 0.4, true},
                            {17, 10, 0.2857142857142857, false},
                            {20, 9, 0.13333333333333333, true},
                            {-1, 9, 0.13333333333333333, true}};
    for (const Arrow& a : arrows) {
        int code = -1;
        double size = -1;
        // Every output starts at a value no case expects, so each case proves MapArrowType writes
        // all three, replaced included when it must become 0.
        uint8_t replaced = 7;
        MapArrowType(code, size, replaced, 3.0, a.draft);
        EXPECT_EQ(code, a.code) << a.draft;
        EXPECT_DOUBLE_EQ(size, 3.0 * a.factor);
        EXPECT_EQ(replaced != 0, a.replaced);
    }
    EXPECT_EQ(GetArrowName(11), "unfilled arrow");
    // Code 12 has no name and yields an empty string.
    EXPECT_EQ(GetArrowName(12), "");
}

TEST(SxfMappings, PatternFile) {
    karvo_testing::TempHostRoot root;
    // Writes PPATTERN.FIL of the given length into drive C of a temporary host root. Each 25-byte
    // record gets its first byte set to 2, 3, and so on, and the first record gets a double 0.35
    // at bytes 9 to 16.
    auto make = [&](size_t bytes) {
        std::string path = (root.DriveC() / "PPATTERN.FIL").string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::string data(bytes, '\0');
        for (size_t i = 0; i < bytes; i += 25) data[i] = static_cast<char>(2 + i / 25);
        if (bytes >= 25) {
            double w = 0.35;
            std::memcpy(&data[9], &w, 8);
        }
        out << data;
        return path;
    };
    // Only whole 25-byte records count: 24 bytes give none, 49 give one, 50 give two.
    const std::pair<size_t, size_t> sizes[] = {{0, 0}, {24, 0}, {25, 1}, {49, 1}, {50, 2}};
    for (auto [bytes, count] : sizes) {
        PatternTable t;
        t.Load(make(bytes));
        EXPECT_EQ(t.size(), count) << bytes;
    }
    PatternTable t;
    t.Load(make(50));
    PatternEntry e;
    // Records are numbered from 1: Get(1) returns the first record, whose first byte 2 comes back
    // as Kind and whose double comes back as LineWidth.
    ASSERT_TRUE(t.Get(1, e));
    EXPECT_EQ(e.Kind(), 2);
    EXPECT_DOUBLE_EQ(e.LineWidth(), 0.35);
    // With two records, 0 and 3 lie outside 1..2 and fail.
    EXPECT_FALSE(t.Get(0, e));
    EXPECT_FALSE(t.Get(3, e));
    // After the failed Get(3) the entry reads kind 0 yet keeps the requested number 3.
    EXPECT_EQ(e.Kind(), 0);
    EXPECT_EQ(e.number, 3);
    PatternTable missing;
    // A file that does not exist leaves the table empty rather than failing.
    missing.Load("C:\\NONE\\PPATTERN.FIL");
    EXPECT_EQ(missing.size(), 0u);
}

TEST(SxfRecords, InitialValuesAndPlaceholders) {
    SxfPointMarkerFeature pm;
    // Filling with 0x5a makes any field the init leaves untouched show up as non-zero garbage.
    std::memset(&pm, 0x5a, sizeof pm);
    InitPointMarkerRecord(pm);
    EXPECT_EQ(pm.marker_code, 1);
    EXPECT_EQ(pm.layer, 0);
    SxfTextFeature t;
    InitTextRecord(t);
    EXPECT_EQ(t.b_pnt, 1);
    EXPECT_EQ(t.direction, 1);
    SxfFigureRecord f;
    InitSfigOrgRecord(f);
    EXPECT_EQ(f.flag, 1);
    SxfLinearDimFeature d;
    InitLinearDimRecord(d);
    EXPECT_EQ(d.arr1.code, 1);
    EXPECT_EQ(d.arr2.scale, 1.0);
    // Only the first projection line is marked present, so the check must fill the second with
    // placeholders.
    d.ho1.flag = 1;
    d.ho1.base_x = 7;
    ASSERT_EQ(CheckLinearDimRecord(d), 1);
    EXPECT_EQ(d.ho1.base_x, 7);   // a present line keeps its values
    EXPECT_EQ(d.ho2.end_y, 1.0);  // the absent one gets the placeholders
    EXPECT_EQ(d.arr1.x, 1.0);
    EXPECT_EQ(d.text.font, 1);
    EXPECT_EQ(d.text.height, 1.0);
    SxfFillHatchFeature h;
    h.hatch_line_width[2] = 9;
    InitFillHatchRecord(h);
    // InitFillHatchRecord leaves hatch_line_width alone but resets number.
    EXPECT_EQ(h.hatch_line_width[2], 9);
    EXPECT_EQ(h.number, 0);
    SxfFillTilesFeature tiles;
    // Filling with 1 shows that the init clears the colour and terminates the name.
    std::memset(&tiles, 1, sizeof tiles);
    InitFillTilesRecord(tiles);
    EXPECT_EQ(tiles.hatch_color, 0);
    EXPECT_EQ(tiles.name[0], 0);
}

TEST(SxfRecords, GaijiBoundaries) {
    struct Case {
        const char* text;
        bool check_on;
        bool throws;
        const char* after;
    };
    // With the check on, F040 and F9FC (the range's two ends) throw, while F9FD and F03F just
    // outside it are kept. With the check off, F040 passes unchanged. A trailing lone 0x82 is
    // dropped either way, leaving "AB".
    const Case cases[] = {
        {"\xF0\x40", true, true, nullptr},      {"\xF9\xFC", true, true, nullptr},
        {"\xF9\xFD", true, false, "\xF9\xFD"},  {"\xF0\x3F", true, false, "\xF0\x3F"},
        {"\xF0\x40", false, false, "\xF0\x40"}, {"AB\x82", true, false, "AB"},
        {"AB\x82", false, false, "AB"},         {"", true, false, ""},
    };
    for (const Case& c : cases) {
        SetGaijiCheck(c.check_on);
        // CheckGaijiText edits the field in place, so it starts zero-filled and at the size the
        // records use.
        char field[kSxfTextSize] = {};
        std::strcpy(field, c.text);
        if (c.throws) {
            try {
                CheckGaijiText(field);
                ADD_FAILURE() << "no exception";
            } catch (const E_UseGaiji& e) {
                EXPECT_EQ(e.text(), c.text);
                // Every throwing case starts with the offending pair, so character() must be the
                // text's first two bytes.
                EXPECT_EQ(e.character(), std::string(c.text, 2));
            }
        } else {
            EXPECT_NO_THROW(CheckGaijiText(field));
            EXPECT_STREQ(field, c.after);
        }
    }
    SetGaijiCheck(true);
}

// MakeUnique returns the base the first time and then appends a counter from 001; MakeNumbered
// appends the counter even on first use. Names compare as bytes, so "a" does not clash with "A".
TEST(SxfNames, UniqueAndNumbered) {
    NameList names;
    EXPECT_EQ(names.MakeUnique("A"), "A");
    EXPECT_EQ(names.MakeUnique("A"), "A001");
    EXPECT_EQ(names.MakeUnique("a"), "a");  // bytes: case matters
    EXPECT_EQ(names.MakeUnique("Part1"), "Part1");
    EXPECT_EQ(names.MakeUnique("Part1"), "Part1001");
    EXPECT_EQ(names.MakeUnique("Part1"), "Part1002");
    EXPECT_EQ(names.MakeNumbered("B"), "B001");
    EXPECT_EQ(names.MakeNumbered("B"), "B002");
    // A long base is cut before the number, on a character boundary.
    std::string longer(200, '\x82');
    // Pairs each 0x82 with a 0xA0, giving 100 two-byte characters; doubled to 400 bytes, both
    // results must be cut to 256 bytes or fewer between pairs.
    for (size_t i = 1; i < longer.size(); i += 2) longer[i] = '\xA0';
    std::string first = names.MakeUnique(longer + longer);
    std::string second = names.MakeUnique(longer + longer);
    EXPECT_LE(first.size(), 256u);
    EXPECT_LE(second.size(), 256u);
    EXPECT_NE(first, second);
    EXPECT_EQ(second.substr(second.size() - 3), "001");
    for (int i = 0; i < 1000; ++i) names.MakeUnique("Z");  // Z, Z001 .. Z999
    // After Z and Z001 to Z999, the next counter needs four digits.
    EXPECT_EQ(names.MakeUnique("Z"), "Z1000");
}

// The fixture writes entries straight into the converter's own ElementIndex, so converter methods
// see them. Set makes a kind-13 entry with a set kind and children; Plain sets kind, group and
// layer; Order lists ids in the index's current order.
class IndexTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    // c is declared before index, so it is built before index binds to c.Index().
    SxfConverter c{nullptr, "C:\\S.DRF", "C:\\S.SFC", 1, "", ""};
    ElementIndex& index = c.Index();
    // Entry is dereferenced unchecked, so id must lie in the reserved range, 1 to the count given
    // to Reserve.
    ElementIndexEntry& Set(int32_t id, int16_t set_kind, std::vector<int32_t> children) {
        ElementIndexEntry& e = *index.Entry(id);
        e.id = id;
        e.kind = 13;
        e.set_kind = set_kind;
        e.children = std::move(children);
        return e;
    }
    ElementIndexEntry& Plain(int32_t id, int16_t kind, int32_t group = 0, int32_t layer = 1) {
        ElementIndexEntry& e = *index.Entry(id);
        e.id = id;
        e.kind = kind;
        e.group = group;
        e.layer = layer;
        return e;
    }
    std::vector<int32_t> Order() {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < index.Count(); ++i) ids.push_back(index.At(i).id);
        return ids;
    }
};

TEST_F(IndexTest, FourOrders) {
    index.Reserve(8);
    Plain(1, 2, 3);
    Set(2, 1, {});
    Plain(3, 16, 0);
    Set(4, 3, {});
    Plain(5, 19, 2);
    Set(6, 1, {});
    Plain(7, 29, 1);
    Plain(8, 25, -1);
    // Order 1 puts the sets first, the set kind 3 entry ahead of the set kind 1 entries, then the
    // plain entries.
    index.Sort(1);
    EXPECT_EQ(Order(), (std::vector<int32_t>{4, 2, 6, 1, 3, 5, 7, 8}));  // same rank: by record number
    index.Sort(2);
    EXPECT_EQ(Order(), (std::vector<int32_t>{3, 7, 1, 2, 4, 5, 6, 8}));
    index.Sort(3);
    EXPECT_EQ(Order(), (std::vector<int32_t>{2, 4, 6, 5, 8, 1, 3, 7}));
    Plain(1, 19, 3);  // changed behind the index: the same order does not sort again
    index.Sort(3);
    EXPECT_EQ(Order().front(), 2);
    EXPECT_EQ(Order()[3], 5);
    // The expected order follows group: entry 8 with group -1 comes first and entry 1 with group 3
    // comes last.
    index.Sort(4);
    EXPECT_EQ(Order(), (std::vector<int32_t>{8, 2, 3, 4, 6, 7, 5, 1}));
    Plain(8, 25, 7);
    index.Sort(4);
    EXPECT_EQ(Order().front(), 8);  // not sorted again
    index.Sort(0);
    index.Sort(4);
    EXPECT_EQ(Order().back(), 8);  // order 0 then 4 sorts afresh
    EXPECT_EQ(index.Entry(0), nullptr);
    EXPECT_EQ(index.Entry(9), nullptr);
}

TEST_F(IndexTest, SetExamples) {
    struct Case {
        const char* name;
        std::vector<int32_t> a, b;
        std::vector<int32_t> a_after, b_after;
        int32_t a_parent;
    };
    // A inside B: B loses A's members 1 and 2 and takes A (5) instead, so A's parent becomes 6.
    // Shared member: 2 stays with the first set and leaves the second. Self reference: 5 is
    // dropped from its own children.
    const Case cases[] = {
        {"A inside B", {1, 2}, {1, 2, 3}, {1, 2}, {3, 5}, 6},
        {"shared member", {1, 2}, {2, 3}, {1, 2}, {3}, 0},
        {"self reference", {1, 2, 5}, {3}, {1, 2}, {3}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        index.Reserve(6);
        for (int32_t i = 1; i <= 3; ++i) Plain(i, 2);
        Set(5, 1, k.a);
        Set(6, 1, k.b);
        ASSERT_EQ(c.SetSetParentId(), 0);
        EXPECT_EQ(index.Entry(5)->children, k.a_after);
        EXPECT_EQ(index.Entry(6)->children, k.b_after);
        EXPECT_EQ(index.Entry(5)->parent, k.a_parent);
        // In every case member 1 ends up owned by set 5.
        EXPECT_EQ(index.Entry(1)->parent, 5);
    }
}

TEST_F(IndexTest, CyclicSetsEndWithoutParentCycles) {
    index.Reserve(4);
    Plain(1, 2, 0, 7);
    // Sets 2 and 3 contain each other, 3 also contains itself and element 1, and set 4 contains
    // only itself.
    Set(2, 1, {3});
    Set(3, 1, {2, 3, 1});
    Set(4, 2, {4});
    ASSERT_EQ(c.SetSetParentId(), 0);
    EXPECT_EQ(index.Entry(2)->layer, 7);  // through the nested set, without looping
    for (int32_t start = 1; start <= 4; ++start) {
        std::set<int32_t> seen;
        int32_t at = start;
        // Ids from 1 up are entries, so the walk stops at a parent of 0 or below; a repeated id
        // means ownership loops.
        while (at > 0) {
            ASSERT_TRUE(seen.insert(at).second) << "owner cycle from " << start;
            at = index.Entry(at)->parent;
        }
    }
    EXPECT_TRUE(index.Entry(4)->children.empty());
}

TEST_F(IndexTest, Accessors) {
    index.Reserve(5);
    Plain(1, 8);
    Set(2, 11, {});
    Set(3, 9, {});
    Plain(4, 25, 2).parts_id = 0;
    Plain(5, 2, 1).parts_id = 4;
    // Set kind 11 is refused while set kind 9 and the plain kind 8 entry are accepted.
    EXPECT_TRUE(c.IsWritableEntry(1));
    EXPECT_FALSE(c.IsWritableEntry(2));
    EXPECT_TRUE(c.IsWritableEntry(3));
    EXPECT_TRUE(c.IsPartsEntry(4));
    EXPECT_TRUE(c.IsLooseGroupMember(4));
    // Entry 4 has group 2 and parts_id 0 and counts as loose; entry 5 points at parts 4 and does
    // not.
    EXPECT_FALSE(c.IsLooseGroupMember(5));
    int32_t parts = 0;
    EXPECT_TRUE(c.GetPartsId(5, parts));
    EXPECT_EQ(parts, 4);
    index.Entry(4)->parent = 3;
    c.DetachFromGroup(4);
    EXPECT_FALSE(c.HasParent(4));
    EXPECT_EQ(index.Entry(4)->group, 0);
    c.SetLocName(1, "CTEXT001");
    EXPECT_EQ(c.GetLocName(1), "CTEXT001");
    std::string name = "x";
    EXPECT_FALSE(c.GetPartsSfigName(9, name));
    // A failed lookup still clears the caller's name.
    EXPECT_EQ(name, "");
    c.SetPartsName(9, "部品");
    EXPECT_TRUE(c.GetPartsSfigName(9, name));  // scanned, not written yet
    EXPECT_EQ(name, "");
    // A second name for the same parts does not replace the first.
    c.SetPartsName(9, "other");
    EXPECT_TRUE(c.GetPartsName(9, name));
    EXPECT_EQ(name, "部品");
    PartsParams p;
    // Even for an unknown id, the returned params hold scales of 1.0.
    EXPECT_FALSE(c.GetPartsParams(77, p));
    shape_insert ins;
    std::memcpy(&ins, p.data(), sizeof ins < p.size() ? sizeof ins : p.size());
    double sx = ins.sclx, sy = ins.scly;  // copied out of the packed record
    EXPECT_EQ(sx, 1.0);
    EXPECT_EQ(sy, 1.0);
    EXPECT_TRUE(c.OverrideLayer(5));
    // Id 6 is past the five reserved entries.
    EXPECT_FALSE(c.OverrideLayer(6));
    EXPECT_TRUE(c.OverridePen(3));
    EXPECT_EQ(c.GetPenOverride(), 3);
    c.ClearPenOverride();
    EXPECT_EQ(c.GetPenOverride(), 0);
}

TEST_F(IndexTest, FactoryTable) {
    struct Case {
        int16_t type;
        int16_t kind;  // -1: none
        const char* set_text;
    };
    // Unsupported types give no element; 31 becomes kind 12 and 53 becomes kind 3 like 30. A set
    // (13) is built only for the dimension texts, matched without regard to case, and not for
    // empty text.
    const Case cases[] = {{1, 1, nullptr},   {2, 2, nullptr},   {30, 3, nullptr},    {31, 12, nullptr},
                          {53, 3, nullptr},  {5, -1, nullptr},  {14, -1, nullptr},   {28, -1, nullptr},
                          {32, -1, nullptr}, {29, 29, nullptr}, {13, 13, "DIMLINE"}, {13, 13, "dimradius"},
                          {13, -1, ""}};
    for (const Case& k : cases) {
        shape_rec rec{};
        rec.prm_kind = k.type;
        if (k.set_text) {
            // The set text is stored as a length byte at offset 20 followed by the text from
            // offset 21.
            rec.bytes[20] = static_cast<uint8_t>(std::strlen(k.set_text));
            std::memcpy(rec.bytes + 21, k.set_text, std::strlen(k.set_text));
        }
        auto e = c.CreateElement(rec);
        EXPECT_EQ(e ? e->kind() : -1, k.kind) << k.type;
    }
}

TEST_F(IndexTest, SetClassification) {
    // Builds a set record: the name space-padded to 16 bytes at offset 4, the text length at 20,
    // at most 60 text bytes from 21, and a non-zero value over bytes 24 to 27.
    auto set = [](const std::string& name, const std::string& text, int32_t value) {
        shape_rec r{};
        r.prm_kind = 13;
        std::string n = name;
        n.resize(16, ' ');
        std::memcpy(r.bytes + 4, n.data(), 16);
        r.bytes[20] = static_cast<uint8_t>(text.size());
        std::memcpy(r.bytes + 21, text.data(), std::min<size_t>(text.size(), 60));
        if (value) std::memcpy(r.bytes + 24, &value, 4);
        return r;
    };
    EXPECT_EQ(c.ClassifySet(set("等高線", "", 1)), 9);
    // Padding to 16 bytes makes both names identical, so the value (1 or 2) alone turns kind 9
    // into 1.
    EXPECT_EQ(c.ClassifySet(set("等高線 ", "", 2)), 1);
    EXPECT_EQ(c.ClassifySet(set("SEPARATED_PRIM01", "", 0)), 10);
    EXPECT_EQ(c.ClassifySet(set("G", "dimline", 0)), 3);
    EXPECT_EQ(c.ClassifySet(set("G", "DIMBALLOON", 0)), 7);
    EXPECT_EQ(c.ClassifySet(set("G", "GROUPSET", 0)), 2);
    // A 41-character text that is no known keyword falls back to kind 1.
    EXPECT_EQ(c.ClassifySet(set("G", std::string(41, 'D'), 0)), 1);
    EXPECT_EQ(c.ClassifySet(set("", "", 0)), 11);
    c.MutableSettings().set_out = false;
    // With set output off, an unnamed plain set becomes 11 like the empty one, yet DIMARC still
    // classifies as 6.
    EXPECT_EQ(c.ClassifySet(set("G", "", 0)), 11);
    EXPECT_EQ(c.ClassifySet(set("G", "DIMARC", 0)), 6);
}

}  // namespace
