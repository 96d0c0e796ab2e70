// The repair tool's main dialog and application: commands, button states,
// keyboard rules, resize layout, the save question, the folder chooser and the
// log blocks written after each display, check and repair. What is checked
// and repaired is the data object's business; the save is repair_save.
#include "mainwin.h"

#include <cstdio>

#include "owl/scripted_user.h"
#include "repair_kinds.h"
#include "repair_log.h"
#include "repair_save.h"
#include "win/sjis.h"

namespace {

using owl::TCtlKind;

// Dialog units to pixels: the 9-point dialog font is 12 pixels high and 6 wide
// on average, so one unit is 1.5 pixels either way.
int Du(int units) { return (units * 3 + 1) / 2; }

// Converts a control's dialog-unit box to pixels through Du, which rounds half up: x 4 gives
// (12+1)/2 = 6 pixels and width 332 gives (996+1)/2 = 498.
owl::TControlTemplate Ctl(TCtlKind kind, int id, const char* text, int x, int y, int w, int h,
                          DWORD style = 0) {
    return {kind, id, text, Du(x), Du(y), Du(w), Du(h), style};
}

const char* const kCaption = "データチェック／データ修復ツール";

// The template is found by TMainWin's constructor under the name "MainDlg" in the module
// "bindfix". Its 371 by 284 units come to 557 by 426 pixels. The button with IDOK is the check
// button, which is why Enter reaches CmCheckOrNext.
const owl::TResources kResources("bindfix", [](owl::TResources& r) {
    r.Dialog(
        {"MainDlg",
         kCaption,
         Du(371),
         Du(284),
         {
             Ctl(TCtlKind::Static, -1,
                 " 本ツールはバインダ管理情報の修復を行うもので、バインダデータ自体は一切変更／削除しません",
                 4, 4, 332, 10),
             Ctl(TCtlKind::GroupBox, -1, "チェックするデータ", 4, 16, 360, 28),
             Ctl(TCtlKind::Static, -1, "データパス：", 11, 28, 44, 8),
             Ctl(TCtlKind::Edit, IDC_PATH, "", 55, 26, 248, 12, ES_AUTOHSCROLL | WS_TABSTOP),
             Ctl(TCtlKind::Button, IDC_CHOOSE, "選択...", 307, 24, 28, 16),
             Ctl(TCtlKind::Button, IDC_SHOWINFO, "管理情報表示", 4, 48, 64, 14),
             Ctl(TCtlKind::ListView, IDC_MANAGEMENT, "", 4, 64, 360, 92, LVS_REPORT | LVS_SINGLESEL),
             Ctl(TCtlKind::Static, -1, "エラーリスト：", 5, 167, 60, 8),
             Ctl(TCtlKind::Button, IDOK, "チェック開始", 57, 161, 66, 14),
             Ctl(TCtlKind::Button, IDC_REPAIR, "エラーを修復する(仮データ)", 125, 161, 99, 14),
             Ctl(TCtlKind::Button, IDC_SAVE, "修復した管理データとログを保存する", 236, 161, 128, 14),
             Ctl(TCtlKind::ListView, IDC_RESULTS, "", 4, 176, 360, 87, LVS_REPORT | LVS_SINGLESEL),
             Ctl(TCtlKind::Static, IDC_STATUS, "", 4, 268, 360, 10),
             Ctl(TCtlKind::Static, IDC_KIND, "", 136, 52, 228, 10),
             Ctl(TCtlKind::Button, IDC_EXPLAIN, "説\n明", 341, 23, 16, 18),
         },
         WS_CHILD | WS_VISIBLE});
});

// Set by InitMainWindow before the frame is made and cleared by TermInstance; MainDialog and
// SetStatusText read it, so both work from anywhere while the dialog lives.
TMainWin* g_mainDlg = nullptr;

struct Column {
    const char* text;
    int width;
};
// These widths only hold until SizeColumns, which sizes every column to fit its header and cells
// after each fill.
const Column kManagementColumns[] = {{"管理番号", 80},   {"C-L-B", 80},   {"受託番号(受付日)", 80},
                                     {"ｷｬﾋﾞﾈｯﾄ名", 100}, {"ﾗｯｸ名", 100},  {"ﾊﾞｲﾝﾀﾞｰ名", 150},
                                     {"実ﾃﾞｨﾚｸﾄﾘ", 300}, {"作成日", 100}, {"更新日", 100},
                                     {"Ver", 100},       {"ﾛｯｸ数", 50}};
// Layout 0 of the result list, used by the check; kRepairColumns below is layout 1, used by the
// repair.
const Column kErrorColumns[] = {{"ﾁｪｯｸ内容", 150},        {"ﾁｪｯｸ対象", 150},  {"ｴﾗｰの内容", 300},
                                {"受託番号(受付日)", 80}, {"ﾊﾞｲﾝﾀﾞｰ名", 150}, {"実ﾃﾞｨﾚｸﾄﾘ", 300},
                                {"作成日", 100},          {"Ver", 100}};
const Column kRepairColumns[] = {{"修復対象", 300}, {"修復内容", 400}};

// N is taken from the array, so adding an entry to a column table adds a column with no other
// change.
template <size_t N>
void InsertColumns(I_ListWindow& list, const Column (&columns)[N]) {
    for (size_t i = 0; i < N; ++i)
        list.InsertColumn(static_cast<int>(i), {columns[i].text, columns[i].width});
}

// The data object's rows go straight into a list control of the dialog.
class TListAdapter : public TRepairListView {
public:
    // Holds references only; each command makes one on the stack for the length of one pass, so it
    // never outlives the list or the dialog.
    TListAdapter(I_ListWindow& list, owl::TWindow& owner) : list_(list), owner_(owner) {}
    void Clear() override { list_.DeleteAllItems(); }
    void Presize(int rows) override { list_.SetItemCount(rows); }
    int RowCount() const override { return list_.GetItemCount(); }
    void AppendRow(const std::vector<std::string>& cells) override {
        // The first cell is the item text and the rest are subitems; when InsertItem fails the
        // whole row is dropped without notice.
        const int row = list_.InsertItem(list_.GetItemCount(), cells.empty() ? "" : cells[0].c_str());
        if (row < 0) return;
        for (size_t c = 1; c < cells.size(); ++c)
            list_.SetItemText(row, static_cast<int>(c), cells[c].c_str());
        // A single-selection list: the new row takes the selection over.
        for (int old = list_.GetNextItem(-1, LVNI_SELECTED); old >= 0 && old != row;
             old = list_.GetNextItem(-1, LVNI_SELECTED))
            list_.SetItemState(old, 0, LVIS_SELECTED | LVIS_FOCUSED);
        list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list_.EnsureVisible(row);
        // Repainting after every row lets a long check show its findings as they come, since the
        // pass runs on the message thread.
        list_.UpdateWindow();
    }
    void ShowStatus(const std::string& text) override { SetStatusText(text); }
    int Message(const std::string& text, const std::string& caption, unsigned flags) override {
        return ::MessageBox(owner_.GetHandle(), text.c_str(), caption.c_str(), flags);
    }

private:
    I_ListWindow& list_;
    owl::TWindow& owner_;
};

// Headers and RowsOf copy the column captions and every cell's text into the shape the log blocks
// take; an empty list yields no rows.
std::vector<std::string> Headers(const I_ListWindow& list) {
    std::vector<std::string> out;
    for (int c = 0; c < list.GetColumnCount(); ++c) out.push_back(list.GetColumn(c).text);
    return out;
}

repairlog::Rows RowsOf(const I_ListWindow& list) {
    repairlog::Rows rows;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < list.GetColumnCount(); ++c) rows.back().push_back(list.GetItemText(r, c));
    }
    return rows;
}

// The list is made reachable by Tab after it has been filled; the template gives it no tab stop.
void MakeTabStop(owl::TWindow& w) {
    ::SetWindowLong(w.GetHandle(), GWL_STYLE, ::GetWindowLong(w.GetHandle(), GWL_STYLE) | WS_TABSTOP);
}

// A result line: `counted` with the number of rows, or `none` for no rows.
std::string CountText(int rows, const char* counted, const char* none) {
    // `counted` is a printf format with one %d: 3 rows with "結果：%d個のエラーがあります。" print the 3 in
    // place. Text longer than 159 bytes is cut.
    if (rows <= 0) return none;
    char text[160];
    std::snprintf(text, sizeof text, counted, rows);
    return text;
}

// The cursor of a long operation, back to the arrow when the scope ends.
class TWaitCursor {
public:
    // Because the arrow comes back in the destructor, every exit from the scope restores it.
    TWaitCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)); }
    ~TWaitCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); }
};

}  // namespace

// Made on first use; the dialog and both list wrappers are given this same module.
owl::TModule& BindfixModule() {
    static owl::TModule module("bindfix", false);
    return module;
}

TMainWin* MainDialog() { return g_mainDlg; }

void SetStatusText(const std::string& text) {
    // Does nothing before the dialog has its window or after it is gone. The immediate repaint
    // shows the text during synchronous work.
    if (!g_mainDlg || !g_mainDlg->GetHandle()) return;
    if (owl::TWindow* status = g_mainDlg->ChildWithId(IDC_STATUS)) status->SetWindowText(text.c_str());
    g_mainDlg->UpdateWindow();
}

bool ChooseFolder(owl::TWindow* parent, const std::string& initial, std::string& result) {
    // The GUI layer's folder dialog carries the owner, the title and the
    // folder it starts in; the user's answer is a whole path. The chooser
    // accepts only an existing folder; anything else is shown and the user
    // chooses again.
    const HWND owner = parent ? parent->GetHandle() : nullptr;
    // An empty answer ends the loop as a cancel, just as a refused dialog does. A path that is not
    // a folder is shown in an error box and the dialog is asked again, still starting at
    // `initial`.
    for (;;) {
        std::string folder;
        if (!owl::ScriptedUser().OnFolderDialog(folder, owner, "ディレクトリ選択", initial) || folder.empty())
            return false;
        if (IsDirectory(folder)) {
            result = folder;
            return true;
        }
        ::MessageBox(owner, folder.c_str(), "エラー！ ディレクトリを指定して下さい", MB_ICONSTOP);
    }
}

// ---- TMainWin ---------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TMainWin, owl::TDialog)
  EV_WM_SIZE
  EV_COMMAND(IDOK, CmCheckOrNext)
  EV_COMMAND(IDCANCEL, CmCancel)
  EV_COMMAND(IDC_CHOOSE, CmChoosePath)
  EV_COMMAND(IDC_SHOWINFO, CmShowInfo)
  EV_COMMAND(IDC_REPAIR, CmRepair)
  EV_COMMAND(IDC_SAVE, CmSave)
  EV_COMMAND(IDC_EXPLAIN, CmExplain)
END_RESPONSE_TABLE
// clang-format on

TMainWin::TMainWin(owl::TWindow* parent) : owl::TDialog(parent, "MainDlg", &BindfixModule()) {
    // Wrappers of the two list controls of the template, reached by their ids.
    management_ = new I_ListWindow(this, IDC_MANAGEMENT, &BindfixModule());
    results_ = new I_ListWindow(this, IDC_RESULTS, &BindfixModule());
}

TMainWin::~TMainWin() {
    // The dialog owns the loaded data object; every replacement of data_ deletes the old one
    // first.
    delete data_;
    data_ = nullptr;
}

void TMainWin::SetupWindow() {
    owl::TDialog::SetupWindow();
    InsertColumns(*management_, kManagementColumns);
    // resultLayout_ starts at 1, so this call with 0 is not skipped and builds the error columns
    // for the first time.
    SetResultLayout(0);
    SizeColumns(*management_);
    SizeColumns(*results_);
    Enable(IDC_REPAIR, false);
    Enable(IDC_SAVE, false);
    // At start the host's main-data folder is tried. When it does not load, data_ stays null and
    // the path field empty, so each command answers with NoData until a folder is chosen.
    const std::string path = HostMainDataFolder();
    auto* data = new TRepairMainData;
    if (::LoadRepairData(data, path)) {
        data_ = data;
        SetText(IDC_PATH, path);
    } else {
        delete data;
    }
}

void TMainWin::Enable(int id, bool enable) {
    if (owl::TWindow* w = ChildWithId(id)) w->EnableWindow(enable);
}

void TMainWin::SetText(int id, const std::string& text) {
    if (owl::TWindow* w = ChildWithId(id)) w->SetWindowText(text.c_str());
}

void TMainWin::SizeColumns(I_ListWindow& list) {
    for (int c = 0; c < list.GetColumnCount(); ++c) list.SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
}

void TMainWin::SetResultLayout(uint8_t layout) {
    if (layout == resultLayout_) return;
    while (results_->GetColumnCount() > 0) results_->DeleteColumn(0);
    if (layout == 0)
        InsertColumns(*results_, kErrorColumns);
    else
        InsertColumns(*results_, kRepairColumns);
    resultLayout_ = layout;
}

bool TMainWin::AppendTempLog(const char* name, const std::string& block) {
    // An empty block touches no file and counts as written. The log folder comes from data_, so
    // callers must have checked data_ first, as each of them does.
    if (block.empty()) return true;
    const std::string file = In(data_->tempLogFolder, name);
    if (repairlog::AppendLog(file, block)) return true;
    ::MessageBox(GetHandle(), ("ログに書き込めませんでした。\n" + file).c_str(), "エラー", MB_ICONSTOP);
    return false;
}

void TMainWin::NoData() { ::MessageBox(GetHandle(), "データがみつかりません。", "エラー", MB_ICONSTOP); }

void TMainWin::CmChoosePath() {
    // The save question comes before anything is replaced, so unsaved logs or repairs of the old
    // data are offered for saving; Cancel leaves everything as it was.
    if (!CanClose()) return;
    std::string folder;
    if (!ChooseFolder(this, ChildWithId(IDC_PATH)->GetText(), folder)) return;
    SetText(IDC_PATH, folder);
    Enable(IDC_REPAIR, false);
    Enable(IDC_SAVE, false);
    logsWritten_ = repaired_ = false;
    SetStatusText("");
    delete data_;
    data_ = nullptr;
    std::string refused;  // data found but not loadable: why
    // The object passed in belongs to the lambda: it is deleted on failure and kept in data_ on
    // success.
    auto loaded = [&](TRepair* data, const char* text) {
        if (!::LoadRepairData(data, folder)) {
            // A refusal from the cabinet attempt replaces one from the main-data attempt, so the
            // later reason is the one shown.
            if (!data->refusal.empty()) refused = data->refusal;
            delete data;
            return false;
        }
        data_ = data;
        management_->DeleteAllItems();
        results_->DeleteAllItems();
        SizeColumns(*management_);
        SizeColumns(*results_);
        SetText(IDC_KIND, text);
        return true;
    };
    // Main data are tried first and a cabinet only when they do not load. When neither loads,
    // data_ stays null while the path field keeps the chosen folder.
    if (loaded(new TRepairMainData, "MainData をロードしました。")) return;
    if (loaded(new TRepairOutCabinet, "外部保存キャビネットをロードしました。")) return;
    if (refused.empty())
        NoData();
    else
        ::MessageBox(GetHandle(), refused.c_str(), "エラー", MB_ICONSTOP);
    SetText(IDC_KIND, "管理データが保存されているデータパスを選択して下さい。");
}

void TMainWin::CmShowInfo() {
    // NoData returns void, so its call can stand as the return value.
    if (!data_) return NoData();
    unsigned folders = 0;
    {
        TWaitCursor wait;
        HWND focus = ::GetFocus();
        SetText(IDC_KIND, "管理バインダー検索中！");
        Enable(IDC_SHOWINFO, false);
        SizeColumns(*management_);
        TListAdapter list(*management_, *this);
        data_->ShowInfo(list);
        SizeColumns(*management_);
        Enable(IDC_SHOWINFO, true);
        if (focus) ::SetFocus(focus);
        MakeTabStop(*management_);
        // Binder folders are counted on disk and shown next to the list's row count, so
        // "管理バインダー数：120  実体バインダー数：118" reveals two managed binders without folders.
        folders = CountBinderFolders(*data_);
        char text[128];
        std::snprintf(text, sizeof text, "管理バインダー数：%d  実体バインダー数：%u",
                      management_->GetItemCount(), folders);
        SetText(IDC_KIND, text);
    }
    // The flag is set only when the block reached the temporary log, but saving is offered either
    // way.
    if (AppendTempLog("BLIST.TXT", repairlog::InfoBlock(Headers(*management_), RowsOf(*management_), folders)))
        logsWritten_ = true;
    Enable(IDC_SAVE, true);
}

void TMainWin::CmCheckOrNext() {
    owl::TWindow* check = ChildWithId(IDOK);
    // Enter sends IDOK from any control, so the check runs only when the check button has the
    // focus. Otherwise focus moves to the next control, or to the previous one while Shift is
    // held: GetKeyState is negative while the key is down.
    if (check && ::GetFocus() == check->GetHandle()) return RunCheck();
    SendMessage(WM_NEXTDLGCTL, ::GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
}

bool TMainWin::RunOnResults(int button, const std::function<bool(TRepairListView&)>& run) {
    // Focus is taken before the button is disabled and given back after it is enabled again, so
    // the user stays where they were.
    const HWND focus = ::GetFocus();
    bool ok;
    {
        TWaitCursor wait;
        SetStatusText("チェックしています");
        Enable(button, false);
        SizeColumns(*results_);
        TListAdapter list(*results_, *this);
        ok = run(list);
        SizeColumns(*results_);
        Enable(button, true);
    }
    if (focus) ::SetFocus(focus);
    MakeTabStop(*results_);
    return ok;
}

void TMainWin::RunCheck() {
    if (!data_) return NoData();
    SetResultLayout(0);
    RunOnResults(IDOK, [this](TRepairListView& list) { return data_->Check(list); });
    // The repair button is enabled only as far as CanRepair allows after this check.
    Enable(IDC_REPAIR, CanRepair(*data_));
    SetStatusText(CountText(results_->GetItemCount(), "結果：%d個のエラーがあります。", "結果：異常なし"));
    if (AppendTempLog("LOG.TXT", repairlog::CheckBlock(Headers(*results_), RowsOf(*results_)))) logsWritten_ = true;
    Enable(IDC_SAVE, true);
}

void TMainWin::CmRepair() {
    if (!data_) return NoData();
    SetResultLayout(1);
    const bool ok = RunOnResults(IDC_REPAIR, [this](TRepairListView& list) { return data_->Repair(list); });
    // A repair ends the check it rested on, so the button ends disabled.
    Enable(IDC_REPAIR, CanRepair(*data_));
    // A stopped repair writes no log block and leaves repaired_ unchanged, so the save state stays
    // that of the last check.
    if (!ok) {
        SetStatusText("結果：中止しました。");
        return;
    }
    SetStatusText(CountText(results_->GetItemCount(),
                            "結果：%d個を修復しました。 もう一度、異常がないかチェックして下さい。",
                            "修復されたデータはありません。"));
    AppendTempLog("LOG.TXT", repairlog::RepairBlock(Headers(*results_), RowsOf(*results_)));
    Enable(IDC_SAVE, true);
    repaired_ = true;
}

int TMainWin::AskSave(UINT buttons) {
    // The log folder is shown for the loaded data's chosen path or, with no data, for the text in
    // the path field.
    const std::string chosen = data_ ? data_->chosenPath : ChildWithId(IDC_PATH)->GetText();
    const std::string text = "修復した管理データまたはログを保存しますか？" +
                             std::string("\n\nログ保存先：\n") + repairsave::LogFolder(chosen);
    return ::MessageBox(GetHandle(), text.c_str(), "確認", buttons | MB_ICONQUESTION);
}

void TMainWin::SaveAll() {
    if (!data_) return NoData();
    TListAdapter ui(*results_, *this);
    // The flags are cleared only when the save succeeded; after a failed save the question comes
    // again.
    if (!repairsave::SaveAll(*data_, repaired_, ui)) return;
    logsWritten_ = repaired_ = false;
    Enable(IDC_SAVE, false);
}

void TMainWin::CmSave() {
    // With nothing written or repaired the button does nothing, even when it is enabled.
    if (!logsWritten_ && !repaired_) return;
    if (AskSave(MB_YESNO) == IDYES) SaveAll();
}

bool TMainWin::CanClose() {
    if (!logsWritten_ && !repaired_) return true;
    switch (AskSave(MB_YESNOCANCEL)) {
        case IDCANCEL:
            return false;
        case IDNO:
            return true;
        default:
            SaveAll();
            // Yes saves, and the window may close only when that save cleared both flags; a failed
            // save keeps the dialog open.
            return !logsWritten_ && !repaired_;
    }
}

void TMainWin::CmCancel() {
    // Escape and closing arrive here as IDCANCEL, so every way out passes the save question.
    if (!CanClose()) return;
    owl::TDialog::CmCancel();
    // Closing the dialog ends the program.
    ::PostQuitMessage(0);
}

void TMainWin::CmExplain() {
    ::MessageBox(GetHandle(),
                 "調査修復の対象が、\nHDのﾛｰｶﾙｷｬﾋﾞﾈｯﾄの場合は【(ｲﾝｽﾄｰﾙﾄﾞﾗｲﾌﾞ):zaredavudivad.???】\n"
                 "外部保存ｷｬﾋﾞﾈｯﾄの場合は【(ｲﾝｽﾄｰﾙﾄﾞﾗｲﾌﾞ):_karvo32.cbn】\nを指定して下さい。",
                 "データパスの説明", MB_ICONINFORMATION);
}

owl::TRect TMainWin::ChildRect(int id) const {
    owl::TWindow* w = ChildWithId(id);
    // A missing child gives an empty rectangle. Otherwise the control's screen rectangle is turned
    // into the dialog's client coordinates.
    if (!w) return {};
    RECT r{};
    ::GetWindowRect(w->GetHandle(), &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(GetHandle(), &tl);
    ::ScreenToClient(GetHandle(), &br);
    return owl::TRect(tl.x, tl.y, br.x, br.y);
}

// The status line sits 4 pixels above the bottom and the result list stretches down to it. At W
// 800 and H 600, a status 15 high puts its top at 581; results at left 6 and top 264 get width 788
// and height 581 - 264 - 6 = 311.
void TMainWin::EvSize(UINT sizeType, const owl::TSize& size) {
    owl::TDialog::EvSize(sizeType, size);
    const int W = size.cx, H = size.cy;
    const owl::TRect status = ChildRect(IDC_STATUS);
    const int statusTop = H - status.Height() - 4;
    if (owl::TWindow* w = ChildWithId(IDC_STATUS))
        w->MoveWindow(status.left, statusTop, W - 2 * status.left, status.Height(), true);
    const owl::TRect res = ChildRect(IDC_RESULTS);
    results_->MoveWindow(res.left, res.top, W - 2 * res.left, statusTop - res.top - res.left, true);
    const owl::TRect man = ChildRect(IDC_MANAGEMENT);
    // The management list only widens; its height stays that of the template.
    management_->MoveWindow(man.left, man.top, W - 2 * man.left, man.Height(), true);
    const owl::TRect kind = ChildRect(IDC_KIND);
    if (owl::TWindow* w = ChildWithId(IDC_KIND))
        w->MoveWindow(kind.left, kind.top, W - kind.left - 8, kind.Height(), true);
}

// ---- TMainApp ---------------------------------------------------------------------

TMainApp::TMainApp() : owl::TApplication("bindfix") {}

void TMainApp::InitMainWindow() {
    // g_mainDlg is set before the frame that holds the dialog is made, so MainDialog already
    // returns it while the windows are set up.
    nCmdShow = SW_SHOWMAXIMIZED;
    g_mainDlg = new TMainWin(nullptr);
    SetMainWindow(new owl::TFrameWindow(nullptr, kCaption, g_mainDlg, true, &BindfixModule()));
}

int TMainApp::TermInstance(int status) {
    // Cleared before the base class ends the instance, so MainDialog returns null once the
    // application has ended.
    g_mainDlg = nullptr;
    return owl::TApplication::TermInstance(status);
}
