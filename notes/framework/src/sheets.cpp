// The note's menu sheet and mark sheet: what they answer the sheet library
// from their source and layout, their keys, and the two deletion runs (one
// cursor item with a question; marked items one by one with the part-delete
// dialog, or the cursor item with a plain question).
#include "notefw/sheets.h"

#include <set>
#include <string>
#include <vector>

#include "notefw/note.h"
#include "notefw/sheetinfo.h"
#include "panelbase.h"
#include "textcut.h"
#include "win/user.h"

namespace {

// Both sheet constructors add this to their window style, which gives each sheet a border and a
// vertical scroll bar.
constexpr DWORD kSheetStyle = WS_BORDER | WS_VSCROLL;

// The buffer is emptied first, so a null source, or a source that writes nothing, leaves an empty
// string. Row and column are narrowed to 16 bits to build the cell.
void SourceText(TSheetData* source, int row, int col, char* out, int size) {
    CopyCut(out, size, "");
    if (!source) return;
    CELL cell{static_cast<int16_t>(row), static_cast<int16_t>(col)};
    source->GetCellText(&cell, out, size);
}

// The span starts as the column alone, from col to col, and the source may then change it. With no
// source the span stays one column wide.
void SourceSpan(TSheetData* source, int col, short span[2]) {
    span[0] = static_cast<short>(col);
    span[1] = static_cast<short>(col);
    if (source) source->GetColSpan(col, span);
}

// The item's title followed by a question, the title cut (never half a
// character) so that the whole fits the question buffer.
std::string Question(const char* title, const char* question) {
    const std::string_view t(title);
    // room is the buffer size less the terminator and the question. With a 64-byte buffer and a
    // 20-byte question, the title keeps at most 43 bytes, and fewer if byte 43 falls inside a
    // character.
    const size_t room = SHEETDATA_QUESTIONSIZE - 1 - std::char_traits<char>::length(question);
    return std::string(t.substr(0, sjis::CutPoint(t, room))) + question;
}

// An empty error text from the source falls back to SHEET_CANNOT_DELETE, so a failure is never
// shown as a blank message.
void ShowError(HWND owner, const char* error) {
    DLGX_MESSAGEBOX(owner, error[0] ? error : SHEET_CANNOT_DELETE, "エラー", MB_OK | MB_ICONSTOP);
}

// A missing window gives a null owner for the message boxes instead of a handle.
HWND Handle(owl::TWindow* w) { return w ? w->GetHandle() : nullptr; }

// The parent note gets WM_COMMAND with the sheet's id in the low word, NOTE_SHEETCHANGED in the
// high word and the sheet's handle as lParam. A sheet without a parent sends nothing.
void NotifyChanged(owl::TWindow& sheet) {
    if (owl::TWindow* note = sheet.GetParentO())
        note->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(sheet.Attr.Id), NOTE_SHEETCHANGED),
                          reinterpret_cast<LPARAM>(sheet.GetHandle()));
}

// Focus is only set on a window that has a handle, so the call does nothing before the window is
// created.
void Focus(owl::TWindow* w) {
    if (w && w->GetHandle()) w->SetFocus();
}

// Escape, Home and End, common to both sheets; false for other keys.
bool MoveKey(TMSheet& sheet, TSheetData* source, UINT key) {
    // The cursor's column is kept and only the row changes. Escape hands focus to the parent note
    // instead of moving the cursor.
    CELL c = sheet.GetCell();
    switch (key) {
        case VK_ESCAPE:
            Focus(sheet.GetParentO());
            return true;
        case VK_HOME:
            c.row = 0;
            sheet.MoveCellTo(c, true, true);
            return true;
        case VK_END:
            // With no source, End is still consumed but the cursor stays where it is.
            if (!source) return true;
            // The last row of the source: 5 rows give row 4, and an empty source gives row 0
            // rather than -1.
            c.row = static_cast<int16_t>(source->GetRowCount() > 0 ? source->GetRowCount() - 1 : 0);
            sheet.MoveCellTo(c, true, true);
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- TMenuSheet ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TMenuSheet, TMSheet)
EV_WM_KEYDOWN
END_RESPONSE_TABLE;

// The window id is always NOTE_MENUSHEET_ID, and the module comes from the note or is null without
// one. Layouts and source may be null, and every getter below checks them.
TMenuSheet::TMenuSheet(TNote* note, const owl::TRect& area, TSheetInfo* layouts, int layoutIndex,
                       TSheetData* source)
    : TMSheet(note, NOTE_MENUSHEET_ID, "", area.left, area.top, area.Width(), area.Height(),
              note ? note->GetModule() : nullptr),
      Layouts(layouts),
      LayoutIndex(layoutIndex),
      Source(source) {
    Attr.Style |= kSheetStyle;
}

// The row maximum is never below SHEET_MIN_ROWS, so a source with only a few rows still gets
// SHEET_MIN_ROWS rows. A null source leaves the maximum as it was.
void TMenuSheet::SetSheetData(TSheetData* source) {
    Source = source;
    if (Source) ChangeRowMaxInto(std::max<int>(Source->GetRowCount(), SHEET_MIN_ROWS));
}

int TMenuSheet::GetSheetId() { return NOTE_MENUSHEET_ID; }
const char* TMenuSheet::GetClassName() { return "TMSheet"; }
// The screen layout for LayoutIndex. TSheetInfo gives null for an index outside its screen
// layouts.
Dsprgs* TMenuSheet::GetLayout() { return Layouts ? Layouts->GetLayout(LayoutIndex, false) : nullptr; }
void TMenuSheet::GetText(int row, int col, char* out, int size) { SourceText(Source, row, col, out, size); }
// Without a source the sheet reports one column and no rows, so it draws empty.
int TMenuSheet::GetColCount() { return Source ? Source->GetColCount() : 1; }
void TMenuSheet::GetColSpan(int col, short span[2]) { SourceSpan(Source, col, span); }

int TMenuSheet::GetRowCount() { return Source ? Source->GetRowCount() : 0; }
Dsprgs* TMenuSheet::GetPrintLayout() { return Layouts ? Layouts->GetLayout(LayoutIndex, true) : nullptr; }
// Print text is the screen text, with row and column first narrowed to 16 bits.
void TMenuSheet::GetPrintText(int row, int col, char* out, int size) {
    GetText(static_cast<int16_t>(row), static_cast<int16_t>(col), out, size);
}
const char* TMenuSheet::GetPrintTitle() { return Source ? Source->GetTitle() : nullptr; }

// Escape, Home and End go to MoveKey, Delete starts the one-item deletion, and every other key
// reaches TMSheet.
void TMenuSheet::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (MoveKey(*this, Source, key)) return;
    if (key == VK_DELETE) {
        DeleteItem();
        return;
    }
    TMSheet::EvKeyDown(key, repeatCount, flags);
}

// Nothing happens unless the source allows deletion and the cursor is on an item cell.
void TMenuSheet::DeleteItem() {
    if (!Source || !Source->CanDelete() || !Source->IsItemCell(&cursor_)) return;
    owl::TWindow* note = GetParentO();
    int done = 0;
    // A DeleteHook that returns true has done the work itself. The sheet then only takes focus
    // back, with no redraw and no change notice.
    if (!Source->DeleteHook(note, &done)) {
        const int id = Source->GetItemId(&cursor_);
        char title[SHEETDATA_QUESTIONSIZE] = "";
        Source->GetItemTitle(id, title, sizeof title);
        // An item with an empty title is deleted without asking.
        const bool yes =
            !title[0] || DLGX_MESSAGEBOX(Handle(note), Question(title, SHEET_QUESTION_ONE).c_str(),
                                         "削除の確認", MB_YESNO | MB_ICONQUESTION) == IDYES;
        if (yes) {
            char error[SHEETDATA_QUESTIONSIZE] = "";
            Source->BeginDelete();
            bool ok = Source->DeleteItem(id, error, sizeof error);
            // EndDelete is called before ok is tested, so it runs even after a failed DeleteItem.
            // A failure in either call shows the error.
            ok = Source->EndDelete(ok) && ok;
            if (ok) {
                // The sheet is redrawn only when its window exists, but the note is told of the
                // change either way.
                if (GetHandle()) Invalidate(true);
                NotifyChanged(*this);
            } else {
                ShowError(Handle(note), error);
            }
        }
    }
    // Focus returns to the sheet whether the item was deleted, kept or failed.
    Focus(this);
}

// ---- TMarkSheet ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TMarkSheet, TNSheet)
EV_WM_KEYDOWN
END_RESPONSE_TABLE;

// Built like the menu sheet but on TNSheet, whose marks DeleteItems reads.
TMarkSheet::TMarkSheet(TNote* note, const owl::TRect& area, TSheetInfo* layouts, int layoutIndex,
                       TSheetData* source)
    : TNSheet(note, NOTE_MARKSHEET_ID, "", area.left, area.top, area.Width(), area.Height(),
              note ? note->GetModule() : nullptr),
      Layouts(layouts),
      LayoutIndex(layoutIndex),
      Source(source) {
    Attr.Style |= kSheetStyle;
}

void TMarkSheet::SetSheetData(TSheetData* source) {
    Source = source;
    if (Source) ChangeRowMaxInto(std::max<int>(Source->GetRowCount(), SHEET_MIN_ROWS));
}

int TMarkSheet::GetSheetId() { return NOTE_MARKSHEET_ID; }
const char* TMarkSheet::GetClassName() { return "TNSheet"; }
Dsprgs* TMarkSheet::GetLayout() { return Layouts ? Layouts->GetLayout(LayoutIndex, false) : nullptr; }
void TMarkSheet::GetText(int row, int col, char* out, int size) { SourceText(Source, row, col, out, size); }
int TMarkSheet::GetColCount() { return Source ? Source->GetColCount() : 1; }
void TMarkSheet::GetColSpan(int col, short span[2]) { SourceSpan(Source, col, span); }

int TMarkSheet::GetRowCount() { return Source ? Source->GetRowCount() : 0; }
Dsprgs* TMarkSheet::GetPrintLayout() { return Layouts ? Layouts->GetLayout(LayoutIndex, true) : nullptr; }
void TMarkSheet::GetPrintText(int row, int col, char* out, int size) {
    GetText(static_cast<int16_t>(row), static_cast<int16_t>(col), out, size);
}
const char* TMarkSheet::GetPrintTitle() { return Source ? Source->GetTitle() : nullptr; }

void TMarkSheet::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    // Delete here runs the marked-item deletion instead of the one-item one.
    if (MoveKey(*this, Source, key)) return;
    if (key == VK_DELETE) {
        DeleteItems();
        return;
    }
    TNSheet::EvKeyDown(key, repeatCount, flags);
}

void TMarkSheet::DeleteItems() {
    // Only CanDelete is checked here; the cursor cell is tested later, and only when marks are not
    // used.
    if (!Source || !Source->CanDelete()) return;
    owl::TWindow* note = GetParentO();
    int done = 0;
    if (Source->DeleteHook(note, &done)) {
        // A hook that reports done as 0 changed nothing, so clearing the marks, the redraw and the
        // notice are skipped. Any other count falls through to the common ending.
        if (done == 0) {
            Focus(this);
            return;
        }
    } else {
        // ConfirmEach decides both which items are taken and which question is asked for each one.
        const bool each = Source->ConfirmEach();
        const int marks = GetMarkCnt();
        std::vector<int> ids;
        // One slot per mark plus one covers either the marked items or the single cursor item.
        ids.reserve(static_cast<size_t>(marks) + 1);
        // Marked cells are used only when there are marks and ConfirmEach is true. Otherwise only
        // the cursor item is taken and any marks are ignored.
        if (marks > 0 && each) {
            std::vector<CELL> cells(static_cast<size_t>(marks));
            const int n = GetMarkCell(marks, cells.data(), 3);
            // Marked cells that are not item cells are dropped, so ids can be shorter than the
            // mark count.
            for (int i = 0; i < n; ++i)
                if (Source->IsItemCell(&cells[static_cast<size_t>(i)]))
                    ids.push_back(Source->GetItemId(&cells[static_cast<size_t>(i)]));
        } else if (Source->IsItemCell(&cursor_)) {
            ids.push_back(Source->GetItemId(&cursor_));
        }
        // Focus moves to the note before any dialog opens.
        Focus(note);
        bool ask = true;
        // After すべて消去 the run asks no more, but a failure is still told:
        // each different error text once.
        std::set<std::string> told;
        // There is one BeginDelete for the whole run, and the EndDelete below is reached even when
        // the loop is left early.
        Source->BeginDelete();
        for (const int id : ids) {
            bool remove = true;
            if (ask) {
                char title[SHEETDATA_QUESTIONSIZE] = "";
                Source->GetItemTitle(id, title, sizeof title);
                if (each) {
                    // Answer 1 deletes this item and all that follow without asking again. Answer
                    // 7 skips this item, and 6 deletes it. Any other answer ends the run and
                    // leaves the remaining ids untouched.
                    const int answer = ExecDelPartDlg(note, title);
                    if (answer == 1)
                        ask = false;
                    else if (answer == 7)
                        remove = false;
                    else if (answer != 6)
                        break;
                } else {
                    // Untitled items are removed without a question.
                    remove = !title[0] ||
                             DLGX_MESSAGEBOX(Handle(note), Question(title, SHEET_QUESTION_MARKED).c_str(),
                                             "データの削除", MB_YESNO | MB_ICONQUESTION) == IDYES;
                }
            }
            if (!remove) continue;
            char error[SHEETDATA_QUESTIONSIZE] = "";
            // told is only filled after asking stops. Before that every error is shown; after it,
            // an error text already shown is not shown again.
            if (!Source->DeleteItem(id, error, sizeof error) && (ask || told.insert(error).second))
                ShowError(Handle(note), error);
        }
        // A source that deletes the collected items at the end reports here.
        if (!Source->EndDelete(true)) ShowError(Handle(note), "");
    }
    // The marks are cleared, the sheet is redrawn and the note is told even when no item was
    // removed.
    ResetMark();
    if (GetHandle()) Invalidate(true);
    NotifyChanged(*this);
    Focus(this);
}
