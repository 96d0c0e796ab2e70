// The grid sheet windows: drawing from the layout and the owner's texts, the
// cursor and its keys and clicks, marks, and what the parent is told. A sheet
// holds no data of its own beyond its row count, cursor and marks.
#include "sheet.h"

#include <algorithm>
#include <cstring>

#include "owl/gdiobjects.h"
#include "win/user.h"

namespace {
// Fill colours for the four cell states that TNSheet::CellColour chooses between (plain, cursor,
// marked, cursor on a marked cell), and the pen colour for the line under each cell.
constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kCursor = RGB(255, 255, 160);
constexpr COLORREF kMark = RGB(176, 216, 255);
constexpr COLORREF kCursorOnMark = RGB(208, 232, 176);
constexpr COLORREF kGrid = RGB(192, 192, 192);

// Cells are equal when row and column match.
bool SameCell(const CELL& a, const CELL& b) { return a.row == b.row && a.col == b.col; }

// Puts the row in the low word and the column in the high word, so the parent reads them back with
// LOWORD and HIWORD; each is cast to WORD first.
WPARAM PackCellParam(const CELL& c) { return MAKEWPARAM(static_cast<WORD>(c.row), static_cast<WORD>(c.col)); }
}  // namespace

// ---- TBSheet ----------------------------------------------------------------------

TBSheet::TBSheet(owl::TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                 owl::TModule* module)
    : owl::TWindow(parent, title, module) {
    // These window attributes must be set before the window is created; the id is what GetSheetId
    // returns and what NotifyMarks sends to the parent.
    Attr.Id = id;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
}

TBSheet::~TBSheet() = default;

int TBSheet::GetSheetId() { return Attr.Id; }
const char* TBSheet::GetClassName() { return "TBSheet"; }
// With no layout, RowHeight falls back to 8 pixels and CellRect to fixed 64-pixel columns.
Dsprgs* TBSheet::GetLayout() { return nullptr; }
// An empty text makes Paint skip drawing for that cell.
void TBSheet::GetText(int, int, char* out, int size) {
    if (out && size > 0) out[0] = '\0';
}
int TBSheet::GetColCount() { return 1; }
// By default a sheet column covers just the layout column with the same index; an override can
// widen the span to several layout columns.
void TBSheet::GetColSpan(int col, short span[2]) {
    span[0] = static_cast<short>(col);
    span[1] = static_cast<short>(col);
}

// A layout row height is used only when it is positive, so VisibleRows and HitCell never divide by
// zero; for a layout of "cell=10,20" this gives 20.
int TBSheet::RowHeight() {
    Dsprgs* l = GetLayout();
    return l && l->RowHeight > 0 ? l->RowHeight : 8;
}

// At least one row, so paging and scrolling always move. For example, a 100-pixel client area with
// 20-pixel rows gives 5.
int TBSheet::VisibleRows() {
    int rows = GetClientRect().Height() / RowHeight();
    return rows > 0 ? rows : 1;
}

// The vertical position is relative to top_, so a row above the top gets a negative y. The
// horizontal extent runs from the left edge of the span's first layout column to the right edge of
// its last. With 10-pixel cells and columns of 3 and 2 cells, sheet column 0 spans x 0 to 30 and
// sheet column 1 spans x 30 to 50.
owl::TRect TBSheet::CellRect(int row, int sheetCol) {
    Dsprgs* l = GetLayout();
    int y = (row - top_) * RowHeight();
    short span[2] = {static_cast<short>(sheetCol), static_cast<short>(sheetCol)};
    GetColSpan(sheetCol, span);
    if (!l || l->ColumnCount() == 0) return owl::TRect(sheetCol * 64, y, sheetCol * 64 + 64, y + RowHeight());
    // Both ends are clamped into the layout's columns, and the last is never before the first, so
    // the rectangle is never inverted.
    int first = std::clamp<int>(span[0], 0, l->ColumnCount() - 1);
    int last = std::clamp<int>(span[1], first, l->ColumnCount() - 1);
    int left = l->ColumnLeft(first);
    int right = l->ColumnLeft(last) + l->ColumnWidth(last);
    return owl::TRect(left, y, right, y + RowHeight());
}

COLORREF TBSheet::CellColour(int, int) { return kBackground; }

// Scrolls as little as possible: up to the row when it lies above, or down until it is the last
// visible row. For example, with 5 visible rows and row 23, top_ becomes 19. Only the lower bound
// 0 is enforced here.
void TBSheet::ScrollToRow(int row) {
    int visible = VisibleRows();
    if (row < top_) top_ = row;
    if (row >= top_ + visible) top_ = row - visible + 1;
    if (top_ < 0) top_ = 0;
}

// The erase flag and the update rectangle are ignored; every visible row from top_ is repainted,
// stopping at RowLimit().
void TBSheet::Paint(owl::TDC& dc, bool, owl::TRect&) {
    int rows = std::min(RowLimit() - top_, VisibleRows());
    int cols = GetColCount();
    Dsprgs* l = GetLayout();
    owl::TPen grid(kGrid);
    // The grid pen stays selected for the whole loop and is taken out again by RestoreObjects
    // before it goes out of scope.
    dc.SelectObject(grid);
    dc.SetBkMode(TRANSPARENT);
    char text[256];
    for (int r = 0; r < rows; ++r) {
        int row = top_ + r;
        for (int c = 0; c < cols; ++c) {
            owl::TRect cell = CellRect(row, c);
            owl::TBrush fill(CellColour(row, c));
            // Each cell is filled with its state colour first, and then a one-pixel line is drawn
            // along its bottom edge.
            dc.FillRect(cell, fill);
            dc.MoveTo(cell.left, cell.bottom - 1);
            dc.LineTo(cell.right, cell.bottom - 1);
            short span[2] = {static_cast<short>(c), static_cast<short>(c)};
            GetColSpan(c, span);
            // Each layout column in the span gets its own text, drawn within that column's own
            // box.
            for (int lc = span[0]; lc <= span[1]; ++lc) {
                // The buffer is cleared before the call so an override that writes nothing leaves
                // it empty. The last byte is then forced to a terminator, so an overlong text is
                // cut at 255 characters.
                text[0] = '\0';
                GetText(row, lc, text, sizeof text);
                text[sizeof text - 1] = '\0';
                if (!text[0]) continue;
                owl::TRect box = cell;
                // A text whose layout column lies outside the layout is drawn across the whole
                // cell.
                if (l && lc < l->ColumnCount()) {
                    box.left = l->ColumnLeft(lc);
                    box.right = box.left + l->ColumnWidth(lc);
                }
                dc.DrawText(text, -1, box, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            }
        }
    }
    dc.RestoreObjects();
}

// ---- TDSheet ----------------------------------------------------------------------

const char* TDSheet::GetClassName() { return "TDSheet"; }

void TDSheet::ChangeRowMaxInto(int rows) {
    // The row count is at least 1. The top row is pulled back inside the new count; the cursor is
    // only clamped by the next MoveCellTo.
    rows_ = rows > 0 ? rows : 1;
    if (top_ >= rows_) top_ = rows_ - 1;
    // Repaints only once the window exists, so the row count can be set before Create.
    if (IsWindow()) Invalidate(true);
}

// ---- TMSheet ----------------------------------------------------------------------

TMSheet::TMSheet(owl::TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                 owl::TModule* module)
    : TDSheet(parent, id, title, x, y, w, h, module) {}

// These three messages are routed to TMSheet's handlers; TNSheet re-registers the key and click
// handlers for its own overrides.
DEFINE_RESPONSE_TABLE1(TMSheet, owl::TWindow)
EV_WM_KEYDOWN
EV_WM_LBUTTONDOWN
EV_WM_LBUTTONDBLCLK
END_RESPONSE_TABLE

const char* TMSheet::GetClassName() { return "TMSheet"; }

void TMSheet::MoveCellTo(const CELL& cell, bool redraw, bool show) {
    // The row is clamped to 0 through rows_-1 and the column to 0 through the column count minus
    // 1. For example, with 24 rows and 2 columns, {30,5} becomes {23,1}.
    int cols = std::max(1, GetColCount());
    cursor_.row = static_cast<int16_t>(std::clamp<int>(cell.row, 0, std::max(0, rows_ - 1)));
    cursor_.col = static_cast<int16_t>(std::clamp<int>(cell.col, 0, cols - 1));
    if (show) ScrollToRow(cursor_.row);
    if (redraw && IsWindow()) Invalidate(false);
}

void TMSheet::OpenCell() {
    // The message is sent, not posted, so the parent has handled it before this returns; nothing
    // is sent without a parent.
    if (TWindow* parent = GetParentO()) parent->SendMessage(SHEET_OPENITEM, PackCellParam(cursor_), 0);
}

// Arrow keys step by one and leave the bounds to MoveCellTo, so Up on row 0 stays on row 0. Page
// keys move by VisibleRows: with 5 rows visible, Page Down from row 2 lands on row 7. Enter opens
// the cell without moving, and any other key is ignored.
void TMSheet::EvKeyDown(UINT key, UINT, UINT) {
    CELL c = cursor_;
    int page = VisibleRows();
    switch (key) {
        case VK_UP:
            c.row = static_cast<int16_t>(c.row - 1);
            break;
        case VK_DOWN:
            c.row = static_cast<int16_t>(c.row + 1);
            break;
        case VK_LEFT:
            c.col = static_cast<int16_t>(c.col - 1);
            break;
        case VK_RIGHT:
            c.col = static_cast<int16_t>(c.col + 1);
            break;
        case VK_PRIOR:
            c.row = static_cast<int16_t>(std::max(0, c.row - page));
            break;
        case VK_NEXT:
            c.row = static_cast<int16_t>(std::min(rows_ - 1, c.row + page));
            break;
        case VK_RETURN:
            OpenCell();
            return;
        default:
            return;
    }
    MoveCellTo(c, true, true);
}

bool TMSheet::HitCell(const owl::TPoint& point, CELL& out) {
    // Integer division truncates toward zero, so a y slightly above the client area would give row
    // top_; the explicit negative check rejects it.
    int row = top_ + point.y / RowHeight();
    if (point.y < 0 || row >= rows_) return false;
    // Columns are matched on half-open x ranges. In the test layout, x 35 at y 45 lands in row 2,
    // column 1, while x 80 is beside every column and hits nothing.
    for (int c = 0; c < GetColCount(); ++c) {
        owl::TRect r = CellRect(row, c);
        if (point.x >= r.left && point.x < r.right) {
            out = CELL{static_cast<int16_t>(row), static_cast<int16_t>(c)};
            return true;
        }
    }
    return false;
}

void TMSheet::EvLButtonDown(UINT, const owl::TPoint& point) {
    CELL c;
    // Focus is taken even when the click hits no cell, so later key presses reach the sheet.
    if (IsWindow()) SetFocus();
    if (HitCell(point, c)) MoveCellTo(c, true, true);
}

void TMSheet::EvLButtonDblClk(UINT, const owl::TPoint& point) {
    CELL c;
    if (!HitCell(point, c)) return;
    // The cursor is moved first so that OpenCell reports the double-clicked cell.
    MoveCellTo(c, true, true);
    OpenCell();
}

COLORREF TMSheet::CellColour(int row, int col) {
    return row == cursor_.row && col == cursor_.col ? kCursor : kBackground;
}

// ---- TNSheet ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TNSheet, TMSheet)
EV_WM_KEYDOWN
EV_WM_LBUTTONDOWN
END_RESPONSE_TABLE

const char* TNSheet::GetClassName() { return "TNSheet"; }

// Returns how many marks were copied, at most count, and 0 for a null buffer or a non-positive
// count. Order 1 sorts by row then column, order 2 by column then row, and any other value keeps
// the order of marking. The sort works on a copy, so marks_ keeps its order. For example, with
// marks (5,0), (1,1), (3,0), order 1 and count 2 give (1,1), (3,0).
int TNSheet::GetMarkCell(int count, CELL* cells, int order) const {
    if (!cells || count <= 0) return 0;
    std::vector<CELL> sorted = marks_;
    if (order == 1)
        std::stable_sort(sorted.begin(), sorted.end(), [](const CELL& a, const CELL& b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
    else if (order == 2)
        std::stable_sort(sorted.begin(), sorted.end(), [](const CELL& a, const CELL& b) {
            return a.col != b.col ? a.col < b.col : a.row < b.row;
        });
    int n = std::min(count, static_cast<int>(sorted.size()));
    std::copy(sorted.begin(), sorted.begin() + n, cells);
    return n;
}

bool TNSheet::IsMarked(const CELL& cell) const {
    return std::any_of(marks_.begin(), marks_.end(), [&](const CELL& m) { return SameCell(m, cell); });
}

void TNSheet::ToggleMark(const CELL& cell) {
    // An existing mark is removed, otherwise the cell is appended, so marks_ never holds a
    // duplicate and stays in the order the cells were marked.
    auto it = std::find_if(marks_.begin(), marks_.end(), [&](const CELL& m) { return SameCell(m, cell); });
    if (it != marks_.end())
        marks_.erase(it);
    else
        marks_.push_back(cell);
    if (IsWindow()) Invalidate(false);
    // Every toggle notifies the parent, whether it added or removed a mark.
    NotifyMarks();
}

void TNSheet::ResetMark() {
    // Returns early with no notification when there is nothing to clear, so a repeated reset tells
    // the parent nothing.
    if (marks_.empty()) return;
    marks_.clear();
    if (IsWindow()) Invalidate(false);
    NotifyMarks();
}

void TNSheet::NotifyMarks() {
    // Sent in the WM_COMMAND control-notification form: the sheet id in the low word,
    // SHEET_MARKCHANGED in the high word and the sheet's window handle as lParam.
    if (TWindow* parent = GetParentO())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetSheetId()), SHEET_MARKCHANGED),
                            reinterpret_cast<LPARAM>(GetHandle()));
}

void TNSheet::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    // Space toggles the mark under the cursor instead of moving; every other key goes to the
    // cursor handling.
    if (key == VK_SPACE) {
        ToggleMark(cursor_);
        return;
    }
    TMSheet::EvKeyDown(key, repeatCount, flags);
}

void TNSheet::EvLButtonDown(UINT modKeys, const owl::TPoint& point) {
    // The plain click runs first, so it takes focus and moves the cursor; with Ctrl held, the hit
    // cell's mark is then toggled as well.
    TMSheet::EvLButtonDown(modKeys, point);
    CELL c;
    if ((modKeys & MK_CONTROL) && HitCell(point, c)) ToggleMark(c);
}

COLORREF TNSheet::CellColour(int row, int col) {
    CELL c{static_cast<int16_t>(row), static_cast<int16_t>(col)};
    bool marked = IsMarked(c);
    bool cursor = SameCell(c, cursor_);
    // A cursor on a marked cell gets its own colour, so both states stay visible.
    return marked ? (cursor ? kCursorOnMark : kMark) : (cursor ? kCursor : kBackground);
}
