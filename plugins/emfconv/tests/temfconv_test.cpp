// Tests of the metafile functions class: the recorded picture's size and
// frame, the painter's state around the recording, the clipboard and the
// FNAME file, the clipboard's format order, and the record lister's rows.
#include "emfconv/TEmfConv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "baseutil.h"
#include "drawing/zumen.h"
#include "emfconv/TMetaRecDlg.h"
#include "gdi/dc.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "win/clipboard.h"
#include "win/files.h"
#include "win/winapi.h"
#include "win/wmf.h"

using namespace std::string_literals;

namespace {

// The first call, with size 0 and no buffer, returns the byte count; the string is sized to it and
// the second call fills it, so two pictures can be compared byte for byte.
std::string Bytes(HENHMETAFILE emf) {
    std::string b(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
    GetEnhMetaFileBits(emf, static_cast<UINT>(b.size()), reinterpret_cast<BYTE*>(b.data()));
    return b;
}

// Paints the drawing's block 1 and remembers what it was given.
struct Painter : TEmfConv {
    using TEmfConv::TEmfConv;
    // The rectangle MakeData handed to MakePaint, kept for the size check.
    owl::TRect rect;
    // The drawer's page as seen during the recording. The test sets 9 beforehand and expects 3
    // here.
    uint8_t page_seen = 0;
    // The output's Get() during the recording, or 0 when the drawer has no output.
    double setting_seen = 0;
    // Records what MakeData passed in, then draws block 1, which SetUp filled with the line
    // (0,0)-(100,50), so the recorded picture holds exactly that line.
    void MakePaint(owl::TDC&, const owl::TRect& r, DEMDRW* drw) override {
        rect = r;
        page_seen = drw->page;
        setting_seen = drw->output ? drw->output->Get() : 0;
        drw->DrawBlk(1);
    }
};

// Each test gets a fresh temporary host root, a drawing on page 2 with one block holding a single
// line, a display DC and an empty clipboard.
class EmfConvClass : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        z = ZUMEN::Make();
        z->GetXPSW()->SetPage(2);
        const uint16_t b = z->GetDEM()->AppendBlk(16);
        z->GetDEM()->Append(b, LN(0, 0, 100, 50));
        dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        // Emptied before each test so nothing from an earlier test is found. FromClipboard's
        // "nothing there" check depends on this.
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();
    }
    void TearDown() override {
        OpenClipboard(nullptr);  // what a test left there is freed with it
        EmptyClipboard();
        CloseClipboard();
        DeleteDC(dc);
    }
    // Declared first, so it is built before the drawing and destroyed after it.
    karvo_testing::TempHostRoot root;
    std::unique_ptr<ZUMEN> z;
    HDC dc = nullptr;
};

TEST_F(EmfConvClass, MakeDataRecordsTheWidenedAreaAtFiveUnitsPerDrawingUnit) {
    // The values are set to something other than what the recording uses (setting 0.7, page 9, a
    // marker 3.5), so the checks below can tell the swapped values from the restored ones.
    DEMDRW_OUTPUT out;
    out.setting = 0.7;
    out.rec[0][2] = 3.5;
    z->GetDEMDRW()->output = &out;
    z->GetDEMDRW()->page = 9;
    Painter conv(z->GetXPSW(), z->GetDEMDRW());
    owl::TDC tdc(dc);
    // The area's corners are given as (100,50) and (0,0). The test expects the same 500 x 250
    // picture as for a rectangle given the other way round.
    HENHMETAFILE emf = conv.MakeData(tdc, RECTX(100, 50, 0, 0));
    ASSERT_NE(emf, nullptr);
    // current holds the metafile most recently made by the converter.
    EXPECT_EQ(conv.current, emf);
    // (-0.01, -0.01)-(100.01, 50.01) onto 500.1 x 250.1, handed over in whole units
    EXPECT_EQ(conv.rect, owl::TRect(0, 0, 500, 250));
    ENHMETAHEADER h{};
    ASSERT_EQ(GetEnhMetaFileHeader(emf, sizeof h, &h), sizeof h);
    // Hundredths of a millimetre per device pixel. For example, a 320 mm wide screen of 1280
    // pixels gives 25, so the frame's right edge is 25 * 500.1 = 12502.5, truncated to 12502.
    const long xres = GetDeviceCaps(dc, HORZSIZE) * 100L / GetDeviceCaps(dc, HORZRES);
    const long yres = GetDeviceCaps(dc, VERTSIZE) * 100L / GetDeviceCaps(dc, VERTRES);
    EXPECT_EQ(h.rclFrame.right, static_cast<LONG>(xres * 500.1));
    EXPECT_EQ(h.rclFrame.bottom, static_cast<LONG>(yres * 250.1));
    const std::string b = Bytes(emf);
    // The description is two null-terminated UTF-16 strings: 6 + 1 + 7 + 1 = 15 characters.
    // nDescription adds a final null to make 16, and memcmp compares the first 15 characters, 30
    // bytes.
    const std::u16string want = u"NARV32\0CLIPCMD\0"s;
    ASSERT_EQ(h.nDescription, want.size() + 1);
    EXPECT_EQ(std::memcmp(b.data() + h.offDescription, want.data(), want.size() * 2), 0);
    // the painter: page and setting during the recording, restored after
    EXPECT_EQ(conv.page_seen, 3);
    EXPECT_DOUBLE_EQ(conv.setting_seen, 0.1);
    EXPECT_EQ(z->GetDEMDRW()->page, 9);
    EXPECT_DOUBLE_EQ(out.setting, 0.7);
    EXPECT_DOUBLE_EQ(out.rec[1][2], 3.5);
    EXPECT_FALSE(z->GetDEMDRW()->Painting());
    // the line (0,0)-(100,50) lands at (0.05, 250.05)-(500.05, 0.05): y turns over
    std::vector<std::string> calls;
    // A memory DC only gives Enumerate something to play into; the Walker reads the records
    // themselves.
    HDC mem = CreateCompatibleDC(nullptr);
    // Collects the points of the MoveTo and LineTo records in file order, which for this drawing
    // are the line's two ends.
    struct Walker : TEnhMetaRecord {
        using TEnhMetaRecord::TEnhMetaRecord;
        std::vector<POINTL> pts;
        void OnMoveTo(const POINTL* p) override { pts.push_back(*p); }
        void OnLineTo(const POINTL* p) override { pts.push_back(*p); }
    } w(emf);
    w.Enumerate(mem, nullptr);
    DeleteDC(mem);
    // The recorded points are whole device units with y turned over: drawing y 0 becomes 250 and
    // drawing y 50 becomes 0.
    ASSERT_EQ(w.pts.size(), 2u);
    EXPECT_EQ(w.pts[0].x, 0);
    EXPECT_EQ(w.pts[0].y, 250);
    EXPECT_EQ(w.pts[1].x, 500);
    EXPECT_EQ(w.pts[1].y, 0);
}

TEST_F(EmfConvClass, DefaultMakePaintSaysSoAndLeavesAnEmptyPicture) {
    // The base MakePaint shows a message box; the scripted answer 1 lets it close without a user.
    owl::ScriptedUser().AnswerMessageBox(1);
    TEmfConv conv(z->GetXPSW(), z->GetDEMDRW());
    owl::TDC tdc(dc);
    // Even without a painter, MakeData still returns a metafile; it simply has nothing drawn in
    // it.
    ASSERT_NE(conv.MakeData(tdc, RECTX(0, 0, 10, 10)), nullptr);
    ASSERT_FALSE(owl::ScriptedUser().MessageBoxes().empty());
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes().back().text, "MakePaintが再定義されていない");
}

TEST_F(EmfConvClass, ToClipboardWritesTheFnameFileOnlyWhenNamedAndWithTheClipboardBytes) {
    Painter conv(z->GetXPSW(), z->GetDEMDRW());
    owl::TDC tdc(dc);
    // An empty FNAME means no file is written; only the clipboard gets the picture.
    XWRITEPRIVATEPROFILESTRING("LOCALMETA", "FNAME", "");
    // Counts every entry under the host root, so any new file or folder from ToClipboard changes
    // the number.
    const auto before = std::distance(std::filesystem::recursive_directory_iterator(root.path()), {});
    ASSERT_TRUE(conv.ToClipboard(tdc, RECTX(0, 0, 100, 50)));
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(root.path()), {}), before);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The enhanced metafile is listed first and the palette second, and the palette is the stock
    // default one.
    EXPECT_EQ(EnumClipboardFormats(0), CF_ENHMETAFILE);
    EXPECT_EQ(EnumClipboardFormats(CF_ENHMETAFILE), CF_PALETTE);
    EXPECT_EQ(GetClipboardData(CF_PALETTE), GetStockObject(DEFAULT_PALETTE));
    CloseClipboard();

    // The target folder is made first so the write has somewhere to go.
    std::filesystem::create_directories(root.DriveC() / "out");
    XWRITEPRIVATEPROFILESTRING("LOCALMETA", "FNAME", "C:\\out\\copy.emf");
    ASSERT_TRUE(conv.ToClipboard(tdc, RECTX(0, 0, 100, 50)));
    ASSERT_TRUE(OpenClipboard(nullptr));
    const std::string on_clipboard = Bytes(static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)));
    CloseClipboard();
    HENHMETAFILE file = GetEnhMetaFile("C:\\out\\copy.emf");
    ASSERT_NE(file, nullptr);
    // The file written through FNAME holds exactly the same bytes as the picture on the clipboard.
    EXPECT_EQ(Bytes(file), on_clipboard);
    DeleteEnhMetaFile(file);
}

TEST_F(EmfConvClass, ToClipboardWritesALongFnameWhole) {
    // 300 bytes: a name cut at 260 would be another file of the same folder.
    const std::string folder = "C:\\" + std::string(150, 'a');
    // 3 + 150 + 1 + 142 + 4 = 300 characters, longer than 260, so a fixed-size path buffer would
    // cut it.
    const std::string name = folder + "\\" + std::string(142, 'b') + ".emf";
    ASSERT_EQ(name.size(), 300u);
    std::filesystem::create_directories(win::MapPath(folder));
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("LOCALMETA", "FNAME", name.c_str()));
    Painter conv(z->GetXPSW(), z->GetDEMDRW());
    owl::TDC tdc(dc);
    ASSERT_TRUE(conv.ToClipboard(tdc, RECTX(0, 0, 100, 50)));
    EXPECT_TRUE(std::filesystem::is_regular_file(win::MapPath(name)));
    // Exactly one entry in the folder: the full-length name, and no second file under a shortened
    // name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(win::MapPath(folder)), {}), 1);
    // No message box means the write reported no error.
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
}

TEST_F(EmfConvClass, ToClipboardFailsWhenTheClipboardCannotBeEmptied) {
    Painter conv(z->GetXPSW(), z->GetDEMDRW());
    owl::TDC tdc(dc);
    // Makes the next EmptyClipboard fail, so ToClipboard must return false rather than go on.
    gdi::FailNextEmptyClipboard();
    EXPECT_FALSE(conv.ToClipboard(tdc, RECTX(0, 0, 100, 50)));
}

TEST_F(EmfConvClass, FromClipboardTakesTheFirstMetafileFormatListed) {
    Painter conv(z->GetXPSW(), z->GetDEMDRW());
    // The clipboard was emptied in SetUp, so there is nothing to read and the result is null.
    EXPECT_EQ(conv.FromClipboard(), nullptr);  // nothing there
    owl::TDC tdc(dc);
    ASSERT_TRUE(conv.ToClipboard(tdc, RECTX(0, 0, 100, 50)));
    const std::string copied = Bytes(conv.current);
    HENHMETAFILE got = conv.FromClipboard();
    ASSERT_NE(got, nullptr);
    // What is read back is byte for byte the picture ToClipboard placed there.
    EXPECT_EQ(Bytes(got), copied);
}

// A metafile with three handle-table entries: a pen made, selected, a stock
// brush selected and the pen deleted while selected.
std::string ThreeHandles() {
    gdi::EmfWriter w({0, 0, 100, 100}, {0, 0, 1000, 1000}, {1000, 1000}, {100, 100});
    // The handle table has three entries: slot 0, which the metafile itself takes, the pen's slot
    // 1 and one unused slot.
    w.Handles(3);
    w.Record(EMR_CREATEPEN, {1, PS_SOLID, 1, 0, 0x0000FF});
    w.Record(EMR_SELECTOBJECT, {1});
    // A stock object is named by its index with the high bit set, so no table slot is used.
    w.Record(EMR_SELECTOBJECT, {static_cast<int32_t>(0x80000000u | NULL_BRUSH)});
    w.Record(EMR_SETMAPMODE, {MM_ANISOTROPIC});
    w.Record(EMR_SETWINDOWEXTEX, {640, 480});
    // Deletes the pen while it is still selected, which the lister marks with a warning.
    w.Record(EMR_DELETEOBJECT, {1});
    return w.Finish();
}

TEST(RecordLister, NameTables) {
    // Record names are padded with spaces to one width. Type 69 has the entry "UNKNOWN", and types
    // outside 1 to 101 give "TypeError".
    EXPECT_EQ(EmfRecordName(1), "HEADER                     ");
    EXPECT_EQ(EmfRecordName(69), "UNKNOWN                    ");
    EXPECT_EQ(EmfRecordName(101), "DELETECOLORSPACE           ");
    EXPECT_EQ(EmfRecordName(0), "TypeError");
    EXPECT_EQ(EmfRecordName(102), "TypeError");
    EXPECT_STREQ(GdiObjectKindName(1), "ペン");
    EXPECT_STREQ(GdiObjectKindName(13), "拡張メタファイル");
    EXPECT_STREQ(GdiObjectKindName(14), "Error");
    // Stock names are found both with the high bit set and without it; index 9 has no name and
    // gives "Error".
    EXPECT_STREQ(StockObjectName(0x80000007u), "BLACK_PEN");
    EXPECT_STREQ(StockObjectName(9), "Error");
    EXPECT_STREQ(StockObjectName(17), "DEFAULT_GUI_FONT");
}

TEST(RecordLister, RowsAndHandleColumnsOfAThreeEntryTable) {
    const std::string b = ThreeHandles();
    HENHMETAFILE emf =
        SetEnhMetaFileBits(static_cast<UINT>(b.size()), reinterpret_cast<const BYTE*>(b.data()));
    owl::TListWindow list(nullptr, 101, 0, 0, 600, 400);
    // The lister writes into 13 columns, so the list needs them all before the walk.
    for (int c = 0; c < 13; ++c) list.InsertColumn(c, owl::TListWindColumn{});
    TEnhMetaRecordEx lister(emf, &list);
    HDC mem = CreateCompatibleDC(nullptr);
    lister.Enumerate(mem, nullptr);
    // Eight rows: the header, six records and the end record.
    ASSERT_EQ(list.GetItemCount(), 8);
    EXPECT_EQ(list.GetItemText(0, 0), "00001");
    EXPECT_EQ(list.GetItemText(0, 1), EmfRecordName(EMR_HEADER));
    EXPECT_EQ(list.GetItemText(2, 1), "SELECTOBJECT→ペン");
    EXPECT_EQ(list.GetItemText(3, 1), "STOCKOBJECT→NULL_BRUSH");
    EXPECT_EQ(list.GetItemText(4, 2), "MM_ANISOTROPIC");
    EXPECT_EQ(list.GetItemText(5, 2), "W=640");
    EXPECT_EQ(list.GetItemText(5, 3), "H=480");
    EXPECT_EQ(list.GetItemText(6, 1), "DELETEOBJECT→ペン警告！");
    // Rows with no parameters of their own show the three handle slots in columns 2 to 4 and leave
    // columns 5 to 11 empty. The map-mode and extent rows use those columns for their values
    // instead.
    for (int row : {0, 1, 2, 3, 6, 7}) {
        for (int c = 2; c <= 4; ++c) EXPECT_FALSE(list.GetItemText(row, c).empty()) << row << "," << c;
        for (int c = 5; c <= 11; ++c) EXPECT_TRUE(list.GetItemText(row, c).empty()) << row << "," << c;
    }
    // "●" marks an empty slot: the pen's slot shows it before the pen is created and again after
    // it is deleted.
    EXPECT_EQ(list.GetItemText(0, 3), "●");  // the pen's slot before it was made
    EXPECT_NE(list.GetItemText(1, 3), "●");  // and after
    EXPECT_EQ(list.GetItemText(6, 3), "●");  // deleted
    DeleteDC(mem);
    DeleteEnhMetaFile(emf);
}

TEST(RecordLister, ALastRecordStopsTheWalkAfterIt) {
    const std::string b = ThreeHandles();
    HENHMETAFILE emf =
        SetEnhMetaFileBits(static_cast<UINT>(b.size()), reinterpret_cast<const BYTE*>(b.data()));
    // With no list and no DC the lister only walks, so its record counter is all there is to
    // check.
    TEnhMetaRecordEx lister(emf, nullptr);
    lister.drawOnly = 1;
    lister.lastRecord = 2;  // the third row is selected
    lister.Enumerate(nullptr, nullptr);
    // The walk ends right after the record at index 2, leaving the counter at 3 instead of running
    // on to the end record.
    EXPECT_EQ(lister.recordNumber, 3u);
    DeleteEnhMetaFile(emf);
}

}  // namespace

namespace {

// An old-style metafile written word by word: the 18-byte header, records
// (size in words, function, parameters) and the end record.
class WmfWriter {
public:
    WmfWriter& Rec(WORD fn, std::vector<int> params) {
        // The size in words counts the 2-word size and the function word along with the
        // parameters; for example, a MoveTo with two parameters is 5 words.
        const uint32_t size = static_cast<uint32_t>(3 + params.size());
        Word(size & 0xFFFF);
        Word(size >> 16);
        Word(fn);
        // Each parameter is cut to 16 bits, so negative values are written in two's complement.
        for (int p : params) Word(static_cast<WORD>(p));
        return *this;
    }
    // A text record with its bytes packed two to a word.
    WmfWriter& Text(int x, int y, const std::string& s, UINT options, std::vector<int> rect = {}) {
        // The order is y, x, byte count, options, then the optional clip rectangle, then the
        // string.
        std::vector<int> p = {y, x, static_cast<int>(s.size()), static_cast<int>(options)};
        p.insert(p.end(), rect.begin(), rect.end());
        // Two bytes per word, low byte first. An odd length ends with a word whose high byte is 0,
        // so "XYZ" takes two words.
        for (size_t i = 0; i < s.size(); i += 2)
            p.push_back(static_cast<unsigned char>(s[i]) |
                        (i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) << 8 : 0));
        return Rec(META_EXTTEXTOUT, p);
    }
    WmfWriter& Raw(const std::string& b) {
        body_ += b;
        return *this;
    }
    std::string Finish() {
        // The end record is written before the total so that its three words are counted.
        Rec(META_EOF, {});
        std::string h;
        auto w = [&](WORD v) {
            h.push_back(static_cast<char>(v & 0xFF)), h.push_back(static_cast<char>(v >> 8));
        };
        // The whole file in words: the 18-byte header plus the body.
        const uint32_t total = static_cast<uint32_t>((18 + body_.size()) / 2);
        // The header words in order are type, header size 9, version, the total as two words,
        // object count 0, then a fixed maximum record size of 10 over two words and 0 parameters.
        for (WORD v : {WORD(1), WORD(9), WORD(0x300), WORD(total & 0xFFFF), WORD(total >> 16), WORD(0),
                       WORD(10), WORD(0), WORD(0)})
            w(v);
        return h + body_;
    }

private:
    void Word(WORD v) {
        body_.push_back(static_cast<char>(v & 0xFF));
        body_.push_back(static_cast<char>(v >> 8));
    }
    std::string body_;
};

std::string SampleWmf() {
    // Parameters are given y first, so the move goes to (10,20) and the line to (90,80).
    return WmfWriter()
        .Rec(META_MOVETO, {20, 10})
        .Rec(META_LINETO, {80, 90})
        .Rec(META_POLYLINE, {3, 0, 0, 50, 0, 50, 50})
        .Rec(META_POLYLINE, {200, 0, 0})  // a count past its record: skipped
        .Text(30, 40, "AB", 0)
        .Text(30, 60, "XYZ", ETO_OPAQUE, {1, 2, 3, 4})
        .Finish();
}

// Collects the texts and the kinds of line records; 32-bit and 16-bit polylines both count as
// "Polyline". Moves are not collected.
struct TextSpy : TEnhMetaRecord {
    using TEnhMetaRecord::TEnhMetaRecord;
    std::vector<std::string> texts;
    std::vector<std::string> kinds;
    void OnText(const POINTL*, UINT, const SIZE*, const char* t, int) override { texts.push_back(t); }
    void OnLineTo(const POINTL*) override { kinds.push_back("LineTo"); }
    void OnPolyline(const EMRPOLYLINE*) override { kinds.push_back("Polyline"); }
    void OnPolyline16(const EMRPOLYLINE16*) override { kinds.push_back("Polyline"); }
};

TEST_F(EmfConvClass, FromClipboardConvertsAnOldStylePictureListedFirst) {
    const std::string wmf = SampleWmf();
    // The picture's extents of 2000 x 1000 become the converted metafile's frame.
    METAFILEPICT pict{
        MM_ANISOTROPIC, 2000, 1000,
        SetMetaFileBitsEx(static_cast<UINT>(wmf.size()), reinterpret_cast<const BYTE*>(wmf.data()))};
    ASSERT_NE(pict.hMF, nullptr);
    Painter conv(z->GetXPSW(), z->GetDEMDRW());
    owl::TDC tdc(dc);
    HENHMETAFILE emf = conv.MakeData(tdc, RECTX(0, 0, 10, 10));
    // The clipboard takes the copy, so emf itself is still there for the second part.
    HENHMETAFILE emf_copy = CopyEnhMetaFile(emf, nullptr);
    const std::string emf_bytes = Bytes(emf);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The old-style picture is listed first, so FromClipboard converts it rather than taking the
    // enhanced metafile that follows.
    SetClipboardData(CF_METAFILEPICT, &pict);
    SetClipboardData(CF_ENHMETAFILE, emf_copy);
    CloseClipboard();
    HENHMETAFILE got = conv.FromClipboard();
    ASSERT_NE(got, nullptr);
    EXPECT_NE(Bytes(got), emf_bytes);
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(got, sizeof h, &h);
    EXPECT_EQ(h.rclFrame.right, 2000);
    EXPECT_EQ(h.rclFrame.bottom, 1000);
    TextSpy spy(got);
    HDC mem = CreateCompatibleDC(nullptr);
    spy.Enumerate(mem, nullptr);
    EXPECT_EQ(spy.texts, (std::vector<std::string>{"AB", "XYZ"}));
    // The first polyline is found, but the one whose count runs past its record yields nothing.
    EXPECT_EQ(spy.kinds, (std::vector<std::string>{"LineTo", "Polyline"}));

    // listed the other way round, the enhanced metafile wins
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // (the picture recorded first went with `current`)
    SetClipboardData(CF_ENHMETAFILE, SetEnhMetaFileBits(static_cast<UINT>(emf_bytes.size()),
                                                        reinterpret_cast<const BYTE*>(emf_bytes.data())));
    SetClipboardData(CF_METAFILEPICT, &pict);
    CloseClipboard();
    got = conv.FromClipboard();
    ASSERT_NE(got, nullptr);
    // This time the enhanced metafile is listed first and comes back unchanged.
    EXPECT_EQ(Bytes(got), emf_bytes);
    DeleteDC(mem);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    DeleteMetaFile(pict.hMF);
}

TEST(OldStyleMetafile, BrokenFilesAreRefusedOrCutShort) {
    const std::string good = SampleWmf();
    // 10 bytes cannot hold the 18-byte header.
    EXPECT_EQ(SetMetaFileBitsEx(10, reinterpret_cast<const BYTE*>(good.data())), nullptr);  // short header
    std::string bad_header = good;
    bad_header[2] = 8;  // header size must be 9 words
    EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(bad_header.size()),
                                reinterpret_cast<const BYTE*>(bad_header.data())),
              nullptr);
    // a record claiming more words than the file has ends the walk there
    const std::string cut =
        WmfWriter().Rec(META_MOVETO, {1, 1}).Raw(std::string("\xFF\x7F\x00\x00\x13\x02", 6)).Finish();
    // a text whose string runs past its record, and a record of size 0
    const std::string text = WmfWriter().Rec(META_EXTTEXTOUT, {5, 5, 500, 0, 0x4141}).Finish();
    const std::string zero = WmfWriter().Raw(std::string(6, '\0')).Rec(META_LINETO, {9, 9}).Finish();
    // Each file loads and converts, but the walk stops before it reaches any text or line record,
    // so the spy sees nothing.
    for (const std::string& b : {cut, text, zero}) {
        METAFILEPICT pict{
            MM_ANISOTROPIC, 100, 100,
            SetMetaFileBitsEx(static_cast<UINT>(b.size()), reinterpret_cast<const BYTE*>(b.data()))};
        ASSERT_NE(pict.hMF, nullptr);
        HENHMETAFILE emf = EnhOfMetaFilePict(&pict);
        ASSERT_NE(emf, nullptr);
        TextSpy spy(emf);
        // Here the spy only reads records, so no DC is passed.
        spy.Enumerate(nullptr, nullptr);
        EXPECT_TRUE(spy.texts.empty());
        EXPECT_TRUE(spy.kinds.empty());
        DeleteEnhMetaFile(emf);
        DeleteMetaFile(pict.hMF);
    }
}

}  // namespace

namespace {

// A picture of two lines: header, move, line, line, EOF.
std::string TwoLines() {
    gdi::EmfWriter w({0, 0, 200, 100}, {0, 0, 2000, 1000}, {1000, 1000}, {100, 100});
    w.Record(EMR_MOVETOEX, {10, 10});
    w.Record(EMR_LINETO, {150, 10});
    w.Record(EMR_LINETO, {150, 90});
    return w.Finish();
}

// The black pixels of a preview, as (x, y).
std::vector<POINT> BlackPixels(const gdi::Raster& r) {
    // Scans row by row, so the points come out top down and left to right.
    std::vector<POINT> out;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            if (r.Get(x, y) == RGB(0, 0, 0)) out.push_back(POINT{x, y});
    return out;
}

TEST(RecordViewer, ListsEveryRecordAndPreviewsUpToTheFocusedRow) {
    karvo_testing::TempHostRoot root;
    owl::ScriptedUser().Reset();
    owl::ScriptedUser().SetEcho(false);
    const std::string b = TwoLines();
    HENHMETAFILE emf =
        SetEnhMetaFileBits(static_cast<UINT>(b.size()), reinterpret_cast<const BYTE*>(b.data()));
    int rows = 0, columns = 0;
    std::string col1, h10;
    int width = 0;
    gdi::Raster third, all;
    // The scripted steps run in order: paint and read the columns, select row 2 and capture the
    // preview, select row 4 and capture it again, then close with OK.
    owl::ScriptedUser().AnswerDialog("MetaRecDlg",
                                     {owl::Do([&](owl::TDialog& d) {
                                          // The list is filled only when it is first painted, so
                                          // it is rendered before it is read.
                                          owl::RenderWindow(d.GetHandle());  // the first paint fills the list
                                          auto& dlg = static_cast<TMetaRecDlg&>(d);
                                          rows = dlg.list->GetItemCount();
                                          columns = dlg.list->GetColumnCount();
                                          col1 = dlg.list->GetColumn(1).text;
                                          h10 = dlg.list->GetColumn(11).text;
                                          width = dlg.list->GetColumn(12).width;
                                      }),
                                      owl::Select(101, 2), owl::Do([&](owl::TDialog& d) {
                                          auto& dlg = static_cast<TMetaRecDlg&>(d);
                                          // Selecting row 2 sets the lister's last record, which
                                          // limits the preview to the first three records.
                                          EXPECT_EQ(dlg.lister->lastRecord, 2u);
                                          third = owl::RenderWindow(dlg.view->GetHandle());
                                      }),
                                      owl::Select(101, 4), owl::Do([&](owl::TDialog& d) {
                                          all = owl::RenderWindow(static_cast<TMetaRecDlg&>(d).view->GetHandle());
                                      }),
                                      owl::Press(IDOK)});
    // LookDlg works from the metafile alone, so no drawing or drawer is needed.
    TEmfConv conv(nullptr, nullptr);
    conv.LookDlg(emf);
    // Five rows: the header, the move, the two lines and the end record.
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(columns, 13);
    EXPECT_EQ(col1, "GDIﾌｧﾝｸ");
    EXPECT_EQ(h10, "H10");
    // Column 12 has zero width, so it is hidden.
    EXPECT_EQ(width, 0);
    ASSERT_FALSE(third.empty());
    ASSERT_EQ(all.width(), third.width());
    // The frame of 200 x 100 pixels (2000 x 1000 in 0.01 mm at 0.1 mm a
    // pixel) fills the preview: picture point (x, y) lands at
    // (x * W / 200, y * H / 100).
    const double W = third.width(), H = third.height();
    // For example, with a preview 400 pixels wide, picture x 150 lands at pixel 300.
    auto at_x = [&](double x) { return x * W / 200; };
    auto at_y = [&](double y) { return y * H / 100; };
    // Records 1 to 3: the move to (10, 10) and the line to (150, 10) only.
    const std::vector<POINT> line = BlackPixels(third);
    ASSERT_FALSE(line.empty());
    LONG x0 = line[0].x, x1 = line[0].x;
    for (const POINT& p : line) {
        // Every black pixel of the partial preview lies on the row of y 10, so the down stroke is
        // not drawn yet.
        EXPECT_NEAR(p.y, at_y(10), 1.0);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
    }
    EXPECT_NEAR(x0, at_x(10), 1.0);
    EXPECT_NEAR(x1, at_x(150), 1.0);
    // The whole picture adds the line down to (150, 90), inside the preview.
    LONG bottom = 0;
    for (const POINT& p : BlackPixels(all)) {
        bottom = std::max(bottom, p.y);
        // Pixels more than a row below y 10 can only belong to the down stroke at x 150.
        if (p.y > at_y(10) + 1) {
            EXPECT_NEAR(p.x, at_x(150), 1.0);
        }
    }
    EXPECT_NEAR(bottom, at_y(90), 1.0);
    // No dialog or message box appeared that the script did not expect.
    EXPECT_TRUE(owl::ScriptedUser().Unexpected().empty());
    DeleteEnhMetaFile(emf);
}

}  // namespace
