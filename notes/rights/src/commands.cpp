// The rights note's menu commands: the response table routes the 22 ids to
// one dispatcher, which runs the host's, the binder tools' and the register
// library's dialogs and gives the focus back to the current sheet.
#include <cstdio>
#include <vector>

#include "binderdata.h"
#include "bindernumbers.h"
#include "computeprefs.h"
#include "formtemplates.h"
#include "helpctx.h"
#include "hostenv/hostenv.h"
#include "jobinfo.h"
#include "listprint.h"
#include "notefw/bridge.h"
#include "notefw/helpscope.h"
#include "notefw/launch.h"
#include "panelbase.h"
#include "partmenus.h"
#include "rightsnote/kenrinote.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

// Id of the auto-save toggle, one of the 22 ids the response table routes here; the dispatcher
// hands it the note menu, NoteMenu.
constexpr int kAutoSave = 1004;

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(KenriNote, TNote)
EV_COMMAND_AND_ID(1001, CmCommand)
EV_COMMAND_AND_ID(1002, CmCommand)
EV_COMMAND_AND_ID(1003, CmCommand)
EV_COMMAND_AND_ID(1004, CmCommand)
EV_COMMAND_AND_ID(1010, CmCommand)
EV_COMMAND_AND_ID(1011, CmCommand)
EV_COMMAND_AND_ID(1012, CmCommand)
EV_COMMAND_AND_ID(1013, CmCommand)
EV_COMMAND_AND_ID(1020, CmCommand)
EV_COMMAND_AND_ID(1024, CmCommand)
EV_COMMAND_AND_ID(1030, CmCommand)
EV_COMMAND_AND_ID(1040, CmCommand)
EV_COMMAND_AND_ID(1041, CmCommand)
EV_COMMAND_AND_ID(1050, CmCommand)
EV_COMMAND_AND_ID(1051, CmCommand)
EV_COMMAND_AND_ID(1052, CmCommand)
EV_COMMAND_AND_ID(1053, CmCommand)
EV_COMMAND_AND_ID(1054, CmCommand)
EV_COMMAND_AND_ID(1100, CmCommand)
EV_COMMAND_AND_ID(1101, CmCommand)
EV_COMMAND_AND_ID(1102, CmCommand)
EV_COMMAND_AND_ID(1103, CmCommand)
END_RESPONSE_TABLE;
// clang-format on

void KenriNote::CmCommand(WPARAM id) {
    // Fetched once before the switch, because the register commands 1030, 1050 and 1052 all need
    // the open binder.
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    switch (id) {
        case 1001:
            ExtSystemLocationDialog(this);
            break;
        case 1002:
            ExtSystemCapacityDialog(this);
            break;
        case 1003:
            XS_KarvoData().SaveBinder(4);
            break;
        case kAutoSave:
            ToggleAutoSave(NoteMenu);
            break;
        case 1010:
            // The attribute pane is refreshed only when the dialog returns true and the pane
            // exists.
            if (SETKENRIATTRDLG(this) && AttrPane) AttrPane->Refresh();
            break;
        case 1011: {
            // The help context holds until the end of this case block. The sort gets the cursor's
            // part, which is 0 when the cursor is not on a part or registry-book cell.
            THelpScope help(51240);
            XCW_TOOL::SortPart(this, GetCurrentPartNo());
            if (Sheet && Sheet->IsWindow()) Sheet->Invalidate(true);
            break;
        }
        case 1012:
            // Posting a VK_DELETE key press lets the sheet's own key handling delete the cursor
            // item. The message is queued, so it is handled after this dispatcher has returned and
            // given the focus back.
            if (Sheet && Sheet->IsWindow()) ::PostMessage(Sheet->GetHandle(), WM_KEYDOWN, VK_DELETE, 0);
            break;
        case 1013:
            // Edits whichever list the file source currently shows. The sheet is repainted
            // afterwards so it shows the edited list.
            Files->EditList(this);
            if (Sheet) Sheet->Invalidate(true);
            break;
        case 1020:
            SETCALPRIJKN(this);
            break;
        case 1024: {
            // The list's name is read whole: a cut name would edit another file.
            const std::string path = rightsnote::StandardProgramListPath();
            THelpScope help(80097);
            CHGNOWFILE(path.c_str(), this);
            break;
        }
        case 1030:
            // The register run gets the cursor's part, or 0 when the cursor is not on a part.
            XBNDNREXECREGS(0, GetCurrentPartNo(), bd, this);
            break;
        case 1040:
            PrintPartInput();
            break;
        case 1041:
            PrintCurrentSheet();
            break;
        case 1050:
            // The registry tab is refreshed only when the dialog reports that the registry book
            // changed.
            if (XBNDNRLISTDLG(bd, this)) RefreshRegister();
            break;
        case 1051:
            StoreInRegister();
            break;
        case 1052:
            if (XBNDNRCOPYFROMANOTHER(bd, this)) RefreshRegister();
            break;
        case 1053:
            XBNDNRBACKUP(this);
            break;
        case 1054:
            XBNDNRRESTORE(this);
            break;
        case 1100:
            WINSHELP(GetHandle(), 51228);
            break;
        case 1101:
            WINSHELP(GetHandle(), 58368);
            break;
        case 1102:
            WINSHELP(GetHandle(), 58370);
            break;
        case 1103:
            XS_KARVOVERSIONDLG(GetHandle(), 0);
            break;
        default:
            break;
    }
    // Runs after every id, including ones no case handles. IsWindow guards against a sheet object
    // whose window is not yet created or is already gone.
    if (Sheet && Sheet->IsWindow()) Sheet->SetFocus();
}

namespace {

// The host's first n selected parts.
std::vector<DWORD> HostSelection(int n) {
    // Reads selection slots 0 to n-1 of the host; for n = 3 it returns parts 0, 1 and 2.
    XS_KarvoData host;
    std::vector<DWORD> parts;
    for (int i = 0; i < n; ++i) parts.push_back(host.GetSelPart(i));
    return parts;
}

}  // namespace

void KenriNote::PrintPartInput() {
    // A count of 0 means nothing was marked and the user has already been prompted, so the command
    // ends quietly.
    const int n = MarkToHostSelection();
    if (n <= 0) return;
    THelpScope help(51268);
    char text[160];
    // snprintf cuts the text to the 160-byte buffer; for n = 3 it starts with "3個の".
    std::snprintf(text, sizeof text, "%d個のパートが選択されています。\nプリンタに出力しますか？", n);
    if (DLGX_MESSAGEBOX(GetHandle(), text, "ﾊﾟｰﾄ入力ﾃﾞｰﾀの印刷", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    std::vector<DWORD> parts = HostSelection(n);
    // The library takes the count as a short, so n is narrowed.
    EXTPRINTPART(static_cast<short>(n), parts.data(), XS_KarvoData().GetBCooNs(), this);
}

void KenriNote::StoreInRegister() {
    const int n = MarkToHostSelection();
    if (n <= 0) return;
    char text[160];
    std::snprintf(text, sizeof text, "%u個のパートが選択されています。\n登録しますか？",
                  static_cast<unsigned>(n));
    if (DLGX_MESSAGEBOX(GetHandle(), text, "選択パートの登記簿ﾃﾞｰﾀﾍﾞｰｽへの保管",
                        MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    XS_KarvoData host;
    std::vector<DWORD> parts = HostSelection(n);
    // The library returns how many parts it actually stored, which can be fewer than n.
    const UINT stored = XBNDNRSETPART(static_cast<UINT>(n), parts.data(), host.GetBCooNs());
    std::snprintf(text, sizeof text, "%u個中%u個のパートを登録しました。", static_cast<unsigned>(n),
                  static_cast<unsigned>(stored));
    // The report says how many of n were stored; for 5 marked and 3 stored, it reads "5個中3個".
    host.SetMsg(text, 1);
}

void KenriNote::RefreshRegister() {
    XS_KarvoData host;
    host.AutoSaveBinder();
    // SortCnt is the number of registry-book groups. The last group's row is count - 1, for
    // example 3 when there are 4 groups, and row 0 when there are none.
    const int count = TUGrpM(host.GetBCooNs()).SortCnt();
    SelectTab(RIGHTSTAB_REGISTRY, RIGHTS_REGISTRY_BLOCK, count > 0 ? count - 1 : 0, 0);
    // 0xFFFFFFFF asks Windows for the simple default beep.
    MessageBeep(0xFFFFFFFF);
}
