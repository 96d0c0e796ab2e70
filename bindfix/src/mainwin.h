// The repair tool's application and its one main dialog: choosing a data path,
// the management list, check, repair and save with their button states, the
// keyboard rules, the layout on resize and the close question. The data are
// known only through TRepair; saving itself is repairsave::SaveAll.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "baseutil.h"
#include "owl/dialog.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "repair.h"

// Control ids of the main dialog.
enum : int {
    IDC_PATH = 111,
    IDC_CHOOSE = 112,
    IDC_STATUS = 121,
    IDC_REPAIR = 122,
    IDC_RESULTS = 123,
    IDC_SHOWINFO = 124,
    IDC_MANAGEMENT = 125,
    IDC_KIND = 126,
    IDC_SAVE = 127,
    IDC_EXPLAIN = 128,
};

// The program's module (its dialog templates).
owl::TModule& BindfixModule();

class TMainWin : public owl::TDialog {
public:
    explicit TMainWin(owl::TWindow* parent);
    ~TMainWin() override;

    bool CanClose() override;

    // What the dialog holds, for the program and its tests.
    TRepair* Data() const { return data_; }
    bool LogsWritten() const { return logsWritten_; }
    bool Repaired() const { return repaired_; }
    uint8_t ResultLayout() const { return resultLayout_; }
    I_ListWindow& ManagementList() const { return *management_; }
    I_ListWindow& ResultList() const { return *results_; }

    static const owl::TResponseTable& ResponseTable();
    const owl::TResponseTable* GetResponseTable() const override { return &ResponseTable(); }

protected:
    void SetupWindow() override;
    void EvSize(UINT sizeType, const owl::TSize& size);
    void CmCheckOrNext();
    void CmCancel();
    void CmChoosePath();
    void CmShowInfo();
    void CmRepair();
    void CmSave();
    void CmExplain();

private:
    void SetResultLayout(uint8_t layout);
    void SizeColumns(I_ListWindow& list);
    void RunCheck();
    // The frame of a check or a repair: wait cursor, status, `button` off
    // while `run` fills the result list, columns sized, focus given back.
    bool RunOnResults(int button, const std::function<bool(TRepairListView&)>& run);
    // Appends a block to a temporary log; a block that cannot be written is
    // told, since the saved log would lack it. False then.
    bool AppendTempLog(const char* name, const std::string& block);
    int AskSave(UINT buttons);
    void SaveAll();
    void NoData();
    void Enable(int id, bool enable);
    void SetText(int id, const std::string& text);
    owl::TRect ChildRect(int id) const;

    TRepair* data_ = nullptr;
    I_ListWindow* management_ = nullptr;
    I_ListWindow* results_ = nullptr;
    uint8_t resultLayout_ = 1;
    bool logsWritten_ = false;
    bool repaired_ = false;
};

class TMainApp : public owl::TApplication {
public:
    TMainApp();
    void InitMainWindow() override;
    int TermInstance(int status) override;
};

// The main dialog while it exists (null before the main window is made and
// after the application ended).
TMainWin* MainDialog();
// Shows a text in the status line and repaints the dialog at once.
void SetStatusText(const std::string& text);
// Asks the user for a folder, starting at `initial`; the chosen folder must
// exist. False when the user cancelled.
bool ChooseFolder(owl::TWindow* parent, const std::string& initial, std::string& result);
