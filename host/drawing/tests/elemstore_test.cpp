// The element store's memory: blocks that grow without moving what they hold,
// elements that keep each kind's extra part, copies that keep everything.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "drawing/elemstore.h"

namespace {

// Elements past the first sixteen of a block stay where they were put while
// the block grows on (a large read grows blocks by tens of thousands).
TEST(ElemStore, ABlockGrowsWithoutMovingItsLaterElements) {
    DEM dem;
    dem.SetBlockElementLimit(70000);  // the runs' memory, past what element numbers name
    const uint16_t b = dem.AppendBlk(0);
    for (int i = 0; i < 16; ++i) dem.Append(b, LN(i, 0, i, 1));
    const uint32_t n = dem.Append(b, LN(16, 0, 16, 1));
    const DEMELM* at = &dem.Block(b)->elems[n];
    for (int i = 17; i < 70000; ++i) dem.Append(b, LN(i, 0, i, 1));
    const DEMELMS& e = dem.Block(b)->elems;
    EXPECT_EQ(&e[n], at);
    ASSERT_EQ(e.size(), 70000u);
    EXPECT_GE(e.capacity(), e.size());
    size_t i = 0;
    for (const DEMELM& x : e) {
        ASSERT_EQ(x.pts[0], PT(static_cast<double>(i), 0)) << i;
        ++i;
    }
    EXPECT_EQ(i, e.size());
    EXPECT_EQ(e.end() - e.begin(), 70000);
    EXPECT_EQ(e.back().pts[1], PT(69999, 1));
    // A copy as a vector, a copy of the block, clearing and filling again.
    const std::vector<DEMELM> v = e;
    EXPECT_EQ(v[40000].pts[0], PT(40000, 0));
    DEMELMS copy = e;
    copy.clear();
    EXPECT_TRUE(copy.empty());
    copy.push_back(e[5]);
    copy.push_back(copy[0]);  // an element of its own, while it grows
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1].pts[0], PT(5, 0));
    EXPECT_EQ(e.size(), 70000u);
}

// A large block holds unused at most one run of slots past its last element,
// not the spare half a doubling store keeps, at every size it grows through;
// elements keep their places and values across the runs' edges.
TEST(ElemStore, ALargeBlockKeepsAtMostOneRunUnused) {
    DEM dem;
    dem.SetBlockElementLimit(140000);  // the runs' memory, past what element numbers name
    const uint16_t b = dem.AppendBlk(0);
    const DEMELMS& e = dem.Block(b)->elems;
    std::vector<const DEMELM*> at;
    for (int i = 0; i < 140000; ++i) {
        dem.Append(b, LN(i, 0, i, 1));
        at.push_back(&e[static_cast<size_t>(i)]);
        ASSERT_GE(e.capacity(), e.size());
        ASSERT_LE(e.capacity() - e.size(), 512u) << i;
    }
    for (size_t i = 0; i < e.size(); ++i) {
        if (i >= 16) {
            ASSERT_EQ(&e[i], at[i]) << i;
        }
        ASSERT_EQ(e[i].pts[1], PT(static_cast<double>(i), 1)) << i;
    }
    DEMELMS copy = e;
    ASSERT_EQ(copy.size(), e.size());
    EXPECT_EQ(copy[139999].pts[0], PT(139999, 0));
    EXPECT_EQ(copy.end() - copy.begin(), 140000);
}

// An element's number keeps 16 bits of its index: a block refuses the
// 65,536th element (as the store refuses the 65,535th block), so every number
// names its own element and a deletion by number hits that element.
TEST(ElemStore, ABlockRefusesAnElementItsNumberCouldNotName) {
    DEM dem;
    const uint16_t b = dem.AppendBlk(0);
    for (uint32_t i = 0; i < 0xFFFF; ++i) ASSERT_EQ(dem.AppendPoint(b, PT(i, 0)), i);
    EXPECT_FALSE(dem.BlockHasRoom(b));
    struct Case {
        const char* name;
        std::function<uint32_t()> append;
    };
    const std::vector<Case> cases = {
        {"line", [&] { return dem.Append(b, LN(0, 0, 1, 1)); }},
        {"text", [&] { return dem.AppendStr(b, PT(0, 0), "測量"); }},
        {"pie arc", [&] { return dem.AppendPieArc(b, ARC3(PT(0, 0), PT(1, 1), PT(2, 0))); }},
        {"rectangle through a cursor",
         [&] { return DEMBLK(dem, b).AppendRectang(RECTANG{PT(0, 0), PT(1, 0), 1}) ? 0u : DEM_NO_ELEMENT; }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.append(), DEM_NO_ELEMENT) << c.name;
    EXPECT_EQ(dem.Block(b)->elems.size(), 0xFFFFu);

    const uint32_t last = DEMELMNO(b, 0xFFFE);
    ASSERT_NE(dem.Elm(last), nullptr);
    EXPECT_EQ(dem.Elm(last)->pts[0], PT(0xFFFE, 0));
    ASSERT_TRUE(dem.DelElm(last));
    EXPECT_EQ(dem.Elm(last), nullptr);
    EXPECT_EQ(dem.ElementCount(), 0xFFFEu);

    // Blocks: the 65,535th would be numbered 0xFFFF, the mark of no block.
    while (dem.BlockCount() < 0xFFFE) ASSERT_NE(dem.AppendBlk(0), DEM_NO_BLOCK);
    EXPECT_EQ(dem.AppendBlk(0), DEM_NO_BLOCK);
}

// Each kind keeps only its own extra part; an element given a part its kind
// does not hold keeps what it held besides, and copies keep every part.
TEST(ElemStore, ExtraPartsKeepWhatTheyHeldAndCopyWhole) {
    DEM dem;
    const uint16_t b = dem.AppendBlk(0);
    dem.CurStr().Hight(4.5);
    dem.CurMeas().Size(3.25);
    const uint32_t t = dem.AppendStr(b, PT(1, 2), "AB");
    const uint32_t m = dem.AppendVStr(b, PT(3, 4), "CD");
    CONTLINE line(4);
    line.Add(PT(0, 0));
    line.Add(PT(1, 1));
    line.Add(PT(2, 0));
    line.sdir = 0.5;
    line.edir = 1.5;
    const uint32_t c = dem.Append(b, line);
    const uint32_t l = dem.Append(b, LN(0, 0, 1, 1));
    DEMELMS& e = dem.Block(b)->elems;

    EXPECT_EQ(e[t].Text(), "AB");
    EXPECT_EQ(e[t].Str().Hight(), 4.5);
    EXPECT_EQ(e[t].Meas().Size(), MEASSTR().Size());
    EXPECT_EQ(e[m].Text(), "CD");
    EXPECT_EQ(e[m].Meas().Size(), 3.25);
    EXPECT_EQ(e[m].Str().Hight(), GENESTR().Hight());
    EXPECT_EQ(e[c].Dirs()[0], 0.5);
    EXPECT_EQ(e[c].Dirs()[3], 1.5);
    EXPECT_EQ(e[c].Text(), "");
    EXPECT_EQ(e[l].Text(), "");
    EXPECT_EQ(e[l].Dirs()[0], 0.0);
    EXPECT_EQ(e[l].Split(), 0);

    // Parts of other kinds added to each.
    e[t].EditMeas().Size(7);
    e[m].EditDirs()[1] = 2.5;
    e[c].EditText() = "EF";
    e[c].SetSplit(9);
    e[l].EditData() = {1, 2, 3};
    EXPECT_EQ(e[t].Text(), "AB");
    EXPECT_EQ(e[t].Str().Hight(), 4.5);
    EXPECT_EQ(e[t].Meas().Size(), 7);
    EXPECT_EQ(e[m].Text(), "CD");
    EXPECT_EQ(e[m].Meas().Size(), 3.25);
    EXPECT_EQ(e[m].Dirs()[1], 2.5);
    EXPECT_EQ(e[c].Dirs()[0], 0.5);
    EXPECT_EQ(e[c].Text(), "EF");
    EXPECT_EQ(e[c].Split(), 9);
    EXPECT_EQ(e[l].Data(), (std::vector<uint8_t>{1, 2, 3}));

    const DEMELM copy = e[t];
    DEMELM moved = e[c];
    DEMELM other;
    other = std::move(moved);
    EXPECT_EQ(copy.Text(), "AB");
    EXPECT_EQ(copy.Str().Hight(), 4.5);
    EXPECT_EQ(copy.Meas().Size(), 7);
    EXPECT_EQ(other.Text(), "EF");
    EXPECT_EQ(other.Dirs()[3], 1.5);
    EXPECT_EQ(other.pts.size(), 3u);
    EXPECT_GT(copy.HeldBytes(), 0u);
}

// The radius and the size share their place, as do the symbol code and the
// arrow's end flags: each kind reads back what it was given.
TEST(ElemStore, KindsReadBackTheirSizesAnglesAndFlags) {
    DEM dem;
    const uint16_t b = dem.AppendBlk(0);
    const uint32_t c = dem.AppendCrcl(b, CRCL(PT(1, 1), 2.5));
    const uint32_t r = dem.Append(b, 300, PT(2, 2), 1.5, 0.75);
    const uint32_t a = dem.AppendArrow(b, LN(0, 0, 5, 5), 0x21, 0x06);
    const uint32_t q = dem.AppendRect(b, RECTX(0, 0, 4, 3));
    const DEMELMS& e = dem.Block(b)->elems;
    EXPECT_EQ(e[c].r, 2.5);
    EXPECT_EQ(e[r].size, 1.5);
    EXPECT_EQ(e[r].Angle(), 0.75);
    EXPECT_EQ(e[a].flag1, 0x21);
    EXPECT_EQ(e[a].flag2, 0x06);
    EXPECT_EQ(e[q].size, 3.0);
    const DEMELM arrow = e[a];
    EXPECT_EQ(arrow.flag1, 0x21);
    EXPECT_EQ(arrow.flag2, 0x06);
}

// A line, the most common element, takes 72 bytes; a reference's angle is
// held apart when it is not 0, read back to the bit (-0 stays -0) through
// copies and beside the other parts an element may be given.
TEST(ElemStore, AReferenceKeepsItsAngleApartAndWhole) {
    EXPECT_LE(sizeof(DEMELM), 72u);
    DEM dem;
    const uint16_t b = dem.AppendBlk(0);
    const uint32_t flat = dem.Append(b, 300, PT(1, 1), 1.5, 0.0);
    const uint32_t neg = dem.Append(b, 301, PT(2, 2), 1.5, -0.0);
    const uint32_t turned = dem.Append(b, 302, PT(3, 3), 2.5, 0.75);
    const uint32_t text = dem.AppendStr(b, PT(4, 4), "AB");
    DEMELMS& e = dem.Block(b)->elems;
    EXPECT_EQ(e[flat].Angle(), 0.0);
    EXPECT_EQ(e[flat].HeldBytes(), 0u);
    EXPECT_TRUE(std::signbit(e[neg].Angle()));
    EXPECT_EQ(e[neg].refcode, 301);
    EXPECT_EQ(e[turned].Angle(), 0.75);
    EXPECT_EQ(e[turned].size, 2.5);
    EXPECT_EQ(e[turned].refcode, 302);
    EXPECT_GT(e[turned].HeldBytes(), 0u);

    const DEMELM copy = e[turned];
    EXPECT_EQ(copy.Angle(), 0.75);
    e[turned].EditText() = "CD";
    EXPECT_EQ(e[turned].Angle(), 0.75);
    EXPECT_EQ(e[turned].Text(), "CD");
    e[text].SetAngle(0.25);
    EXPECT_EQ(e[text].Angle(), 0.25);
    EXPECT_EQ(e[text].Text(), "AB");
    EXPECT_EQ(e[text].Str().Hight(), GENESTR().Hight());
    const DEMELM text_copy = e[text];
    EXPECT_EQ(text_copy.Angle(), 0.25);
    e[turned].SetAngle(0.0);
    EXPECT_EQ(e[turned].Angle(), 0.0);
    e[flat].SetAngle(-1.5);
    EXPECT_EQ(e[flat].Angle(), -1.5);
    EXPECT_EQ(copy.Angle(), 0.75);
}

}  // namespace
