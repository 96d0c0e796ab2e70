// Controls on their own: list box selections and item data, list view rows
// and change notifications, radio groups, scroll bars, combo boxes through
// messages, edits' limits and read-only state, and tool-bar gadgets.
#include <gtest/gtest.h>

#include "owl/control.h"
#include "owl/framewin.h"
#include "owl/scripted_user.h"

namespace {

using namespace owl;

class TNotifyLog : public TWindow {
public:
    TNotifyLog() : TWindow(nullptr) { Attr.Style = WS_OVERLAPPED | WS_VISIBLE; }
    std::vector<std::string> got;
    void LbChange() { got.push_back("lbn_selchange"); }
    void CbChange() { got.push_back("cbn_selchange"); }
    void Clicked(WPARAM code) { got.push_back("bn " + std::to_string(code)); }
    void LvChanged(TLwNotify& n) {
        got.push_back("lvn " + std::to_string(n.iItem) + " " + std::to_string(n.uOldState) + "->" +
                      std::to_string(n.uNewState) + " data " + std::to_string(n.lParam));
    }
    void EvVScroll(UINT code, UINT pos, HWND) { got.push_back("vscroll " + std::to_string(code) + " " + std::to_string(pos)); }
    void CmGadget() { got.push_back("gadget 501"); }
    DECLARE_RESPONSE_TABLE(TNotifyLog);
};
DEFINE_RESPONSE_TABLE1(TNotifyLog, TWindow)
EV_LBN_SELCHANGE(10, LbChange)
EV_CBN_SELCHANGE(11, CbChange)
EV_CHILD_NOTIFY_AND_CODE(12, BN_CLICKED, Clicked)
EV_LVN_ITEMCHANGED(13, LvChanged)
EV_WM_VSCROLL
EV_COMMAND(501, CmGadget)
END_RESPONSE_TABLE

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedUser().Reset();
        ScriptedUser().SetEcho(false);
    }
};

TEST_F(ControlsTest, ListBoxSingleAndExtendedSelection) {
    TNotifyLog w;
    // Children constructed with &w before w.Create() get their handles when the parent window is
    // created, which is why every handle-based call comes after the ASSERT.
    auto* single = new TListBox(&w, 10, 0, 0, 100, 100);
    auto* multi = new TListBox(&w, 20, 0, 0, 100, 100);
    // The style is changed before Create, so the extended-selection list is built with it. Id 20
    // has no entry in TNotifyLog's table, so this list's notifications are never logged.
    multi->Attr.Style |= LBS_EXTENDEDSEL;
    ASSERT_TRUE(w.Create());
    // The list has no LBS_SORT, so the items keep insertion order: index 0 is "b", 1 is "a", 2 is
    // "c".
    for (const char* s : {"b", "a", "c"}) single->AddString(s);
    EXPECT_EQ(single->GetSelIndex(), LB_ERR);
    EXPECT_EQ(single->SetSelIndex(1), 1);
    EXPECT_TRUE(w.got.empty());  // programs changing the selection get no notification
    // UserSelect acts as a user click. Unlike SetSelIndex, it sends LBN_SELCHANGE to the parent,
    // which TNotifyLog records.
    EXPECT_TRUE(single->UserSelect(2));
    EXPECT_EQ(w.got, (std::vector<std::string>{"lbn_selchange"}));
    EXPECT_EQ(::SendMessage(single->GetHandle(), LB_GETCURSEL, 0, 0), 2);
    // The value goes into the same storage that a raw LB_GETITEMDATA reads, so the wrapper and the
    // message agree.
    EXPECT_EQ(single->SetItemData(0, 99), 0);
    EXPECT_EQ(::SendMessage(single->GetHandle(), LB_GETITEMDATA, 0, 0), 99);
    // A selection count has no meaning on a single-selection list, so it reports LB_ERR, as
    // LB_GETSELCOUNT does.
    EXPECT_EQ(single->GetSelCount(), LB_ERR);
    // Index 7 is past the three items, so nothing is deleted and LB_ERR comes back.
    EXPECT_EQ(single->DeleteString(7), LB_ERR);

    for (const char* s : {"0", "1", "2", "3"}) multi->AddString(s);
    EXPECT_EQ(multi->SetSelIndex(1), LB_ERR);  // single-selection call on an extended list
    // Items are selected out of order, 3 before 0, to show that the result below is ordered by
    // index and not by call order.
    multi->SetSel(3, true);
    multi->SetSel(0, true);
    multi->SetCaretIndex(3);
    EXPECT_EQ(multi->GetSelIndexes(), (std::vector<int>{0, 3}));  // list order
    int items[4] = {};
    // The buffer holds 4 entries. The call returns the count, 2, and fills items[0]=0 and
    // items[1]=3.
    EXPECT_EQ(::SendMessage(multi->GetHandle(), LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
    EXPECT_EQ(items[1], 3);
    EXPECT_EQ(::SendMessage(multi->GetHandle(), LB_GETCARETINDEX, 0, 0), 3);
    EXPECT_EQ(multi->GetSelCount(), 2);
}

TEST_F(ControlsTest, SortedListAndComboThroughMessages) {
    TNotifyLog w;
    auto* combo = new TComboBox(&w, 11, 0, 0, 100, 120);
    // With CBS_SORT, the index of each string comes from the sort order, not from the order of
    // CB_ADDSTRING. The tests below therefore read the text back instead of assuming it.
    combo->Attr.Style |= CBS_SORT;
    ASSERT_TRUE(w.Create());
    HWND h = combo->GetHandle();
    // A fresh combo has no selection.
    EXPECT_EQ(::SendMessage(h, CB_GETCURSEL, 0, 0), CB_ERR);
    ::SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("建物"));
    ::SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("土地"));
    EXPECT_EQ(::SendMessage(h, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(::SendMessage(h, CB_SETCURSEL, 1, 0), 1);
    char buf[16];
    // CB_GETLBTEXT returns the length in bytes without the terminator: 4 bytes for two double-byte
    // characters.
    EXPECT_EQ(::SendMessage(h, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buf)), 4);
    EXPECT_EQ(combo->GetText(), buf);  // the shown text follows the selection
    // Index 5 is past the 2 items, so the selection call fails with CB_ERR.
    EXPECT_EQ(::SendMessage(h, CB_SETCURSEL, 5, 0), CB_ERR);
    // UserSelect sends CBN_SELCHANGE, while the CB_SETCURSEL above logged nothing.
    EXPECT_TRUE(combo->UserSelect(0));
    EXPECT_EQ(w.got, (std::vector<std::string>{"cbn_selchange"}));
    ::SendMessage(h, CB_RESETCONTENT, 0, 0);
    // CB_RESETCONTENT drops the items, the selection and the shown text together.
    EXPECT_EQ(::SendMessage(h, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(combo->GetText(), "");
}

TEST_F(ControlsTest, ListViewRowsSubItemsAndStateNotifications) {
    TNotifyLog w;
    auto* lv = new TListWindow(&w, 13, 0, 0, 300, 200);
    ASSERT_TRUE(w.Create());
    // Each column gets a header text and a width in pixels.
    lv->InsertColumn(0, {"番号", 40});
    lv->InsertColumn(1, {"名前", 80});
    // InsertItem takes the row index, the text and the item data. The data returns in each change
    // notification as lParam, for example "data 1001".
    EXPECT_EQ(lv->InsertItem(0, "1", 1001), 0);
    EXPECT_EQ(lv->InsertItem(5, "2", 1002), 1);  // past the end: appended
    EXPECT_TRUE(lv->SetItemText(1, 1, "測量"));
    // Subitem 5 does not exist with only two columns, so the call returns false and changes
    // nothing.
    EXPECT_FALSE(lv->SetItemText(1, 5, "x"));
    EXPECT_EQ(lv->GetItemText(1, 1), "測量");
    EXPECT_TRUE(lv->SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER));
    // The expected width, 44, is written as 4 * 8 + 12. Both the header and the row text of column
    // 1 are 4 bytes.
    EXPECT_EQ(lv->GetColumn(1).width, 4 * 8 + 12);
    // Before any user action, no row has focus, so the search from -1 finds nothing.
    EXPECT_EQ(lv->GetNextItem(-1, LVNI_FOCUSED), -1);
    // Selecting row 1 as a user gives it both focus and selection: state 0 to 3, that is
    // LVIS_FOCUSED (1) plus LVIS_SELECTED (2).
    EXPECT_TRUE(lv->UserSelect(1));
    EXPECT_EQ(lv->GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_EQ(lv->GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_TRUE(lv->UserSelect(0));
    // Row 0 took the selection from row 1, so the count stays 1.
    EXPECT_EQ(lv->GetSelectedCount(), 1);
    EXPECT_EQ(::SendMessage(lv->GetHandle(), LVM_GETITEMCOUNT, 0, 0), 2);
    // The old item loses its selection, then its focus, before the new one gains both.
    EXPECT_EQ(w.got, (std::vector<std::string>{"lvn 1 0->3 data 1002", "lvn 1 3->1 data 1002",
                                               "lvn 1 1->0 data 1002", "lvn 0 0->3 data 1001"}));
}

TEST_F(ControlsTest, RadioGroupsAndCheckBoxes) {
    TNotifyLog w;
    auto* r1 = new TRadioButton(&w, 12, "A", 0, 0, 50, 20);
    auto* r2 = new TRadioButton(&w, 14, "B", 0, 20, 50, 20);
    // With WS_GROUP cleared, r2 joins r1's group. Clicking either one unchecks the other.
    r2->Attr.Style &= ~WS_GROUP;
    auto* r3 = new TRadioButton(&w, 15, "C", 0, 40, 50, 20);  // WS_GROUP: a new group
    ASSERT_TRUE(w.Create());
    r3->Check();
    // Click returns true for an enabled button. Only r1 (id 12) is in the response table, so its
    // BN_CLICKED (code 0) is the one entry logged, as "bn 0".
    EXPECT_TRUE(r1->Click());
    EXPECT_TRUE(r1->IsChecked());
    r2->Click();
    EXPECT_FALSE(r1->IsChecked());
    EXPECT_TRUE(r2->IsChecked());
    EXPECT_TRUE(r3->IsChecked());  // other group untouched
    EXPECT_EQ(w.got, (std::vector<std::string>{"bn 0"}));
    // A disabled button refuses Click, which returns false and sends no notification.
    r1->EnableWindow(false);
    EXPECT_FALSE(r1->Click());
    // CheckRadioButton checks id 15 and clears the other ids in the range 14 to 15.
    EXPECT_EQ(::CheckRadioButton(w.GetHandle(), 14, 15, 15), TRUE);
    EXPECT_EQ(::IsDlgButtonChecked(w.GetHandle(), 14), BST_UNCHECKED);
}

TEST_F(ControlsTest, EditLimitReadOnlyAndSelection) {
    TNotifyLog w;
    // The last argument limits typed input to 5 bytes.
    auto* e = new TEdit(&w, 30, "", 0, 0, 100, 20, 5);
    ASSERT_TRUE(w.Create());
    // Type still reports true when the limit cuts the text.
    EXPECT_TRUE(e->Type("地番12"));
    EXPECT_EQ(e->GetText(), "地番");  // 4 bytes: the next character would split at 5
    // An end of -1 selects to the end, which comes back as 4, the text length in bytes.
    e->SetSelection(0, -1);
    int s, t;
    e->GetSelection(s, t);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(t, 4);
    e->SetReadOnly(true);
    // Read-only edits refuse typed input, so Type returns false.
    EXPECT_FALSE(e->Type("x"));
    e->SetWindowText("program text ignores the limit");
    EXPECT_EQ(e->GetWindowTextLength(), 30);
    // The text is not a number, so the unsigned read gives 0.
    EXPECT_EQ(::GetDlgItemInt(w.GetHandle(), 30, nullptr, FALSE), 0u);
    BOOL ok = TRUE;
    ::SetDlgItemInt(w.GetHandle(), 30, static_cast<UINT>(-12), TRUE);
    EXPECT_EQ(static_cast<int>(::GetDlgItemInt(w.GetHandle(), 30, &ok, TRUE)), -12);
    EXPECT_TRUE(ok);
}

// TOwner is a parent that handles WM_DRAWITEM for its owner-drawn children. It logs the control
// id, the action and the state, then draws a rectangle over the item's rectangle with the supplied
// DC.
struct TOwner : TWindow {
    TOwner() : TWindow(nullptr) { Attr.Style = WS_VISIBLE; }
    std::vector<std::string> got;
    void EvDrawItem(UINT id, DRAWITEMSTRUCT& dis) {
        got.push_back(std::to_string(id) + " action " + std::to_string(dis.itemAction) + " state " +
                      std::to_string(dis.itemState));
        ::Rectangle(dis.hDC, dis.rcItem.left, dis.rcItem.top, dis.rcItem.right, dis.rcItem.bottom);
    }
    DECLARE_RESPONSE_TABLE(TOwner);
};
DEFINE_RESPONSE_TABLE1(TOwner, TWindow)
EV_WM_DRAWITEM
END_RESPONSE_TABLE

TEST_F(ControlsTest, OwnerDrawnButtonIsDrawnByItsParent) {
    TOwner w;
    auto* b = new TButton(&w, 50, "", 0, 0, 40, 20);
    // Only the type bits are replaced, so the button keeps its other styles but is now painted by
    // its parent.
    b->Attr.Style = (b->Attr.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
    ASSERT_TRUE(w.Create());
    // Pumping delivers the first paint. Action 1 is ODA_DRAWENTIRE and state 0 means no flags.
    PumpMessages();
    ASSERT_EQ(w.got, (std::vector<std::string>{"50 action 1 state 0"}));
    ASSERT_EQ(b->DrawnCalls().size(), 1u);  // drawn through the button's own DC
    // rcItem is the button's own client area, 40 by 20, starting at 0,0.
    EXPECT_EQ(b->DrawnCalls()[0].ToString(), "Rectangle(0,0,40,20)");
    ::SetFocus(b->GetHandle());
    // A change of focus makes the parent redraw the button with new state bits.
    PumpMessages();
    EXPECT_EQ(w.got.back(), "50 action 1 state 16");  // ODS_FOCUS
}

TEST_F(ControlsTest, ScrollBarClampsAndNotifies) {
    TNotifyLog w;
    // The bar is 16 by 100, and its scrolls reach the parent as WM_VSCROLL.
    auto* sb = new TScrollBar(&w, 40, 0, 0, 16, 100, false);
    ASSERT_TRUE(w.Create());
    sb->SetRange(0, 20);
    // Three page-downs run past the end of the range whatever the page size is. The position stops
    // at the maximum, 20.
    sb->UserScroll(SB_PAGEDOWN);
    sb->UserScroll(SB_PAGEDOWN);
    sb->UserScroll(SB_PAGEDOWN);
    EXPECT_EQ(sb->GetPosition(), 20);
    sb->UserScroll(SB_THUMBPOSITION, 7);
    EXPECT_EQ(::SendMessage(sb->GetHandle(), SBM_GETPOS, 0, 0), 7);
    EXPECT_EQ(w.got.back(), "vscroll 4 7");
    // There is one WM_VSCROLL per UserScroll: three page-downs and the thumb move.
    EXPECT_EQ(w.got.size(), 4u);
}

TEST_F(ControlsTest, ControlBarGadgetsSendCommandsAndShareTheFrame) {
    TDecoratedFrame frame(nullptr, "frame", nullptr);
    auto* client = new TNotifyLog;
    frame.SetClientWindow(client);
    auto* bar = new TControlBar(&frame);
    // After a click, this NonExclusive gadget stays Down, as checked below.
    bar->Insert(*new TButtonGadget(9000, 501, TButtonGadget::NonExclusive));
    bar->Insert(*new TSeparatorGadget);
    bar->Insert(*new TButtonGadget(9002, 502));
    // Docking at the top makes the frame lay out the bar above the client. Both heights come out
    // of that layout.
    frame.Insert(*bar, TDecoratedFrame::Top);
    ASSERT_TRUE(frame.Create());
    EXPECT_EQ(bar->Attr.H, 28);
    EXPECT_EQ(client->Attr.Y, 28);  // the client sits under the bar
    // GadgetWithId looks up by command id, and the cast is needed because it returns the base
    // gadget type.
    auto* g = static_cast<TButtonGadget*>(bar->GadgetWithId(501));
    // The click's command 501 reaches the client, whose table maps 501 to CmGadget.
    EXPECT_TRUE(g->Click());
    EXPECT_EQ(g->GetButtonState(), TButtonGadget::Down);
    EXPECT_EQ(client->got, (std::vector<std::string>{"gadget 501"}));
    // Removing the bar gives its room back to the client.
    delete bar;
    EXPECT_EQ(client->Attr.Y, 0);
}

}  // namespace
