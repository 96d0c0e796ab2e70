// The five clipboard commands and the entry of ClipCmd. Each command works on
// the module-wide references of the running call (the host's callbacks carry
// no context). Commands 1 and 2 put the editor's undo recording back as they
// found it; command 2 tells what a full block leaves out of the copy;
// command 4 keeps the image when its conversion made no block; a file name
// read from a drawing must be a bare name.
#include "clipcmd/ClipCmd.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "baseutil.h"
#include "cmdentry/cmdentry.h"
#include "drawing/pagedevice.h"
#include "emfconv/EmfConv.h"
#include "hostenv/hostenv.h"
#include "win/winapi.h"

namespace {

TCmdDispatcher g_entry("クリップボードコマンド");
TEmfConvEx* g_conv = nullptr;

const CmdRefs& R() { return g_entry.Refs(); }
int Ask(const char* text, unsigned flags) { return g_entry.Message(text, flags); }

HWND ParentHandle() {
    owl::TWindow* p = R().page ? R().page->Parent() : nullptr;
    return p ? p->GetHandle() : nullptr;
}

// A DC of the page window's parent window (the screen when it has none).
class ParentDC : public owl::TDC {
public:
    ParentDC() : owl::TDC(Make()), wnd_(ParentHandle()) {}
    ~ParentDC() override {
        if (wnd_)
            ReleaseDC(wnd_, GetHDC());
        else
            DeleteDC(GetHDC());
    }

private:
    static HDC Make() {
        const HWND w = ParentHandle();
        return w ? GetDC(w) : CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    }
    HWND wnd_;
};

// Undo recording as a command found it, put back when the command ends.
class UndoKeeper {
public:
    explicit UndoKeeper(DEM* dem) : dem_(dem), on_(dem->UndoOn()) {}
    ~UndoKeeper() { dem_->UndoSwitch(on_ ? 1 : 0); }

private:
    DEM* dem_;
    bool on_;
};

void CurrentAttributes() {
    CMDINF* inf = R().inf;
    if (!inf->settings) return;
    DEMATTR& a = R().dem->Cur();
    a.layer = inf->settings->attr[0];
    a.color = inf->settings->attr[1];
    a.lntype = inf->settings->attr[2];
    a.width = inf->settings->attr[3];
    a.color2 = inf->settings->attr[4];
}

void CurrentPage() {
    R().dem->Cur().page = static_cast<uint16_t>(R().page->Page() + 1);
    R().dem->Cur().group = 0;
}

// Asks whether the copy also goes to a file and for its name, which the
// copy reads back from [LOCALMETA] FNAME. False, after a message, when the
// chosen name could not be stored: the copy would take an older name.
bool AskSaveName() {
    if (Ask("同時にファイル保管も行いますか？", 0x121) != 1) return true;
    char name[261] = {};
    XGETPRIVATEPROFILESTRING("LOCALMETA", "FNAME", "", name, sizeof name);
    TSaveMetaFile chooser(name);
    if (!chooser.GetSaveName(R().page->Parent(), name, sizeof name)) return true;
    if (XWRITEPRIVATEPROFILESTRING("LOCALMETA", "FNAME", name)) return true;
    Ask("保管するファイル名を設定に書き込めないため、コピーを中止しました。", 0x10);
    return false;
}

// Empties [LOCALMETA] FNAME after a copy; a later copy would otherwise write
// the file again without being asked, so a refusal is told.
void ResetSaveName() {
    if (!XWRITEPRIVATEPROFILESTRING("LOCALMETA", "FNAME", ""))
        Ask("ファイル保管の設定を消せませんでした。\n次のコピーも同じファイルに保管されることがあります。", 0x10);
}

void FrameRect(DEMBLK& blk, const RECTX& r) {
    RECTANG rc;
    rc.p1 = PT(r.x1, r.y1);
    rc.p2 = PT(r.x2, r.y1);
    rc.h = r.y2 - r.y1;
    blk.AppendRectang(rc);
}

void CopySelection() {
    DEM& dem = *R().dem;
    ClipSearchSettings s;
    LoadClipSearchSettings(s);
    UndoKeeper undo(&dem);
    dem.UndoSwitch(0);
    bool failed = false;
    for (;;) {
        if (g_conv->selection) {
            g_conv->selection->AllOff(1);
            delete g_conv->selection;
        }
        g_conv->selection = new GCSR_SRCHTBL(R().inf->zumen, 10000);
        const int r = R().cursor->SrchElm(*g_conv->selection, s.Mode(), nullptr, nullptr);
        if (TPswMBWindow* bar = R().page->MBWindow()) TakeOverSwitches(s, bar->srchSw);
        if (r != 1 || g_conv->selection->Cnt() == 0) break;
        RECTX rect;
        g_conv->selection->GetRect(&rect);
        CurrentPage();
        const uint16_t blk = dem.AppendBlk(16);
        uint32_t frame = DEM_NO_ELEMENT;
        if (blk != DEM_NO_BLOCK) {
            dem.SetBlkFlag(blk, 0x80);
            DEMBLK b(dem, blk);
            FrameRect(b, rect);
            frame = b.ElmNo();
            if (frame != DEM_NO_ELEMENT) {
                b.ElmChooseSw(1);
                _DRAWELM(*R().page, dem, *R().drw, frame, 0);
            }
        }
        const int answer = Ask("選択されたデータをコピーしますか？", 0x21);
        if (frame != DEM_NO_ELEMENT) _DRAWELM(*R().page, dem, *R().drw, frame, 2);
        if (blk != DEM_NO_BLOCK) dem.DelBlk(blk);
        if (answer != 1) continue;
        const bool named = AskSaveName();
        g_conv->selection->AllOff(1);
        if (named) {
            ParentDC dc;
            if (!g_conv->ToClipboard(dc, rect)) failed = true;
        }
        ResetSaveName();
        break;
    }
    SaveClipSearchSettings(s);
    if (g_conv->selection) {
        g_conv->selection->AllOff(1);
        delete g_conv->selection;
        g_conv->selection = nullptr;
    }
    if (failed) Ask("失敗しました。", 0x10);
}

void CopyArea() {
    DEM& dem = *R().dem;
    UndoKeeper undo(&dem);
    dem.UndoSwitch(0);
    const uint8_t page = static_cast<uint8_t>(R().page->Page() + 1);
    const uint8_t sys1 = static_cast<uint8_t>(dem.GetFirstSysGrpId());
    const uint8_t sys2 = static_cast<uint8_t>(dem.GetFirstSysGrpId() + dem.GetSysGrpNum());
    const uint8_t ext1 = static_cast<uint8_t>(dem.GetFirstExGrpId());
    const uint8_t ext2 = static_cast<uint8_t>(dem.GetFirstExGrpId() + dem.GetExGrpNum());
    CurrentPage();
    RECTX area;
    for (;;) {
        if (g_conv->block != DEM_NO_BLOCK) dem.DelBlk(g_conv->block);
        g_conv->block = dem.AppendBlk(16);
        if (g_conv->block == DEM_NO_BLOCK) {
            Ask("メモリ不足です。", 0x10);
            return;
        }
        dem.SetBlkFlag(g_conv->block, 0x80);
        PT c[2];
        if (R().cursor->GetBox(c, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != 1) {
            dem.DelBlk(g_conv->block);
            g_conv->block = DEM_NO_BLOCK;
            return;
        }
        area = RECTX(c[0].x, c[0].y, c[1].x, c[1].y);
        area.Sort();
        MTRX identity;
        size_t sys_left = 0, ext_left = 0;
        RMVELMRECT(*R().page, dem, *R().drw, page, sys1, sys2, 1, area, g_conv->block, &identity, nullptr,
                   &sys_left);
        RMVELMRECT(*R().page, dem, *R().drw, page, ext1, ext2, 1, area, g_conv->block, &identity, nullptr,
                   &ext_left);
        DEMBLK b(dem, g_conv->block);
        if (b.Count() == 0) {
            Ask("指定された領域に有効なデータがありません。", 0x10);
            continue;
        }
        FrameRect(b, area);
        const uint32_t frame = b.ElmNo();
        auto choose = [&](int on) {
            DEMBLK all(dem, g_conv->block);
            all.Top();
            while (all.GetElm()) all.ElmChooseSw(on);
        };
        choose(1);
        _DRAWBLK(*R().page, dem, *R().drw, g_conv->block, 0);
        // The block holds no more elements than their numbers can tell
        // apart: before answering, the user learns what the copy leaves out.
        if (sys_left + ext_left > 0)
            Ask(("指定された領域の要素が1つのブロックに入りきらないため、" + std::to_string(sys_left + ext_left) +
                 "個の要素はコピーされません。")
                    .c_str(),
                0x30);
        const int answer = Ask("指定された領域をコピーしますか？", 0x21);
        choose(0);
        _DRAWBLK(*R().page, dem, *R().drw, g_conv->block, 0);
        if (frame != DEM_NO_ELEMENT) {
            _DRAWELM(*R().page, dem, *R().drw, frame, 2);
            dem.DelElm(frame);
        }
        if (answer == 1) break;
    }
    bool failed = false;
    if (AskSaveName()) {
        ParentDC dc;
        if (!g_conv->ToClipboard(dc, area)) failed = true;
    }
    dem.DelBlk(g_conv->block);
    g_conv->block = DEM_NO_BLOCK;
    if (failed) Ask("失敗しました。", 0x10);
    ResetSaveName();
}

// The preview of the pasted picture at the cursor point: a red outline
// drawn with NOTXOR, so drawing it twice takes it down.
void PreviewDraw(ZUMEN*, HDC__* dc, int, const PT* at, int, void* data) {
    if (!dc || !at || !data) return;
    const PT& s = *static_cast<const PT*>(data);
    const MTRX m = PageToDevice(*R().page);
    const PT corners[4] = {
        {-s.x / 2, -s.y / 2}, {s.x / 2, -s.y / 2}, {s.x / 2, s.y / 2}, {-s.x / 2, s.y / 2}};
    POINT p[5];
    for (int i = 0; i < 4; ++i) {
        const PT q = m.Apply(corners[i] + *at);
        p[i] = POINT{static_cast<LONG>(q.x), static_cast<LONG>(q.y)};
    }
    p[4] = p[0];
    const int rop = SetROP2(dc, R2_NOTXORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const HGDIOBJ old = SelectObject(dc, pen);
    Polyline(dc, p, 5);
    SelectObject(dc, old);
    SetROP2(dc, rop);
    DeleteObject(pen);
}

// Copies the metafile into a new temporary-named file of the image folder;
// its bare name, or "" when it cannot be written.
std::string SaveToImageFolder(HENHMETAFILE emf) {
    char path[MAX_PATH + 1] = {};
    if (GetTempFileName(R().dem->ImageDir().c_str(), "EMF", 0, path) == 0) return {};
    HENHMETAFILE copy = CopyEnhMetaFile(emf, path);
    if (!copy) {
        DeleteFile(path);
        return {};
    }
    DeleteEnhMetaFile(copy);
    char drive[MAXDRIVE] = {}, dir[MAXDIR] = {}, name[MAXFILE] = {}, ext[MAXEXT] = {};
    _fnsplit(path, drive, dir, name, ext);
    return std::string(name) + ext;
}

void Paste() {
    DEM& dem = *R().dem;
    HENHMETAFILE emf = g_conv->FromClipboard();
    if (!emf) {
        Ask("失敗しました。", 0x10);
        return;
    }
    ENHMETAHEADER h{};
    if (GetEnhMetaFileHeader(emf, sizeof h, &h) != sizeof h) return;
    if (h.nVersion != 0x10000) {
        Ask("このファイル形式には対応していません。", 0x10);
        return;
    }
    PT size;
    {
        ParentDC dc;
        const int hres = GetDeviceCaps(dc, HORZRES), vres = GetDeviceCaps(dc, VERTRES);
        const long xres = hres ? GetDeviceCaps(dc, HORZSIZE) * 100L / hres : 0;
        const long yres = vres ? GetDeviceCaps(dc, VERTSIZE) * 100L / vres : 0;
        if (xres <= 0 || yres <= 0) return;
        // In doubles: the difference of two frame values from the clipboard
        // may not fit their 32-bit type.
        size = PT(0.2 * (static_cast<double>(h.rclFrame.right) - h.rclFrame.left) / xres,
                  0.2 * (static_cast<double>(h.rclFrame.bottom) - h.rclFrame.top) / yres);
    }
    auto* bar = new TEditBar(R().page->MBWindow(), R().page, R().cursor, &size);
    if (bar->Create()) {
        bar->Show(SW_SHOWDEFAULT);
        ::BringWindowToTop(bar->GetHandle());
        bar->Invalidate(true);
    }
    PT p;
    const int r = R().cursor->GetPoint(&p, nullptr, nullptr, nullptr, nullptr,
                                       reinterpret_cast<void*>(&PreviewDraw), &size);
    bar->CloseWindow(0);
    delete bar;
    if (r != 1) return;
    const RECTX place(p.x - size.x / 2, p.y - size.y / 2, p.x + size.x / 2, p.y + size.y / 2);
    dem.UndoSwitch(0);
    CurrentPage();
    const uint16_t blk = dem.AppendBlk(7);
    if (blk != DEM_NO_BLOCK) dem.SetBlkFlag(blk, 0x80);
    dem.UndoSwitch(1);
    if (blk == DEM_NO_BLOCK) {
        Ask("メモリ不足です。", 0x10);
        return;
    }
    const std::string name = SaveToImageFolder(emf);
    if (name.empty() || name.size() >= sizeof(GDBIMAGE::name)) {
        // no file to refer to: the empty block goes again
        dem.DelBlk(blk);
        Ask("失敗しました。", 0x10);
        return;
    }
    GDBIMAGE img;
    std::memcpy(img.name, name.c_str(), name.size() + 1);
    img.flag = 0x80;
    img.flag2 = 0;
    img.rect = place;
    CurrentAttributes();
    const uint32_t n = dem.Append(blk, img);
    if (n != DEM_NO_ELEMENT) _DRAWELM(*R().page, dem, *R().drw, DEMELMNO(blk, n), 0);
    dem.UndoStep();
}

int PastedMetaFilter(unsigned char, unsigned short, unsigned long element, unsigned char kind) {
    if (kind != '3') return 0;
    GDBIMAGE img;
    const DEMBLK b = DEMBLK::OfElm(*R().dem, static_cast<uint32_t>(element));
    return b.Get(&img) && (img.flag & 0x80) ? 1 : 0;
}

// Lets the user pick one pasted image; its file's path ("" when none) and
// its element number.
std::string PickImage(uint32_t* element) {
    g_conv->selection = new GCSR_SRCHTBL(R().inf->zumen, 1);
    int r;
    do {
        r = R().cursor->SrchElm(*g_conv->selection, 0x7100, nullptr, PastedMetaFilter);
    } while (r == 1 && g_conv->selection->Cnt() == 0);
    g_conv->selection->AllOff(1);
    if (r != 1) return {};
    unsigned char kind = 0;
    unsigned short block = 0;
    unsigned long elm = 0;
    g_conv->selection->Get(0, &kind, &block, &elm);
    if (elm == DEM_WHOLE_BLOCK) return {};
    GDBIMAGE img;
    const DEMBLK b = DEMBLK::OfElm(*R().dem, static_cast<uint32_t>(elm));
    if (!b.Get(&img) || !(img.flag & 0x80)) return {};
    char name[sizeof img.name + 1] = {};
    std::memcpy(name, img.name, sizeof img.name);
    if (!IsBareImageName(name)) return {};
    *element = static_cast<uint32_t>(elm);
    return R().dem->ImageDir() + "\\" + name;
}

void DropSelection() {
    delete g_conv->selection;
    g_conv->selection = nullptr;
}

void Convert() {
    DEM& dem = *R().dem;
    uint32_t elm = DEM_NO_ELEMENT;
    const std::string path = PickImage(&elm);
    if (!path.empty()) {
        RECTX area;
        g_conv->selection->GetRect(&area);
        CurrentAttributes();
        const int blk = EmfConvToDem(&dem, R().page, path.c_str(), 16, area);
        if (blk == DEM_NO_BLOCK) {
            // nothing came of the image: keep it and say so
            Ask("失敗しました。", 0x10);
        } else {
            const uint16_t b = static_cast<uint16_t>(blk);
            RMVCLIPMETABLK(*R().page, dem, *R().drw, b, area);
            _DRAWBLK(*R().page, dem, *R().drw, b, 0);
            if (Ask("元データを削除しますか？", 0x24) == 6) {
                _DRAWELM(*R().page, dem, *R().drw, elm, 2);
                dem.DelElm(elm);
                _DRAWBLK(*R().page, dem, *R().drw, b, 0);
            }
            dem.UndoStep();
        }
    }
    DropSelection();
}

void Details() {
    uint32_t elm = DEM_NO_ELEMENT;
    const std::string path = PickImage(&elm);
    if (!path.empty()) {
        if (HENHMETAFILE emf = GetEnhMetaFile(path.c_str())) {
            g_conv->LookDlg(emf);
            DeleteEnhMetaFile(emf);
        }
    }
    DropSelection();
}

const CmdFunction kCommands[] = {
    {1, "[クリップボード]コピー", CopySelection}, {2, "[クリップボード]コピー(領域指定)", CopyArea},
    {3, "[クリップボード]貼り付け", Paste},       {4, "[クリップボード]の製図ﾃﾞｰﾀ化", Convert},
    {5, "[クリップボード]の詳細", Details},
};

void Begin() { g_conv = new TEmfConvEx(R().page, R().drw); }

void End() {
    if (g_conv && g_conv->selection) DropSelection();
    delete g_conv;
    g_conv = nullptr;
}

}  // namespace

void TEmfConvEx::MakePaint(owl::TDC&, const owl::TRect&, DEMDRW* drw) {
    if (!drw) return;
    if (selection) {
        for (int i = 0; i < selection->Cnt(); ++i) {
            unsigned char kind = 0;
            unsigned short block = 0;
            unsigned long element = 0;
            selection->Get(i, &kind, &block, &element);
            if (element == DEM_WHOLE_BLOCK)
                drw->DrawBlk(block);
            else
                drw->DrawElm(static_cast<uint32_t>(element));
        }
    } else if (block != DEM_NO_BLOCK) {
        drw->DrawBlk(block);
    }
}

int ClipCmdEntry(CMDINF* inf) {
    if (!inf || !inf->zumen || !inf->zumen->GetDEM() || !inf->zumen->GetXPSW() || !inf->cursor) return 1;
    return g_entry.Enter(inf, kCommands, sizeof kCommands / sizeof kCommands[0], Begin, End);
}
