// The standard controls as headless windows (static, edit, buttons, check and
// radio boxes, combo and list boxes, list views, scroll bars): their state,
// messages, notifications to the parent and look in pictures. The "user"
// methods (Type, Click, UserSelect...) act as a person would; no real input.
#pragma once
#include <string>
#include <vector>

#include "owl/module.h"
#include "owl/window.h"

namespace owl {

class TControl : public TWindow {
public:
    // Made at a position, or as an alias of a template control with this id.
    TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TModule* module = nullptr);
    TControl(TWindow* parent, int resourceId, TModule* module = nullptr);
    // True for controls bound to a dialog template's control of the same id.
    bool IsAlias() const { return alias_; }
    // Sends a notification (WM_COMMAND with the code) to the parent.
    void NotifyParent(UINT code);

private:
    bool alias_ = false;
};

class TStatic : public TControl {
public:
    TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h, UINT textLimit = 0,
            TModule* module = nullptr);
    TStatic(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
    const char* GetClassName() override { return "STATIC"; }
    void SetText(const char* text) { SetWindowText(text); }
    int GetText(char* buf, int size) const { return GetWindowText(buf, size); }
    using TWindow::GetText;
    void Clear() { SetWindowText(""); }
    size_t Transfer(void* buffer, TTransferDirection direction) override;
    void RenderLook(TDC& dc) override;
    UINT TextLimit = 0;
};

class TEdit : public TStatic {
public:
    TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit = 0,
          bool multiline = false, TModule* module = nullptr);
    TEdit(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
    const char* GetClassName() override { return "EDIT"; }
    void LimitText(UINT limit);  // bytes, 0 = none
    UINT GetLimit() const { return limit_; }
    void SetSelection(int start, int end);
    void GetSelection(int& start, int& end) const;
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return (Attr.Style & ES_READONLY) != 0; }
    bool IsModified() const { return modified_; }
    void ClearModify() { modified_ = false; }
    // What a person typing does: focus, replace the text (cut at the limit
    // without splitting a character), EN_CHANGE. False on a read-only edit.
    bool Type(const std::string& text);
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void RenderLook(TDC& dc) override;

private:
    UINT limit_ = 0;
    int sel_start_ = 0, sel_end_ = 0;
    bool modified_ = false;
};

class TButton : public TControl {
public:
    TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, bool isDefault = false,
            TModule* module = nullptr);
    TButton(TWindow* parent, int resourceId, TModule* module = nullptr);
    const char* GetClassName() override { return "BUTTON"; }
    bool IsDefault() const { return (Attr.Style & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }
    bool IsOwnerDraw() const { return (Attr.Style & BS_TYPEMASK) == BS_OWNERDRAW; }
    // What a click does: focus moves to the button (the previous control gets
    // its kill-focus first), then BN_CLICKED. Disabled buttons ignore clicks.
    virtual bool Click();
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void RenderLook(TDC& dc) override;
    // Owner-drawn buttons ask their parent to draw them (WM_DRAWITEM).
    void Paint(TDC& dc, bool erase, TRect& rect) override;

private:
    void SendDrawItem(TDC& dc, UINT action);
};

class TGroupBox : public TControl {
public:
    TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module = nullptr);
    TGroupBox(TWindow* parent, int resourceId, TModule* module = nullptr);
    const char* GetClassName() override { return "BUTTON"; }
    void RenderLook(TDC& dc) override;
};

class TCheckBox : public TButton {
public:
    TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TGroupBox* group = nullptr,
              TModule* module = nullptr);
    TCheckBox(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);
    void Check() { SetCheck(BST_CHECKED); }
    void Uncheck() { SetCheck(BST_UNCHECKED); }
    void Toggle();
    virtual void SetCheck(UINT state);
    UINT GetCheck() const { return state_; }
    bool IsChecked() const { return state_ == BST_CHECKED; }
    bool Click() override;
    size_t Transfer(void* buffer, TTransferDirection direction) override;
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void RenderLook(TDC& dc) override;

protected:
    UINT state_ = BST_UNCHECKED;
};

class TRadioButton : public TCheckBox {
public:
    TRadioButton(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                 TGroupBox* group = nullptr, TModule* module = nullptr);
    TRadioButton(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);
    // Checking one radio button unchecks the others of its group (the run of
    // radio siblings from a WS_GROUP one up to the next).
    void SetCheck(UINT state) override;
    bool Click() override;
    void RenderLook(TDC& dc) override;
};

// Items shared by list boxes and combo boxes.
struct TListItem {
    std::string text;
    LPARAM data = 0;
    bool selected = false;
};

class TListBox : public TControl {
public:
    TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
    TListBox(TWindow* parent, int resourceId, TModule* module = nullptr);
    const char* GetClassName() override { return "LISTBOX"; }
    virtual bool IsMultiple() const { return (Attr.Style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0; }
    virtual bool IsSorted() const { return (Attr.Style & LBS_SORT) != 0; }
    int AddString(const char* text);  // sorted with LBS_SORT
    int InsertString(const char* text, int index);
    int DeleteString(int index);
    void ClearList();
    int GetCount() const { return static_cast<int>(items_.size()); }
    int GetString(char* buf, int index) const;  // LB_GETTEXT: no size, as on Windows
    std::string GetItemText(int index) const;
    int GetStringLen(int index) const;
    int FindString(const char* prefix, int startAfter = -1) const;
    int FindExactString(const char* text, int startAfter = -1) const;
    int SetItemData(int index, LPARAM data);
    LPARAM GetItemData(int index) const;
    // single selection
    int GetSelIndex() const;
    int SetSelIndex(int index);  // -1 clears
    // multiple selection
    int SetSel(int index, bool select);  // -1: every item
    bool GetSel(int index) const;
    int GetSelCount() const;
    std::vector<int> GetSelIndexes() const;  // in list order
    int GetCaretIndex() const { return caret_; }
    int SetCaretIndex(int index);
    int GetTopIndex() const { return top_; }
    int SetTopIndex(int index);
    // What a person does: select one item (and, in multiple-selection lists,
    // only it), then LBN_SELCHANGE; UserSelectItems picks several.
    bool UserSelect(int index);
    bool UserSelectItems(const std::vector<int>& indexes);
    bool UserDoubleClick(int index);
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void RenderLook(TDC& dc) override;

protected:
    int InsertAt(const char* text, int index);
    std::vector<TListItem> items_;
    int caret_ = 0;
    int top_ = 0;
};

class TComboBox : public TListBox {
public:
    TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style = CBS_DROPDOWNLIST,
              UINT textLimit = 0, TModule* module = nullptr);
    TComboBox(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
    const char* GetClassName() override { return "COMBOBOX"; }
    bool IsMultiple() const override { return false; }
    bool IsSorted() const override { return (Attr.Style & CBS_SORT) != 0; }
    int SetSelIndex(int index);  // also sets the shown text
    int SetSelString(const char* text, int startAfter = -1);
    bool UserSelect(int index);  // then CBN_SELCHANGE
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void RenderLook(TDC& dc) override;
};

struct TListWindColumn {
    std::string text;
    int width = 80;
};

class TListWindow : public TControl {
public:
    TListWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
    TListWindow(TWindow* parent, int resourceId, TModule* module = nullptr);
    const char* GetClassName() override { return "SysListView32"; }
    int InsertColumn(int index, const TListWindColumn& column);
    bool DeleteColumn(int index);
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
    const TListWindColumn& GetColumn(int index) const { return columns_.at(static_cast<size_t>(index)); }
    // LVSCW_AUTOSIZE fits the texts, LVSCW_AUTOSIZE_USEHEADER the header too.
    bool SetColumnWidth(int index, int width);
    int InsertItem(int index, const char* text, LPARAM data = 0);
    bool SetItemText(int index, int subItem, const char* text);
    std::string GetItemText(int index, int subItem = 0) const;
    bool DeleteItem(int index);
    bool DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(rows_.size()); }
    void SetItemCount(int count) { reserved_ = count; }
    LPARAM GetItemData(int index) const;
    bool SetItemData(int index, LPARAM data);
    // LVIS_SELECTED / LVIS_FOCUSED; a change sends LVN_ITEMCHANGED to the parent.
    bool SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const;
    int GetNextItem(int start, UINT flags) const;
    int GetSelectedCount() const;
    bool EnsureVisible(int index);
    int GetTopIndex() const { return top_; }
    bool UserSelect(int index);  // selects and focuses one item, as a click does
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void RenderLook(TDC& dc) override;

private:
    struct Row {
        std::vector<std::string> texts;
        LPARAM data = 0;
        UINT state = 0;
    };
    std::vector<TListWindColumn> columns_;
    std::vector<Row> rows_;
    int top_ = 0;
    int reserved_ = 0;
};

class TScrollBar : public TControl {
public:
    TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar, TModule* module = nullptr);
    TScrollBar(TWindow* parent, int resourceId, TModule* module = nullptr);
    const char* GetClassName() override { return "SCROLLBAR"; }
    void SetRange(int min, int max);
    void GetRange(int& min, int& max) const { min = min_; max = max_; }
    int SetPosition(int pos);  // clamped to the range; returns the old position
    int GetPosition() const { return pos_; }
    // What a person does: scroll by a code (SB_LINEDOWN...) or drag to a
    // position; the parent gets WM_VSCROLL / WM_HSCROLL.
    void UserScroll(UINT code, int thumbPos = 0);
    int LineMagnitude = 1, PageMagnitude = 10;
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void RenderLook(TDC& dc) override;

private:
    bool horizontal() const { return (Attr.Style & SBS_VERT) == 0; }
    int min_ = 0, max_ = 100, pos_ = 0;
};

// Makes the control object for a template kind (used by dialogs and CreateWindowEx).
TControl* MakeControl(TWindow* parent, TCtlKind kind, int id);

}  // namespace owl
