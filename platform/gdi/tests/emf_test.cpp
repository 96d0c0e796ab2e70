// Tests of the enhanced-metafile layer: bytes written by the writer read back,
// records that do not fit their size skipped or ending the walk, the DC state
// that playing records leaves (handle table, selection, alignment, position),
// and the picture frame placed on a walk's bounds rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "emf_testing.h"
#include "gdi/dc.h"
#include "karvo_testing/host_root.h"
#include "win/emf.h"

namespace {

// The picture's bounds are 100 x 100 pixels and its frame is 2000 x 2000 hundredths of a
// millimetre, on a device of 1000 pixels over 200 mm.
gdi::EmfWriter Writer() { return gdi::EmfWriter({0, 0, 100, 100}, {0, 0, 2000, 2000}, {1000, 1000}, {200, 200}); }

// Loads bytes as a new metafile handle, or null when the bytes are refused.
HENHMETAFILE Load(const std::string& b) {
    return SetEnhMetaFileBits(static_cast<UINT>(b.size()), reinterpret_cast<const BYTE*>(b.data()));
}

using gdi_testing::RecordTypes;

// Overwrites the 32-bit word at byte `off` of the record number `index`.
void Patch(std::string& b, int index, size_t off, DWORD v) {
    // Steps from record to record by each one's size word at byte 4 to reach record `index`;
    // nothing is bounds-checked, so index and off must lie inside b.
    size_t at = 0;
    for (int i = 0; i < index; ++i) {
        DWORD n;
        std::memcpy(&n, b.data() + at + 4, 4);
        at += n;
    }
    std::memcpy(b.data() + at + off, &v, 4);
}

TEST(Emf, WriterHeaderAndRecordsReadBack) {
    const std::string b = Writer().Record(EMR_SETMAPMODE, {MM_TEXT}).Poly(EMR_POLYLINE, {{1, 2}, {3, 4}}).Finish();
    HENHMETAFILE emf = Load(b);
    ASSERT_NE(emf, nullptr);
    ENHMETAHEADER h{};
    // The header copied is the 88-byte ENHMETAHEADER.
    EXPECT_EQ(GetEnhMetaFileHeader(emf, sizeof h, &h), 88u);
    EXPECT_EQ(h.nBytes, b.size());
    // Finish adds EOF, so a header, two records and EOF make four.
    EXPECT_EQ(h.nRecords, 4u);
    EXPECT_EQ(h.rclFrame.right, 2000);
    EXPECT_EQ(h.szlMillimeters.cx, 200);
    EXPECT_EQ(RecordTypes(emf), (std::vector<DWORD>{EMR_HEADER, EMR_SETMAPMODE, EMR_POLYLINE, EMR_EOF}));
    EXPECT_EQ(GetEnhMetaFileBits(emf, 0, nullptr), b.size());
    EXPECT_TRUE(DeleteEnhMetaFile(emf));
    // A deleted handle cannot be deleted a second time.
    EXPECT_FALSE(DeleteEnhMetaFile(emf));
}

TEST(Emf, BadHeadersGiveNoMetafile) {
    std::string b = Writer().Finish();
    // 87 bytes is one short of the header.
    EXPECT_EQ(Load(b.substr(0, 87)), nullptr);
    std::string sig = b;
    Patch(sig, 0, 40, 0x12345678);  // dSignature
    EXPECT_EQ(Load(sig), nullptr);
    std::string type = b;
    // The first record must be a header; the same bytes typed as EOF are refused.
    Patch(type, 0, 0, EMR_EOF);
    EXPECT_EQ(Load(type), nullptr);
    karvo_testing::TempHostRoot root;
    EXPECT_EQ(GetEnhMetaFile("C:\\no\\such.emf"), nullptr);
    // The "drives/c" folder of the root stands for C:\; a file cut to 60 bytes does not load, and
    // the good file opens under a mixed-case name.
    root.WriteFile("drives/c/bad.emf", b.substr(0, 60));
    EXPECT_EQ(GetEnhMetaFile("C:\\BAD.EMF"), nullptr);
    root.WriteFile("drives/c/good.emf", b);
    HENHMETAFILE good = GetEnhMetaFile("C:\\Good.emf");
    EXPECT_NE(good, nullptr);
    DeleteEnhMetaFile(good);
}

// Each case breaks one count or offset of record 1; the record is skipped and
// the walk goes on to the next ones.
struct BadCount {
    const char* name;
    // Byte offset, from the start of record 1, of the 32-bit word to overwrite.
    size_t off;
    DWORD value;
};

TEST(Emf, RecordsWhoseCountsDoNotFitAreSkipped) {
    const std::vector<BadCount> cases = {
        {"polyline count", 24, 0x20000000},
        {"polyline count by one", 24, 3},
        {"polypolyline sub-list count", 32, 100},
        {"polypolyline total", 28, 0x40000000},
        {"polypolyline list count", 24, 0xFFFFFFFF},
    };
    for (const BadCount& c : cases) {
        // rfind at position 0 is a prefix test, so only names that begin with "polyline" build a
        // polyline record.
        const bool poly = std::string(c.name).rfind("polyline", 0) == 0;
        gdi::EmfWriter w = Writer();
        if (poly) w.Poly(EMR_POLYLINE, {{1, 2}, {3, 4}});
        else w.PolyPoly(EMR_POLYPOLYLINE, {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}}, false);
        // The map-mode record after the broken one shows that the walk goes on past the skipped
        // record.
        std::string b = w.Record(EMR_SETMAPMODE, {1}).Finish();
        Patch(b, 1, c.off, c.value);
        HENHMETAFILE emf = Load(b);
        ASSERT_NE(emf, nullptr) << c.name;
        EXPECT_EQ(RecordTypes(emf), (std::vector<DWORD>{EMR_HEADER, EMR_SETMAPMODE, EMR_EOF})) << c.name;
        DeleteEnhMetaFile(emf);
    }
}

TEST(Emf, TextOffsetsOutsideTheRecordAreSkipped) {
    // 4 points into the record's fixed fields, and 0xFFFFFFF0 wraps past 32 bits when added to the
    // record's start.
    for (DWORD off : {DWORD(4), DWORD(80), DWORD(0xFFFFFFF0)}) {
        std::string b = Writer().Text({0, 0}, "abcd", false).Finish();
        Patch(b, 1, 48, off);  // offString; 80 + 4 chars passes the 84-byte record end
        HENHMETAFILE emf = Load(b);
        // Only the text record is dropped; the header and EOF stay.
        EXPECT_EQ(RecordTypes(emf), (std::vector<DWORD>{EMR_HEADER, EMR_EOF})) << off;
        DeleteEnhMetaFile(emf);
    }
}

TEST(Emf, TextsWithoutCharactersArePlayed) {
    // A text of no characters has nothing to copy (the copy once read from
    // the null pointer of an empty array).
    for (bool wide : {true, false}) {
        const std::string b = Writer().Text({10, 10}, "", wide).Finish();
        HENHMETAFILE emf = Load(b);
        ASSERT_NE(emf, nullptr) << wide;
        EXPECT_EQ(RecordTypes(emf),
                  (std::vector<DWORD>{EMR_HEADER, wide ? DWORD(EMR_EXTTEXTOUTW) : DWORD(EMR_EXTTEXTOUTA),
                                      EMR_EOF}));
        gdi_testing::Canvas canvas(32, 32);
        gdi_testing::PlayOn(canvas.dc, emf);
        // Playing an empty text draws nothing at its origin.
        EXPECT_FALSE(canvas.Black(10, 10));
        DeleteEnhMetaFile(emf);
    }
}

TEST(Emf, BrokenRecordSizeEndsTheWalk) {
    // 4 is smaller than the 8 bytes of type and size, 14 is not a multiple of 4, and 0x7FFFFFF0
    // runs past the end of the data.
    for (DWORD size : {DWORD(4), DWORD(14), DWORD(0x7FFFFFF0)}) {
        std::string b = Writer().Record(EMR_SETMAPMODE, {1}).Record(EMR_SETMAPMODE, {2}).Finish();
        Patch(b, 2, 4, size);
        HENHMETAFILE emf = Load(b);
        // The walk stops at the broken second map-mode record, so neither it nor EOF is listed.
        EXPECT_EQ(RecordTypes(emf), (std::vector<DWORD>{EMR_HEADER, EMR_SETMAPMODE})) << size;
        DeleteEnhMetaFile(emf);
    }
}

TEST(Emf, PlayingRecordsChangesTheDcState) {
    HDC dc = CreateCompatibleDC(nullptr);
    const int before = gdi::LiveObjectCount();
    const std::string b = Writer()
                              .Handles(3)
                              .Record(EMR_CREATEPEN, {1, PS_DASH, 3, 0, 0x0000FF})
                              .Record(EMR_SELECTOBJECT, {1})
                              .Record(EMR_SETTEXTALIGN, {TA_CENTER | TA_BASELINE})
                              .Record(EMR_MOVETOEX, {40, 50})
                              .Record(EMR_SETMAPMODE, {MM_ANISOTROPIC})
                              .Record(EMR_SELECTOBJECT, {static_cast<int32_t>(0x80000000u | NULL_BRUSH)})
                              .Record(EMR_SELECTOBJECT, {9})  // outside the table: ignored
                              .Finish();
    HENHMETAFILE emf = Load(b);
    struct Seen {
        LOGPEN pen{};
        UINT align = 0;
        POINT pos{};
        int map = 0;
        HGDIOBJ brush = nullptr;
    } seen;
    EnumEnhMetaFile(dc, emf,
                    [](HDC dc, HANDLETABLE* t, const ENHMETARECORD* r, int n, LPARAM p) {
                        PlayEnhMetaFileRecord(dc, t, r, static_cast<UINT>(n));
                        auto* s = reinterpret_cast<Seen*>(p);
                        // The pen is read at the first selection only, while the stored width is
                        // still 0, so later selections do not overwrite it.
                        if (r->iType == EMR_SELECTOBJECT && s->pen.lopnWidth.x == 0)
                            GetObject(GetCurrentObject(dc, OBJ_PEN), sizeof(LOGPEN), &s->pen);
                        s->align = GetTextAlign(dc);
                        GetCurrentPositionEx(dc, &s->pos);
                        s->map = GetMapMode(dc);
                        s->brush = GetCurrentObject(dc, OBJ_BRUSH);
                        return 1;
                    },
                    &seen, nullptr);
    EXPECT_EQ(seen.pen.lopnStyle, UINT(PS_DASH));
    EXPECT_EQ(seen.pen.lopnWidth.x, 3);
    EXPECT_EQ(seen.pen.lopnColor, 0x0000FFu);
    EXPECT_EQ(seen.align, UINT(TA_CENTER | TA_BASELINE));
    EXPECT_EQ(seen.pos.x, 40);
    EXPECT_EQ(seen.pos.y, 50);
    EXPECT_EQ(seen.map, MM_ANISOTROPIC);
    EXPECT_EQ(seen.brush, GetStockObject(NULL_BRUSH));
    // The walk restores the DC and frees what the metafile created.
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(gdi::LiveObjectCount(), before);
    DeleteEnhMetaFile(emf);
    DeleteDC(dc);
}

TEST(Emf, WideTextBecomesShiftJis) {
    const uint16_t w[] = {0x65E5, 0x672C, 0x0041};
    char out[8] = {};
    // A null buffer asks for the length: two double-byte characters and one single byte make 5.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, w, 3, nullptr, 0, nullptr, nullptr), 5);
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, w, 3, out, sizeof out, nullptr, nullptr), 5);
    EXPECT_EQ(std::string(out), "日本A");
}

TEST(Emf, FontRecordKeepsTheFaceName) {
    LOGFONT f{};
    f.lfHeight = 20;
    f.lfItalic = 1;
    std::strcpy(f.lfFaceName, "ＭＳ 明朝");
    // Slot 0 is reserved and the font takes slot 1.
    const std::string b = Writer().Handles(2).Font(1, f).Record(EMR_SELECTOBJECT, {1}).Finish();
    HENHMETAFILE emf = Load(b);
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONT got{};
    EnumEnhMetaFile(dc, emf,
                    [](HDC dc, HANDLETABLE* t, const ENHMETARECORD* r, int n, LPARAM p) {
                        PlayEnhMetaFileRecord(dc, t, r, static_cast<UINT>(n));
                        if (r->iType == EMR_SELECTOBJECT)
                            GetObject(GetCurrentObject(dc, OBJ_FONT), sizeof(LOGFONT), reinterpret_cast<LOGFONT*>(p));
                        return 1;
                    },
                    &got, nullptr);
    // The Shift-JIS face name comes back unchanged after going through the font record.
    EXPECT_STREQ(got.lfFaceName, "ＭＳ 明朝");
    EXPECT_EQ(got.lfHeight, 20);
    EXPECT_EQ(got.lfItalic, 1);
    DeleteEnhMetaFile(emf);
    DeleteDC(dc);
}

// The black pixels of a canvas.
std::vector<POINT> BlackPixels(const gdi_testing::Canvas& c) {
    // Scans row by row, so the points come ordered by y and then by x.
    std::vector<POINT> out;
    const gdi::Raster& r = c.pixels();
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            if (r.Get(x, y) == RGB(0, 0, 0)) out.push_back(POINT{x, y});
    return out;
}

// Walks a metafile on the canvas, playing every record, with or without bounds.
void Play(const gdi_testing::Canvas& c, HENHMETAFILE emf, const RECT* bounds) {
    // With a null bounds rectangle the picture plays at its own size.
    EnumEnhMetaFile(c.dc, emf,
                    [](HDC d, HANDLETABLE* t, const ENHMETARECORD* r, int n, LPARAM) {
                        PlayEnhMetaFileRecord(d, t, r, static_cast<UINT>(n));
                        return 1;
                    },
                    nullptr, bounds);
}

TEST(Emf, TheFrameIsPlacedOntoTheBoundsRectangle) {
    // One pixel of the picture set at `at`: where it lands on the canvas. The
    // device is 1000 x 500 pixels on 100 x 50 mm, so one pixel is 10 units of
    // the frame (0.01 mm); the expected places are worked out by hand.
    struct Case {
        const char* what;
        RECTL frame;
        bool bounded;
        RECT bounds;
        POINTL at;
        POINT want;
    };
    const Case cases[] = {
        {"frame of 200 x 100 pixels onto 100 x 50: half size", {0, 0, 2000, 1000}, true, {10, 20, 110, 70},
         {180, 90}, {100, 65}},
        {"the frame's corner lands on the bounds' corner", {0, 0, 2000, 1000}, true, {10, 20, 110, 70}, {0, 0},
         {10, 20}},
        {"a frame that starts at (100, 50) pixels, twice the size", {1000, 500, 3000, 1500}, true, {0, 0, 400, 200},
         {150, 100}, {100, 100}},
        {"x and y stretched apart", {0, 0, 2000, 1000}, true, {0, 0, 100, 300}, {100, 50}, {50, 150}},
        {"no bounds: the picture's own size", {0, 0, 2000, 1000}, false, {}, {180, 90}, {180, 90}},
        {"a frame without width: the picture's own size", {0, 0, 0, 1000}, true, {10, 20, 110, 70}, {30, 40},
         {30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gdi::EmfWriter w({0, 0, 200, 100}, c.frame, {1000, 500}, {100, 50});
        // The third value is the colour 0, black.
        w.Record(EMR_SETPIXELV, {c.at.x, c.at.y, 0});
        const std::string b = w.Finish();
        HENHMETAFILE emf = Load(b);
        ASSERT_NE(emf, nullptr);
        gdi_testing::Canvas canvas(420, 320);
        Play(canvas, emf, c.bounded ? &c.bounds : nullptr);
        const std::vector<POINT> black = BlackPixels(canvas);
        // Exactly one black pixel also shows that playback drew nothing else.
        ASSERT_EQ(black.size(), 1u);
        EXPECT_EQ(black[0].x, c.want.x);
        EXPECT_EQ(black[0].y, c.want.y);
        DeleteEnhMetaFile(emf);
    }
}

TEST(Emf, ThePicturesOwnMappingActsBeforeThePlacementAndTheDcComesBack) {
    // The picture scales its logical units by 2 (window 10, viewport 20) and
    // moves them by (5, 0) with a world transform; the placement halves the
    // result and the caller's viewport origin (7, 3) comes last.
    gdi::EmfWriter w({0, 0, 200, 100}, {0, 0, 2000, 1000}, {1000, 500}, {100, 50});
    w.Record(EMR_SETMAPMODE, {MM_ANISOTROPIC});
    w.Record(EMR_SETWINDOWEXTEX, {10, 10});
    w.Record(EMR_SETVIEWPORTEXTEX, {20, 20});
    const XFORM right5{1, 0, 0, 1, 5, 0};
    w.Record(EMR_SETWORLDTRANSFORM, &right5, sizeof right5);
    w.Record(EMR_SETPIXELV, {40, 30, 0});
    const std::string b = w.Finish();
    HENHMETAFILE emf = Load(b);
    ASSERT_NE(emf, nullptr);
    gdi_testing::Canvas canvas(200, 120);
    // The caller's own viewport origin is set before the play; comparing LPtoDP before and after
    // shows that the caller's mapping comes back.
    SetViewportOrgEx(canvas.dc, 7, 3, nullptr);
    POINT before{11, 13};
    LPtoDP(canvas.dc, &before, 1);
    const RECT bounds{0, 0, 100, 50};
    Play(canvas, emf, &bounds);
    // ((40 + 5) * 2, 30 * 2) = (90, 60) in the picture, (45, 30) placed, (52, 33) on the canvas
    const std::vector<POINT> black = BlackPixels(canvas);
    ASSERT_EQ(black.size(), 1u);
    EXPECT_EQ(black[0].x, 52);
    EXPECT_EQ(black[0].y, 33);
    POINT after{11, 13};
    LPtoDP(canvas.dc, &after, 1);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(GetMapMode(canvas.dc), MM_TEXT);
    // The picture set a world transform, yet afterwards the DC is back in the compatible graphics
    // mode.
    EXPECT_EQ(GetGraphicsMode(canvas.dc), GM_COMPATIBLE);
    DeleteEnhMetaFile(emf);
}

}  // namespace
