// Tests of the enhanced-metafile layer: bytes written by the writer read back,
// records that do not fit their size skipped or ending the walk, and the DC
// state that playing records leaves (handle table, selection, alignment, position).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "emf_testing.h"
#include "gdi/dc.h"
#include "karvo_testing/host_root.h"
#include "win/emf.h"

namespace {

gdi::EmfWriter Writer() { return gdi::EmfWriter({0, 0, 100, 100}, {0, 0, 2000, 2000}, {1000, 1000}, {200, 200}); }

HENHMETAFILE Load(const std::string& b) {
    return SetEnhMetaFileBits(static_cast<UINT>(b.size()), reinterpret_cast<const BYTE*>(b.data()));
}

using gdi_testing::RecordTypes;

// Overwrites the 32-bit word at byte `off` of the record number `index`.
void Patch(std::string& b, int index, size_t off, DWORD v) {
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
    EXPECT_EQ(GetEnhMetaFileHeader(emf, sizeof h, &h), 88u);
    EXPECT_EQ(h.nBytes, b.size());
    EXPECT_EQ(h.nRecords, 4u);
    EXPECT_EQ(h.rclFrame.right, 2000);
    EXPECT_EQ(h.szlMillimeters.cx, 200);
    EXPECT_EQ(RecordTypes(emf), (std::vector<DWORD>{EMR_HEADER, EMR_SETMAPMODE, EMR_POLYLINE, EMR_EOF}));
    EXPECT_EQ(GetEnhMetaFileBits(emf, 0, nullptr), b.size());
    EXPECT_TRUE(DeleteEnhMetaFile(emf));
    EXPECT_FALSE(DeleteEnhMetaFile(emf));
}

TEST(Emf, BadHeadersGiveNoMetafile) {
    std::string b = Writer().Finish();
    EXPECT_EQ(Load(b.substr(0, 87)), nullptr);
    std::string sig = b;
    Patch(sig, 0, 40, 0x12345678);  // dSignature
    EXPECT_EQ(Load(sig), nullptr);
    std::string type = b;
    Patch(type, 0, 0, EMR_EOF);
    EXPECT_EQ(Load(type), nullptr);
    karvo_testing::TempHostRoot root;
    EXPECT_EQ(GetEnhMetaFile("C:\\no\\such.emf"), nullptr);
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
        const bool poly = std::string(c.name).rfind("polyline", 0) == 0;
        gdi::EmfWriter w = Writer();
        if (poly) w.Poly(EMR_POLYLINE, {{1, 2}, {3, 4}});
        else w.PolyPoly(EMR_POLYPOLYLINE, {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}}, false);
        std::string b = w.Record(EMR_SETMAPMODE, {1}).Finish();
        Patch(b, 1, c.off, c.value);
        HENHMETAFILE emf = Load(b);
        ASSERT_NE(emf, nullptr) << c.name;
        EXPECT_EQ(RecordTypes(emf), (std::vector<DWORD>{EMR_HEADER, EMR_SETMAPMODE, EMR_EOF})) << c.name;
        DeleteEnhMetaFile(emf);
    }
}

TEST(Emf, TextOffsetsOutsideTheRecordAreSkipped) {
    for (DWORD off : {DWORD(4), DWORD(80), DWORD(0xFFFFFFF0)}) {
        std::string b = Writer().Text({0, 0}, "abcd", false).Finish();
        Patch(b, 1, 48, off);  // offString; 80 + 4 chars passes the 84-byte record end
        HENHMETAFILE emf = Load(b);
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
        EXPECT_FALSE(canvas.Black(10, 10));
        DeleteEnhMetaFile(emf);
    }
}

TEST(Emf, BrokenRecordSizeEndsTheWalk) {
    for (DWORD size : {DWORD(4), DWORD(14), DWORD(0x7FFFFFF0)}) {
        std::string b = Writer().Record(EMR_SETMAPMODE, {1}).Record(EMR_SETMAPMODE, {2}).Finish();
        Patch(b, 2, 4, size);
        HENHMETAFILE emf = Load(b);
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
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, w, 3, nullptr, 0, nullptr, nullptr), 5);
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, w, 3, out, sizeof out, nullptr, nullptr), 5);
    EXPECT_EQ(std::string(out), "日本A");
}

TEST(Emf, FontRecordKeepsTheFaceName) {
    LOGFONT f{};
    f.lfHeight = 20;
    f.lfItalic = 1;
    std::strcpy(f.lfFaceName, "ＭＳ 明朝");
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
    EXPECT_STREQ(got.lfFaceName, "ＭＳ 明朝");
    EXPECT_EQ(got.lfHeight, 20);
    EXPECT_EQ(got.lfItalic, 1);
    DeleteEnhMetaFile(emf);
    DeleteDC(dc);
}

}  // namespace
