// The part-delete dialog and its run: the dialog template, the buttons'
// results, the help context and the focus given back.
#include "notefw/delpartdlg.h"

#include "helpctx.h"
#include "notefw/sheets.h"
#include "owl/module.h"
#include "win/user.h"

namespace {

// Dialog units to pixels (the template's font gives about 3/2 across, 13/8 down).
int Dx(int du) { return du * 3 / 2; }
// Integer division truncates: Dx(228) is 342 and Dy(100) is 1300/8 = 162.
int Dy(int du) { return du * 13 / 8; }

// Button ids 6, 7 and 101 are the ones the response table routes. Static 200 is the field SetItems
// fills with the title.
const owl::TResources kResources("NoteFw", [](owl::TResources& r) {
    owl::TDialogTemplate t;
    t.name = "DELPARTDLG";
    t.caption = "パートの消去";
    t.w = Dx(228);
    t.h = Dy(100);
    t.controls = {
        {owl::TCtlKind::Static, -1, "", Dx(7), Dy(7), Dx(214), Dy(50), SS_BLACKFRAME},
        {owl::TCtlKind::Static, -1, "消去するパート", Dx(14), Dy(14), Dx(120), Dy(10)},
        {owl::TCtlKind::Static, 200, "", Dx(14), Dy(30), Dx(200), Dy(20)},
        {owl::TCtlKind::DefButton, 6, "&YES", Dx(7), Dy(70), Dx(48), Dy(16), WS_TABSTOP},
        {owl::TCtlKind::Button, 101, "すべて消去", Dx(62), Dy(70), Dx(48), Dy(16), WS_TABSTOP},
        {owl::TCtlKind::Button, 7, "&NO", Dx(117), Dy(70), Dx(48), Dy(16), WS_TABSTOP},
        {owl::TCtlKind::Button, 2, "&CANCEL", Dx(172), Dy(70), Dx(48), Dy(16), WS_TABSTOP},
    };
    r.Dialog(t);
});

// Pops the help context however the run ends.
struct HelpScope {
    explicit HelpScope(int context) { WINSHELPPUSH(context); }
    ~HelpScope() { WINSHELPPOP(); }
};

}  // namespace

owl::TModule& NoteFrameworkModule() {
    // A function-local static builds one module on the first call, and every TDelPartDlg shares
    // it.
    static owl::TModule module("NoteFw", false);
    return module;
}

DEFINE_RESPONSE_TABLE1(TDelPartDlg, TDialogX)
EV_COMMAND(101, CmAll)
EV_COMMAND(6, CmYes)
EV_COMMAND(7, CmNo)
END_RESPONSE_TABLE;

TDelPartDlg::TDelPartDlg(owl::TWindow* parent, const char* title)
    : TDialogX(parent, "DelPartDlg", &NoteFrameworkModule()), Title(title) {}

void TDelPartDlg::SetItems(int phase) {
    // Only phase 1 writes the title; a null title shows as empty text.
    if (phase == 1) ::SetDlgItemText(GetHandle(), 200, Title ? Title : "");
}

// The all-parts button has id 101 but closes with 1, so Execute returns 1 for all, 6 for yes and 7
// for no.
void TDelPartDlg::CmAll() { CloseWindow(1); }
void TDelPartDlg::CmYes() { CloseWindow(6); }
void TDelPartDlg::CmNo() { CloseWindow(7); }

int ExecDelPartDlg(owl::TWindow* parent, const char* title) {
    // The help context is popped on every exit from this function, including an exception from
    // Execute.
    HelpScope help(51402);
    // The focus is saved before the dialog takes it and is given back only if that window still
    // exists afterwards.
    const HWND focus = ::GetFocus();
    int result;
    {
        // The inner scope destroys the dialog before focus is restored.
        TDelPartDlg dialog(parent, title);
        result = dialog.Execute();
    }
    if (focus && ::IsWindow(focus)) ::SetFocus(focus);
    return result;
}
