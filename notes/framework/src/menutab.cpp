// The menu-tab strip: tab records, the strip's layout by screen and cell size,
// painting as bevelled buttons, hit testing, arrow-key moves and the tab state
// in the note INI. It does not know what a tab shows; the note decides that.
#include "notefw/menutab.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "fontscope.h"
#include "owl/profile.h"
#include "win/sjis.h"
#include "win/user.h"

namespace {

constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBlack = RGB(0, 0, 0);

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// The strip's font: a small Mincho face on small screens, a large bold one on
// very large screens; in between (nullopt) the DC's own font stays.
std::optional<LOGFONT> StripFont(owl::TDC& dc) {
    const int w = ScreenWidth(), h = ScreenHeight();
    int points = -9, weight = FW_NORMAL;
    if (w >= 1000) {
        if (h < 1200) return std::nullopt;
        points = -16;
        weight = FW_BOLD;
    }
    LOGFONT lf{};
    lf.lfHeight = MulDiv(points, dc.GetDeviceCaps(LOGPIXELSY), 72);
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "ＭＳ 明朝");
    return lf;
}

// The strip's font selected for the life of the object.
class TStripFont {
public:
    explicit TStripFont(owl::TDC& dc) {
        if (auto lf = StripFont(dc)) scope_.emplace(dc, *lf);
    }

private:
    std::optional<TFontScope> scope_;
};

void Line(owl::TDC& dc, COLORREF colour, std::initializer_list<owl::TPoint> points) {
    owl::TPen pen(colour, 1);
    HGDIOBJ old = SelectObject(dc, pen.GetHandle());
    const owl::TPoint* p = points.begin();
    dc.MoveTo(*p);
    for (++p; p != points.end(); ++p) dc.LineTo(*p);
    SelectObject(dc, old);
}

std::string Key(const char* stem, int index) { return stem + std::to_string(index); }

// A cell read from a hand-edited INI must be a sheet cell: 0 to 32767 (it is
// packed into 16 bits later); anything else is not used.
int SoundCell(int value) { return value >= 0 && value <= 0x7FFF ? value : 0; }

}  // namespace

// ---- TMenuTab -----------------------------------------------------------------------

void TMenuTab::SetText(const char* name, int layout, int widthClass, COLORREF colour) {
    const std::string_view text = name ? name : "";
    const size_t n = sjis::CutPoint(text, NameSize - 1);
    std::memcpy(Name, text.data(), n);
    Name[n] = '\0';
    Layout = layout;
    WidthClass = widthClass;
    Color = colour;
}

void TMenuTab::SetTarget(int kind, int menuIndex) {
    Kind = kind;
    MenuIndex = menuIndex;
}

void TMenuTab::SetCell(const int xy[2]) {
    X = xy[0];
    Y = xy[1];
}

void TMenuTab::SetBreak() {
    Name[0] = '\0';
    Layout = Break;
}

void TMenuTab::Paint(owl::TDC& dc, bool selected) {
    if (IsBreak() || !dc.RectVisible(Rect)) return;
    dc.FillRect(Rect, owl::TBrush(selected ? kBlack : Color));

    const int l = Rect.left, t = Rect.top, r = Rect.right - 1, b = Rect.bottom - 1;
    Line(dc, kGrey, {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}});
    // The bevel inside the outline: raised when unselected, sunken when selected.
    const COLORREF lightTopLeft = selected ? kGrey : kWhite;
    const COLORREF darkBottomRight = selected ? kWhite : kGrey;
    Line(dc, lightTopLeft, {{l + 1, b - 1}, {l + 1, t + 1}, {r - 1, t + 1}});
    Line(dc, darkBottomRight, {{r - 1, t + 1}, {r - 1, b - 1}, {l + 1, b - 1}});

    const COLORREF oldText = dc.SetTextColor(selected ? kWhite : kBlack);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.DrawText(Name, -1, owl::TRect(Rect).Inflate(-2, -2), DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
}

// ---- TMenuControl -------------------------------------------------------------------

TMenuControl::TMenuControl(const owl::TRect& area, const int cellSize[2])
    : Tabs(new TMenuTab[MaxTabs]), Area(area), CellWidth(cellSize[0]), CellHeight(cellSize[1]) {
    Clear();
}

TMenuControl::~TMenuControl() { delete[] Tabs; }

void TMenuControl::Clear() {
    Count = 0;
    Selected = 0;
    RowCount = 0;
}

void TMenuControl::Add(const TMenuTab& tab) {
    if (Count >= MaxTabs) return;
    if (Count > 0 && Tabs[Count - 1].Layout == TMenuTab::Beside && tab.Layout == TMenuTab::Beside) return;
    Tabs[Count++] = tab;
}

int TMenuControl::ClassWidth(int widthClass) const {
    static const int cells[4][3] = {{5, 9, 14}, {5, 10, 14}, {4, 9, 14}, {5, 10, 14}};
    const int w = ScreenWidth(), h = ScreenHeight();
    int size = 3;
    if (h < 500 || w < 700)
        size = 0;
    else if (h < 700 || w < 1000)
        size = 1;
    else if (h < 1200 || w < 1600)
        size = 2;
    const int cls = widthClass >= 0 && widthClass <= 2 ? widthClass : TMenuTab::Normal;
    return cells[size][cls] * CellWidth;
}

void TMenuControl::Layout() {
    RowCount = 0;
    const int tabHeight = CellHeight + 4;
    int x = Area.left + 5, y = Area.top + 5;
    int shift = 0;  // width of the beside-tabs of the current row
    for (int i = 0; i < Count; ++i) {
        TMenuTab& tab = Tabs[i];
        if (tab.IsBreak()) {
            x = Area.left + 5;
            y += tabHeight / 4;
            tab.Rect = owl::TRect();
            tab.Row = -1;
            continue;
        }
        const int width = ClassWidth(tab.WidthClass);
        tab.Rect = owl::TRect(x, y, x + width, y + tabHeight);
        tab.Row = RowCount;
        if (i + 1 >= Count) break;
        if (Tabs[i + 1].Layout == TMenuTab::Beside) {
            x = tab.Rect.right;
            y = tab.Rect.top;
            shift += width;
        } else {
            x = tab.Rect.left - shift;
            y = tab.Rect.bottom;
            shift = 0;
            ++RowCount;
        }
    }
    ++RowCount;
}

void TMenuControl::Paint(owl::TDC& dc) {
    TStripFont font(dc);
    for (int i = 0; i < Count; ++i) Tabs[i].Paint(dc, i == Selected);
}

void TMenuControl::Select(owl::TDC& dc, int index) {
    TStripFont font(dc);
    if (index < 0 || index >= Count || index == Selected) return;
    if (Selected >= 0 && Selected < Count) Tabs[Selected].Paint(dc, false);
    Selected = index;
    Tabs[Selected].Paint(dc, true);
}

int TMenuControl::HitTest(owl::TDC& dc, const owl::TPoint& p) {
    for (int i = 0; i < Count; ++i)
        if (!Tabs[i].IsBreak() && Tabs[i].Rect.Contains(p)) Select(dc, i);
    return Selected;
}

// Up and down keep the layout: the first tab of the nearest row in that
// direction, before the selected tab going up and after it going down, that is
// no break and has the selected tab's layout.
int TMenuControl::MoveVertical(owl::TDC& dc, int step) {
    if (Count == 0 || RowCount == 0) return Selected;
    const TMenuTab& cur = Tabs[Selected];
    const int first = step < 0 ? 0 : Selected + 1;
    const int end = step < 0 ? Selected : Count;
    for (int row = cur.Row + step; row >= 0 && row < RowCount; row += step)
        for (int i = first; i < end; ++i) {
            const TMenuTab& t = Tabs[i];
            if (!t.IsBreak() && t.Row == row && t.Layout == cur.Layout) {
                Select(dc, i);
                return Selected;
            }
        }
    return Selected;
}

int TMenuControl::MoveUp(owl::TDC& dc) { return MoveVertical(dc, -1); }

int TMenuControl::MoveDown(owl::TDC& dc) { return MoveVertical(dc, 1); }

int TMenuControl::MoveLeft(owl::TDC& dc) {
    if (Count > 0 && Tabs[Selected].Layout == TMenuTab::Beside && Selected > 0) Select(dc, Selected - 1);
    return Selected;
}

int TMenuControl::MoveRight(owl::TDC& dc) {
    if (Count > 0 && Tabs[Selected].Layout == TMenuTab::NewRow && Selected + 1 < Count &&
        Tabs[Selected + 1].Layout == TMenuTab::Beside)
        Select(dc, Selected + 1);
    return Selected;
}

bool TMenuControl::SaveState(const char* iniPath) {
    owl::TProfile ini("TMenuControl", iniPath);
    if (!ini.WriteInt("TblCnt", Count) || !ini.WriteInt("SelIndex", Selected) ||
        !ini.WriteInt("RowIndexCnt", RowCount))
        return false;
    for (int i = 0; i < Count; ++i)
        if (!ini.WriteInt(Key("CX", i).c_str(), Tabs[i].X) || !ini.WriteInt(Key("CY", i).c_str(), Tabs[i].Y))
            return false;
    return true;
}

void TMenuControl::LoadState(const char* iniPath) {
    owl::TProfile ini("TMenuControl", iniPath);
    if (ini.GetInt("TblCnt", 0) != Count) return;
    // A hand-edited file may hold any number: an index outside the tabs, a
    // row count beyond them or a cell that is no sheet cell is not used.
    const int sel = ini.GetInt("SelIndex", 0);
    if (sel >= 0 && sel < Count) Selected = sel;
    const int rows = ini.GetInt("RowIndexCnt", 0);
    if (rows >= 0 && rows <= Count) RowCount = rows;
    for (int i = 0; i < Count; ++i) {
        Tabs[i].X = SoundCell(ini.GetInt(Key("CX", i).c_str(), 0));
        Tabs[i].Y = SoundCell(ini.GetInt(Key("CY", i).c_str(), 0));
    }
}
