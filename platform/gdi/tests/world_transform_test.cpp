// The world transform of a DC: the graphics-mode rules, the order in which
// transforms combine, points through LPtoDP/DPtoLP, shapes rasterised turned,
// scaled and sheared, and metafile records 35/36 applied when played.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "emf_testing.h"
#include "gdi/dc.h"
#include "win/emf.h"

namespace {

// A 100 x 100 white memory DC, black brush and no pen, in the advanced mode.
struct Canvas : gdi_testing::Canvas {
    Canvas() : gdi_testing::Canvas(100, 100) {
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        SelectObject(dc, GetStockObject(NULL_PEN));
        SetGraphicsMode(dc, GM_ADVANCED);
    }
};

TEST(WorldTransform, OnlyTheAdvancedModeTakesATransform) {
    HDC dc = CreateCompatibleDC(nullptr);
    const XFORM twice{2, 0, 0, 2, 0, 0};
    EXPECT_EQ(GetGraphicsMode(dc), GM_COMPATIBLE);
    EXPECT_FALSE(SetWorldTransform(dc, &twice));
    EXPECT_FALSE(ModifyWorldTransform(dc, &twice, MWT_LEFTMULTIPLY));
    EXPECT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
    EXPECT_TRUE(SetWorldTransform(dc, &twice));
    EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), 0);  // not while the transform is not the identity
    const XFORM bad{std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 0, 0};
    EXPECT_FALSE(SetWorldTransform(dc, &bad));
    EXPECT_FALSE(ModifyWorldTransform(dc, &twice, 7));
    XFORM now{};
    ASSERT_TRUE(GetWorldTransform(dc, &now));
    EXPECT_EQ(now.eM11, 2.0f);
    EXPECT_TRUE(ModifyWorldTransform(dc, nullptr, MWT_IDENTITY));
    EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), GM_ADVANCED);
    DeleteDC(dc);
}

TEST(WorldTransform, PointsGoThroughTheTransformThenTheMapping) {
    struct Case {
        const char* what;
        XFORM first;
        DWORD modify;  // how `second` joins it (0: not at all)
        XFORM second;
        bool anisotropic;
        POINT in, out;
    };
    const XFORM twice{2, 0, 0, 2, 0, 0}, right10{1, 0, 0, 1, 10, 0};
    const XFORM quarter_turn{0, 1, -1, 0, 0, 0};  // (x, y) -> (-y, x)
    const Case cases[] = {
        {"scale", twice, 0, {}, false, {3, 4}, {6, 8}},
        {"quarter turn", quarter_turn, 0, {}, false, {3, 4}, {-4, 3}},
        {"shear", {1, 0, 1, 1, 0, 0}, 0, {}, false, {3, 4}, {7, 4}},
        {"left multiply: the new one first", twice, MWT_LEFTMULTIPLY, right10, false, {0, 0}, {20, 0}},
        {"right multiply: the new one after", twice, MWT_RIGHTMULTIPLY, right10, false, {0, 0}, {10, 0}},
        {"then the window to viewport mapping", twice, 0, {}, true, {3, 4}, {112, 216}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = CreateCompatibleDC(nullptr);
        SetGraphicsMode(dc, GM_ADVANCED);
        ASSERT_TRUE(SetWorldTransform(dc, &c.first));
        if (c.modify) {
            ASSERT_TRUE(ModifyWorldTransform(dc, &c.second, c.modify));
        }
        if (c.anisotropic) {
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowExtEx(dc, 1, 1, nullptr);
            SetViewportExtEx(dc, 2, 3, nullptr);
            SetViewportOrgEx(dc, 100, 192, nullptr);
        }
        POINT p = c.in;
        ASSERT_TRUE(LPtoDP(dc, &p, 1));
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
        ASSERT_TRUE(DPtoLP(dc, &p, 1));
        EXPECT_EQ(p.x, c.in.x);
        EXPECT_EQ(p.y, c.in.y);
        DeleteDC(dc);
    }
}

TEST(WorldTransform, ShapesAreDrawnTransformed) {
    struct Case {
        const char* what;
        XFORM xform;
        POINT inside, outside;  // device pixels
    };
    // Rectangle (10,10)-(30,20) in each case.
    const Case cases[] = {
        {"scaled twice", {2, 0, 0, 2, 0, 0}, {55, 35}, {25, 15}},
        {"a quarter turn about (50,0)", {0, 1, -1, 0, 50, 0}, {35, 25}, {20, 15}},
        {"sheared: x + y", {1, 0, 1, 1, 0, 0}, {40, 15}, {15, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas cv;
        ASSERT_TRUE(SetWorldTransform(cv.dc, &c.xform));
        Rectangle(cv.dc, 10, 10, 30, 20);
        EXPECT_TRUE(cv.Black(c.inside.x, c.inside.y));
        EXPECT_FALSE(cv.Black(c.outside.x, c.outside.y));
    }
    // A circle turned stays a circle; scaled in x only it becomes an ellipse.
    Canvas turned;
    const XFORM turn{0, 1, -1, 0, 100, 0};
    SetWorldTransform(turned.dc, &turn);
    Ellipse(turned.dc, 30, 30, 70, 70);
    EXPECT_TRUE(turned.Black(50, 50));
    EXPECT_TRUE(turned.Black(50, 33));
    EXPECT_FALSE(turned.Black(34, 34));
    Canvas wide;
    const XFORM stretch{2, 0, 0, 1, 0, 0};
    SetWorldTransform(wide.dc, &stretch);
    Ellipse(wide.dc, 5, 30, 45, 70);  // x 10..90 on the device
    EXPECT_TRUE(wide.Black(80, 50));
    EXPECT_FALSE(wide.Black(20, 35));  // inside the circle before the stretch
}

TEST(WorldTransform, SavedStatesKeepTheirTransform) {
    HDC dc = CreateCompatibleDC(nullptr);
    SetGraphicsMode(dc, GM_ADVANCED);
    const int level = SaveDC(dc);
    const XFORM twice{2, 0, 0, 2, 0, 0};
    SetWorldTransform(dc, &twice);
    ASSERT_TRUE(RestoreDC(dc, level));
    POINT p{5, 5};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 5);
    DeleteDC(dc);
}

TEST(WorldTransform, PlayedRecordsTransformTheDrawing) {
    // The same picture drawn directly and played from records: the same pixels.
    const XFORM turn{0, 1, -1, 0, 60, 0};
    const XFORM half{0.5f, 0, 0, 0.5f, 0, 0};
    Canvas direct;
    SetWorldTransform(direct.dc, &turn);
    ModifyWorldTransform(direct.dc, &half, MWT_LEFTMULTIPLY);
    Rectangle(direct.dc, 20, 20, 80, 40);

    std::string set(reinterpret_cast<const char*>(&turn), sizeof turn);
    std::string modify(reinterpret_cast<const char*>(&half), sizeof half);
    modify.append(reinterpret_cast<const char*>(&MWT_LEFTMULTIPLY), 4);
    const std::string bytes = gdi::EmfWriter({0, 0, 99, 99}, {0, 0, 2600, 2600}, {1000, 1000}, {260, 260})
                                  .Record(EMR_SETWORLDTRANSFORM, set.data(), set.size())
                                  .Record(EMR_MODIFYWORLDTRANSFORM, modify.data(), modify.size())
                                  .Record(EMR_RECTANGLE, {20, 20, 80, 40})
                                  .Finish();
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    ASSERT_NE(emf, nullptr);
    Canvas played;
    SetGraphicsMode(played.dc, GM_COMPATIBLE);
    gdi_testing::PlayOn(played.dc, emf);
    DeleteEnhMetaFile(emf);
    EXPECT_TRUE(*gdi::DcPixels(played.dc) == *gdi::DcPixels(direct.dc));
    EXPECT_TRUE(played.Black(45, 20));  // (20..80, 20..40) halved and turned: x 40..50, y 10..40
    EXPECT_FALSE(played.Black(20, 15));
    // The walk gives the caller's DC back as it was.
    EXPECT_EQ(GetGraphicsMode(played.dc), GM_COMPATIBLE);
}

}  // namespace
