// Tests of the dialog base: a derived dialog's table falls back to the base,
// the fill hook runs in set-up, results 1 and 2 and the derived buttons'
// results, commands passed on, and DLGX_MESSAGEBOX answered by the scripted
// user and recorded.
#include "panelbase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostenv/control.h"
#include "owl/control.h"
#include "owl/scripted_user.h"

namespace {

using owl::TCtlKind;

// The module's one dialog resource is named in upper case, while TPartDlg asks for "DelPartDlg",
// so every run also goes through the case-blind lookup. Buttons 6 and 7 use the Yes and No ids,
// and 2 the Cancel id.
const owl::TResources kResources("PanelTest", [](owl::TResources& r) {
    r.Dialog({"DELPARTDLG",
              "パートの消去",
              228,
              100,
              {
                  {TCtlKind::Static, 200, "", 10, 30, 200, 16},
                  {TCtlKind::Button, 6, "&YES", 10, 60, 40, 20},
                  {TCtlKind::Button, 101, "すべて消去", 55, 60, 60, 20},
                  {TCtlKind::Button, 7, "&NO", 120, 60, 40, 20},
                  {TCtlKind::Button, 150, "詳細", 165, 30, 40, 20},
                  {TCtlKind::DefButton, IDOK, "OK", 10, 80, 40, 16},
                  {TCtlKind::Button, 2, "&CANCEL", 165, 60, 50, 20},
              }});
});

// A dialog as the system derives them: its own buttons, a fill operation,
// and its own command handling in front of the base's.
class TPartDlg : public TDialogX {
public:
    TPartDlg(owl::TModule& m, const char* title) : TDialogX(nullptr, "DelPartDlg", &m), title_(title) {}
    std::string shown;
    std::vector<UINT> passed;

    // Phase 1 runs from SetupWindow, before any scripted press, so static 200 already holds the
    // title when button 150 is pressed.
    void SetItems(int phase) override {
        if (phase == 1) ::SetDlgItemText(GetHandle(), 200, title_);
    }
    LRESULT EvCommand(UINT id, HWND ctl, UINT code) override {
        // Button 150 copies static 200 into shown and returns without passing the command on, so
        // the dialog stays open for the next press.
        if (id == 150) {
            char buf[64] = {};
            ::GetDlgItemText(GetHandle(), 200, buf, sizeof buf);
            shown = buf;
            return 0;
        }
        passed.push_back(id);
        return TDialogX::EvCommand(id, ctl, code);
    }
    // Button 101 ends the run with 1, the same result OK gives.
    void CmAll() { CloseWindow(1); }
    void CmYes() { CloseWindow(6); }
    void CmNo() { CloseWindow(7); }

    DECLARE_RESPONSE_TABLE(TPartDlg);

private:
    const char* title_;
};

// IDOK and 2 have no entry here, so they reach the base handling, which ends the run with 1 and 2.
DEFINE_RESPONSE_TABLE1(TPartDlg, TDialogX)
EV_COMMAND(101, CmAll)
EV_COMMAND(6, CmYes)
EV_COMMAND(7, CmNo)
END_RESPONSE_TABLE;

class PanelBaseTest : public ::testing::Test {
protected:
    // Clears the scripted user's answers and records and the host call log, so each test counts
    // only its own runs and boxes.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::Reset();
    }
    owl::TModule module_{"PanelTest.dll", false};
};

TEST_F(PanelBaseTest, ButtonsEndTheRunWithTheirResults) {
    struct Case {
        int button;
        int result;
    } cases[] = {{101, 1}, {6, 6}, {7, 7}, {2, 2}, {IDOK, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        owl::ScriptedUser().AnswerDialog("DELPARTDLG", {owl::Press(c.button)});
        TPartDlg dlg(module_, "1番1");
        EXPECT_EQ(dlg.Execute(), c.result);
    }
    auto runs = hostenv::CallsNamed("TDialogX::Execute");
    ASSERT_EQ(runs.size(), 5u);
    // The record keeps the template name as TPartDlg passed it, not the resource's upper-case
    // name.
    EXPECT_EQ(runs[0].args, std::vector<std::string>{"DelPartDlg"});
}

TEST_F(PanelBaseTest, TheFillHookRunsInSetupAndOtherCommandsPassOn) {
    // A script keyed by the lower-case name still answers the upper-case resource. 150 only shows
    // the title, and 2 then ends the run.
    owl::ScriptedUser().AnswerDialog("delpartdlg", {owl::Press(150), owl::Press(2)});
    TPartDlg dlg(module_, "見本町１番");
    EXPECT_EQ(dlg.Execute(), 2);
    EXPECT_EQ(dlg.shown, "見本町１番");
}

// With nothing scripted, the run ends as if the default button, IDOK, were pressed.
TEST_F(PanelBaseTest, UnscriptedRunTakesTheDefaultButton) {
    TPartDlg dlg(module_, "");
    EXPECT_EQ(dlg.Execute(), IDOK);
}

TEST_F(PanelBaseTest, MessageBoxIsAnsweredByTheScriptAndRecorded) {
    owl::ScriptedUser().AnswerMessageBox(IDNO, "削除の確認");
    // Flags 36 are MB_YESNO with MB_ICONQUESTION, and the scripted IDNO is returned as given.
    EXPECT_EQ(DLGX_MESSAGEBOX(nullptr, "1番1を削除しますか？", "削除の確認", 36), IDNO);
    // Unscripted: the default button of the flags.
    EXPECT_EQ(DLGX_MESSAGEBOX(nullptr, "このパートは削除できません。", "エラー", 16), IDOK);

    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "1番1を削除しますか？");
    EXPECT_EQ(boxes[0].flags, 36u);
    EXPECT_TRUE(boxes[0].scripted);
    EXPECT_FALSE(boxes[1].scripted);
    auto calls = hostenv::CallsNamed("DLGX_MESSAGEBOX");
    ASSERT_EQ(calls.size(), 2u);
    // A null owner is recorded as "0", and the flags as their decimal text.
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"0", "このパートは削除できません。", "エラー", "16"}));
}

}  // namespace
