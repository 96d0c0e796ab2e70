// Dialogs from templates run modally by the scripted user: controls set by
// the script and read back after OK, the default button when unscripted,
// kill-focus before the click, ending inside SetupWindow, transfer buffers,
// and exceptions stopped at the dispatch boundary.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "owl/control.h"
#include "owl/dialog.h"
#include "owl/scripted_user.h"

namespace {

using namespace owl;

// The test module's resources, registered as a deliverable would.
const TResources kResources("OwlTest", [](TResources& r) {
    // OUTDLGT_FIRST lists its controls as kind, id, text, x, y, width, height and optional extras:
    // the edit's 10 and the list's LBS_EXTENDEDSEL. Ids 101 to 104 are the ones TOutDlg binds. The
    // static has id -1 and no code can reach it by id.
    r.Dialog({"OUTDLGT_FIRST",
              "出力設定",
              320,
              220,
              {
                  {TCtlKind::Static, -1, "名前", 10, 12, 60, 16},
                  {TCtlKind::Edit, 101, "", 80, 10, 150, 22, 0, 10},
                  {TCtlKind::ComboBox, 102, "", 80, 40, 150, 100},
                  {TCtlKind::ListBox, 103, "", 80, 70, 150, 60, LBS_EXTENDEDSEL},
                  {TCtlKind::CheckBox, 104, "縦書き", 80, 140, 120, 18},
                  {TCtlKind::DefButton, IDOK, "OK", 120, 180, 80, 26},
                  {TCtlKind::Button, IDCANCEL, "キャンセル", 210, 180, 90, 26},
              }});
    // EarlyEnd holds a single OK button. It is shared by TEarlyDlg and TThrowingDlg.
    r.Dialog({"EarlyEnd", "early", 100, 60, {{TCtlKind::Button, IDOK, "OK", 10, 10, 60, 24}}});
});

// A dialog whose OK reads its controls, as the system's dialogs do.
class TOutDlg : public TDialog {
public:
    // The template is named in a different case from its registration, and it is still found. The
    // control objects are bound by id and attach to the template's windows when the dialog is
    // created.
    explicit TOutDlg(TModule& m) : TDialog(nullptr, "OutDlgT_First", &m) {
        name = new TEdit(this, 101, 11);
        kind = new TComboBox(this, 102);
        parts = new TListBox(this, 103);
        vertical = new TCheckBox(this, 104);
    }
    // These copies are filled in CmOk because the dialog's handle, and with it its controls, is
    // gone once Execute returns.
    std::string name_read, kind_read;
    std::vector<int> parts_read;
    bool vertical_read = false;
    std::vector<std::string> events;
    TEdit* name;
    TComboBox* kind;
    TListBox* parts;
    TCheckBox* vertical;

protected:
    // The base SetupWindow runs first so the controls have handles before the lists are filled.
    // The combo is not sorted, so index 2 is the third string added and carries data 77.
    void SetupWindow() override {
        TDialog::SetupWindow();
        for (const char* k : {"土地", "建物", "区分"}) kind->AddString(k);
        for (const char* p : {"1番", "2番", "3番", "4番"}) parts->AddString(p);
        kind->SetItemData(2, 77);
    }
    // All controls are read before TDialog::CmOk ends the dialog.
    void CmOk() {
        events.push_back("ok");
        name_read = name->GetText();
        const int sel = kind->GetSelIndex();
        // With no selection, sel is negative and kind_read stays empty. Select(102, 2) gives
        // "区分/77".
        kind_read = sel >= 0 ? kind->GetItemText(sel) + "/" + std::to_string(kind->GetItemData(sel)) : "";
        parts_read = parts->GetSelIndexes();
        vertical_read = vertical->IsChecked();
        TDialog::CmOk();
    }
    // This records the edit's text at the moment it loses focus, which shows the order of
    // kill-focus and OK.
    void NameKillFocus() { events.push_back("killfocus:" + name->GetText()); }

    DECLARE_RESPONSE_TABLE(TOutDlg);
};

DEFINE_RESPONSE_TABLE1(TOutDlg, TDialog)
EV_COMMAND(IDOK, CmOk)
EV_EN_KILLFOCUS(101, NameKillFocus)
END_RESPONSE_TABLE

class DialogTest : public ::testing::Test {
protected:
    // Resetting the scripted user keeps expectations and records from leaking between tests.
    void SetUp() override {
        ScriptedUser().Reset();
        ScriptedUser().SetEcho(false);
    }
    // The module name matches the "OwlTest" registration, with an extension added.
    TModule module{"OwlTest.dll", false};
};

TEST_F(DialogTest, ScriptedUserFillsTheDialogAndControlsReadBackAfterOk) {
    // The steps run in order inside the modal loop and end with Press(IDOK), which runs CmOk.
    ScriptedUser().AnswerDialog("OUTDLGT_FIRST", {SetText(101, "測量太郎さんの土地"), Select(102, 2),
                                                  SelectItems(103, {1, 3}), Check(104), Press(IDOK)});
    TOutDlg dlg(module);
    EXPECT_EQ(dlg.Execute(), IDOK);
    // The edit's limit (10 bytes) cuts the typed text without splitting a character.
    EXPECT_EQ(dlg.name_read, "測量太郎さ");
    EXPECT_EQ(dlg.kind_read, "区分/77");
    EXPECT_EQ(dlg.parts_read, (std::vector<int>{1, 3}));
    EXPECT_TRUE(dlg.vertical_read);
    // Focus left the edit before the click reached OK, as on Windows.
    ASSERT_EQ(dlg.events.size(), 2u);
    EXPECT_EQ(dlg.events[0], "killfocus:測量太郎さ");
    EXPECT_EQ(dlg.events[1], "ok");
    // The handle is null once Execute has returned.
    EXPECT_FALSE(dlg.GetHandle());
    // Nothing unscripted happened, and the single dialog answer was used.
    EXPECT_TRUE(ScriptedUser().Unexpected().empty());
    EXPECT_TRUE(ScriptedUser().Pending().empty());
}

TEST_F(DialogTest, ModelessDialogsAreWorkedInWhileTheProgramWaits) {
    TOutDlg shown(module), hidden(module);
    shown.Attr.Style |= WS_VISIBLE;
    // Create without Execute makes modeless dialogs. Only `shown` has WS_VISIBLE.
    ASSERT_TRUE(shown.Create());
    ASSERT_TRUE(hidden.Create());
    ActInModelessDialogs();  // nothing scripted: left alone, nothing noted
    EXPECT_EQ(shown.name->GetText(), "");
    EXPECT_TRUE(ScriptedUser().Unexpected().empty());
    // Focus(102) moves the focus off the edit, which fires its kill-focus with the new text.
    ScriptedUser().AnswerDialog("OUTDLGT_FIRST", {SetText(101, "見本"), Focus(102)});
    ActInModelessDialogs();
    EXPECT_EQ(shown.name->GetText(), "見本");
    EXPECT_EQ(hidden.name->GetText(), "");  // a hidden dialog is not worked in
    EXPECT_EQ(shown.events, (std::vector<std::string>{"killfocus:見本"}));
    EXPECT_TRUE(shown.GetHandle());  // still open
    // The answer is consumed by the visible dialog, so nothing stays pending.
    EXPECT_TRUE(ScriptedUser().Pending().empty());
    EXPECT_TRUE(ScriptedUser().Unexpected().empty());
}

TEST_F(DialogTest, AScriptedPngStepWritesTheDialogsPictureAtThatMoment) {
    const std::filesystem::path png = std::filesystem::path(::testing::TempDir()) / "owl_dialog_step.png";
    // The old file is removed first so that a file left from an earlier run cannot pass the check.
    std::filesystem::remove(png);
    // In the text form, fields are separated by "|". The png step saves a picture at that point,
    // after the set and before press 1, which is IDOK.
    ASSERT_TRUE(ScriptedUser().LoadScriptText("dialog | OUTDLGT_FIRST | set 101=abc | png " + png.string() +
                                              " | press 1\n"));
    TOutDlg dlg(module);
    EXPECT_EQ(dlg.Execute(), IDOK);
    std::ifstream in(png, std::ios::binary);
    std::string head(8, '\0');
    ASSERT_TRUE(in.read(head.data(), 8));
    // The first 8 bytes must be the standard PNG signature.
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(ScriptedUser().Unexpected().empty());
    std::string error;
    // A png step without a path is refused when the script is loaded.
    EXPECT_FALSE(ScriptedUser().LoadScriptText("dialog | OUTDLGT_FIRST | png \n", &error));
}

TEST_F(DialogTest, TemplateGivesTextsPositionsAndCaption) {
    // The lowercase template name still matches. The Do step runs its checks inside the live
    // dialog.
    ScriptedUser().AnswerDialog("outdlgt_first", {Do([](TDialog& d) {
                                    char buf[64];
                                    // The counts are in bytes: a 4-character double-byte caption
                                    // gives 8, and the 5-character Cancel text gives 10.
                                    EXPECT_EQ(::GetWindowText(d.GetHandle(), buf, sizeof buf), 8);
                                    EXPECT_STREQ(buf, "出力設定");
                                    EXPECT_EQ(::GetDlgItemText(d.GetHandle(), IDCANCEL, buf, sizeof buf), 10);
                                    RECT r;
                                    ::GetClientRect(d.GetDlgItem(104), &r);
                                    // The check box's client width is its template width, 120.
                                    EXPECT_EQ(r.right, 120);
                                    EXPECT_TRUE(::IsWindowVisible(d.GetDlgItem(101)));
                                    EXPECT_EQ(::GetFocus(), d.GetDlgItem(101));  // first tab stop
                                    ::SendMessage(d.GetHandle(), WM_NEXTDLGCTL, 0, 0);
                                    EXPECT_EQ(::GetFocus(), d.GetDlgItem(102));
                                    ::SendMessage(d.GetHandle(), WM_NEXTDLGCTL, 1, 0);
                                    EXPECT_EQ(::GetFocus(), d.GetDlgItem(101));
                                }),
                                Press(IDCANCEL)});
    TOutDlg dlg(module);
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    // Focus left the edit twice (tab, then Cancel); no OK.
    EXPECT_EQ(dlg.events, (std::vector<std::string>{"killfocus:", "killfocus:"}));
}

TEST_F(DialogTest, RunningADialogTwiceKeepsOneSetOfControls) {
    TOutDlg dlg(module);
    // The third argument lets the answer serve two runs.
    ScriptedUser().AnswerDialog("OUTDLGT_FIRST", {Press(IDCANCEL)}, 2);
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    const int children = dlg.NumChildren();
    // Seven children match the template's seven controls. The second run must reuse them rather
    // than add a new set.
    EXPECT_EQ(children, 7);
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    EXPECT_EQ(dlg.NumChildren(), children);
}

TEST_F(DialogTest, WithoutAScriptTheDefaultButtonIsPressedAndNothingBlocks) {
    TOutDlg dlg(module);
    // Unscripted, the template's DefButton (IDOK) is pressed so the run cannot block. The press is
    // noted as unexpected.
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(dlg.name_read, "");
    ASSERT_EQ(ScriptedUser().Unexpected().size(), 1u);
    EXPECT_NE(ScriptedUser().Unexpected()[0].find("OUTDLGT_FIRST -> button 1"), std::string::npos);
}

TEST_F(DialogTest, ScriptErrorsAreReportedNotIgnored) {
    // Control 999 does not exist, and the combo has only 3 items, not 10. Each failing step is
    // noted, and the Press still runs.
    ScriptedUser().AnswerDialog("OUTDLGT_FIRST", {SetText(999, "x"), Select(102, 9), Press(IDCANCEL)});
    TOutDlg dlg(module);
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    ASSERT_EQ(ScriptedUser().Unexpected().size(), 2u);
    EXPECT_NE(ScriptedUser().Unexpected()[0].find("control 999 does not exist"), std::string::npos);
    EXPECT_NE(ScriptedUser().Unexpected()[1].find("control 102"), std::string::npos);
}

class TEarlyDlg : public TDialog {
public:
    explicit TEarlyDlg(TModule& m) : TDialog(nullptr, "EarlyEnd", &m) {}
    bool after_setup = false;

protected:
    void SetupWindow() override {
        TDialog::SetupWindow();
        // CloseWindow inside SetupWindow does not cut SetupWindow short, but Execute then returns
        // IDABORT without running the modal loop.
        CloseWindow(IDABORT);  // the whole job ran here and ends the dialog
        after_setup = true;
    }
};

TEST_F(DialogTest, EndingInsideSetupWindowReturnsAtOnce) {
    ScriptedUser().AnswerDialog("EarlyEnd", {Press(IDOK)});
    TEarlyDlg dlg(module);
    EXPECT_EQ(dlg.Execute(), IDABORT);
    EXPECT_TRUE(dlg.after_setup);
    EXPECT_EQ(ScriptedUser().Pending().size(), 1u);  // the script never ran
}

TEST_F(DialogTest, MissingTemplateFailsWithMinusOne) {
    TDialog dlg(nullptr, "NoSuchDialog", &module);
    // Execute returns -1 when the template cannot be found.
    EXPECT_EQ(dlg.Execute(), -1);
    // The handler-error list is emptied so its contents do not carry into other tests.
    ClearHandlerErrors();
}

class TThrowingDlg : public TDialog {
public:
    explicit TThrowingDlg(TModule& m) : TDialog(nullptr, "EarlyEnd", &m) {}
    void CmOk() { throw TXOwl("保存できません"); }
    DECLARE_RESPONSE_TABLE(TThrowingDlg);
};
DEFINE_RESPONSE_TABLE1(TThrowingDlg, TDialog)
EV_COMMAND(IDOK, CmOk)
END_RESPONSE_TABLE

TEST_F(DialogTest, ExceptionInAHandlerStopsAtTheDispatchBoundary) {
    // Clearing first makes the count of 1 below belong to this test alone.
    ClearHandlerErrors();
    ScriptedUser().AnswerDialog("EarlyEnd", {Press(IDOK)});
    TThrowingDlg dlg(module);
    int result = 0;
    // The exception stops at the dispatch of IDOK and does not leave Execute. It is recorded in
    // HandlerErrors and shown as a stop-icon message box with its text.
    EXPECT_NO_THROW(result = dlg.Execute());
    EXPECT_EQ(result, IDCANCEL);  // the dialog stayed open and the run ended it
    ASSERT_EQ(HandlerErrors().size(), 1u);
    EXPECT_EQ(HandlerErrors()[0], "保存できません");
    ASSERT_EQ(ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(ScriptedUser().MessageBoxes()[0].text, "保存できません");
    EXPECT_EQ(ScriptedUser().MessageBoxes()[0].flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    ClearHandlerErrors();
}

TEST_F(DialogTest, TransferBufferCarriesEditAndCheckStates) {
    // The buffer fields follow the order in which the controls are constructed: the edit's 11
    // bytes (its limit), then the check box state as a 16-bit value.
    struct Buffer {
        char name[11];
        uint16_t vertical;
    } buf{};
    std::strcpy(buf.name, "初期値");
    buf.vertical = BST_CHECKED;
    class TTransferDlg : public TDialog {
    public:
        explicit TTransferDlg(TModule& m) : TDialog(nullptr, "OUTDLGT_FIRST", &m) {
            new TEdit(this, 101, 11);
            new TCheckBox(this, 104);
        }
    } dlg(module);
    // The transfer buffer is set before Execute. Its values are copied into the controls when the
    // dialog opens and back out on OK.
    dlg.SetTransferBuffer(&buf, sizeof buf);
    ScriptedUser().AnswerDialog("OUTDLGT_FIRST", {Do([](TDialog& d) {
                                    char t[32];
                                    ::GetDlgItemText(d.GetHandle(), 101, t, sizeof t);
                                    EXPECT_STREQ(t, "初期値");
                                    EXPECT_EQ(::IsDlgButtonChecked(d.GetHandle(), 104), BST_CHECKED);
                                }),
                                SetText(101, "変更"), Check(104, false), Press(IDOK)});
    EXPECT_EQ(dlg.Execute(), IDOK);
    // OK copied the edited text and the cleared check back into buf.
    EXPECT_STREQ(buf.name, "変更");
    EXPECT_EQ(buf.vertical, BST_UNCHECKED);
}

}  // namespace
