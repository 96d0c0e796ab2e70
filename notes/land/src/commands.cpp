// The land command dispatcher: the land response table, which sends the menu
// and tool commands to TochiNote::CmCommand, the two check-mark enablers, and
// the commands of the menus themselves. Atoms and help contexts a command
// holds are scope objects, so they go away on every path, also when an
// outside call throws; the error itself goes on to the window layer.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DSelect.h"
#include "binderdata.h"
#include "buildingdb/estatefile.h"
#include "computeprefs.h"
#include "condset.h"
#include "estatedlg.h"
#include "formtemplates.h"
#include "helpctx.h"
#include "hostenv/hostenv.h"
#include "jobinfo.h"
#include "landnote/legalout.h"
#include "landnote/searches.h"
#include "landnote/tochinote.h"
#include "listprint.h"
#include "menuedit.h"
#include "notefw/atoms.h"
#include "notefw/bridge.h"
#include "notefw/estatenumbers.h"
#include "notefw/helpscope.h"
#include "notefw/launch.h"
#include "notefw/online.h"
#include "notefw/settings.h"
#include "panelbase.h"
#include "partmenus.h"
#include "partrunner.h"
#include "triangulate.h"
#include "win/sjis.h"
#include "win/winapi.h"

// Runs of consecutive command ids of the land response table.
#define LAND_CMD(id) EV_COMMAND_AND_ID(id, CmCommand)
// Each macro doubles the one before, so a run covers consecutive ids: LAND_CMD8(1219) gives 1219
// to 1226, and LAND_CMD2(1227) then adds 1227 and 1228.
#define LAND_CMD2(id) LAND_CMD(id) LAND_CMD((id) + 1)
#define LAND_CMD4(id) LAND_CMD2(id) LAND_CMD2((id) + 2)
#define LAND_CMD8(id) LAND_CMD4(id) LAND_CMD4((id) + 4)
#define LAND_CMD16(id) LAND_CMD8(id) LAND_CMD8((id) + 8)

// clang-format off
DEFINE_RESPONSE_TABLE1(TochiNote, TNote)
LAND_CMD4(1001) LAND_CMD(1005)                                  // 1001-1005
LAND_CMD2(1010) LAND_CMD(1012)                                  // 1010-1012
EV_COMMAND(1013, CmSearchPart) EV_COMMAND(1014, CmSearchNextPart)
EV_COMMAND(1105, CmSearchParcel) EV_COMMAND(1106, CmSearchDocument)
LAND_CMD2(1016)                                                 // 1016, 1017
LAND_CMD2(1022) LAND_CMD(1024)                                  // 1022-1024
LAND_CMD(1030) LAND_CMD2(1032)                                  // 1030, 1032, 1033
LAND_CMD4(1040) LAND_CMD(1044)                                  // 1040-1044
LAND_CMD8(1050) LAND_CMD4(1058) LAND_CMD2(1062) LAND_CMD(1064)  // 1050-1064
LAND_CMD(1070) LAND_CMD(1080) LAND_CMD2(1090)                   // 1070, 1080, 1090, 1091
LAND_CMD4(1100)                                                 // 1100-1103
LAND_CMD2(1110)                                                 // 1110, 1111
LAND_CMD4(1120) LAND_CMD(1124)                                  // 1120-1124
LAND_CMD16(1200) LAND_CMD2(1216)                                // 1200-1217
LAND_CMD8(1219) LAND_CMD2(1227)                                 // 1219-1228
LAND_CMD4(1250)                                                 // 1250-1253
LAND_CMD16(1300) LAND_CMD4(1316) LAND_CMD(1320)                 // 1300-1320
LAND_CMD(1330) LAND_CMD(1332)
EV_COMMAND_ENABLE(1064, CeAskCalcSettings)
EV_COMMAND_ENABLE(1024, CeNewBinderAttr)
END_RESPONSE_TABLE;
// clang-format on

namespace {

// Atom names the commands below hold through TAtomScope while they run; every scope removes its
// atom when the command's block ends.
const char* const kSleep = "HANKAKU_SLEEP";
const char* const kRegsManager = "RTMANFROMKARVO";

// The command-1024 handler and its check-mark enabler both read this file, so the mark always
// shows what the file holds.
std::string MenuBndIni() { return HostFolder(XS_PATH_MENUBND) + "\\menubnd.ini"; }

// "%s" of a message text replaced by the folder, however long it is.
std::string WithFolder(const char* text, const char* folder) {
    // Only the first "%s" is replaced, and a text without one comes back unchanged. A '%' in the
    // folder is copied as it is, never read as a format.
    std::string s = text;
    const size_t at = s.find("%s");
    if (at != std::string::npos) s.replace(at, 2, folder);
    return s;
}

// The "Calc" / "SetCh" item of the binder's condition set, as an integer.
int AskCalcSettings(TBCooNs* bd) {
    // No binder, a missing item, or text that is not a number all give 0, which atoi returns for a
    // non-numeric text.
    if (!bd) return 0;
    char text[80] = {};
    TSaveJyouken(bd->jyouken, bd->GetJyoukenNo()).LoadAdd("Calc", "SetCh", text, sizeof text);
    return std::atoi(text);
}

// The host's selected parts, in the host's order; empty when nothing is selected.
std::vector<DWORD> HostSelection() {
    XS_KarvoData host;
    std::vector<DWORD> parts;
    const int n = host.GetSelPartCnt();
    for (int i = 0; i < n; ++i) parts.push_back(host.GetSelPart(i));
    return parts;
}

// Sets the binder's flag and also the condition set's own flag; when the binder has no condition
// set, only the binder's flag is set.
void MarkConditionsSet(TBCooNs* bd) {
    if (!bd) return;
    bd->SetJyoukenSet(TRUE);
    if (bd->jyouken) bd->jyouken->set = true;
}

}  // namespace

// The binder is fetched from the host on each update, so a closed binder gives an unchecked mark.
void TochiNote::CeAskCalcSettings(owl::TCommandEnabler& ce) {
    ce.SetCheck(AskCalcSettings(XS_KarvoData().GetBCooNs()) != 0 ? owl::TCommandEnabler::Checked
                                                                 : owl::TCommandEnabler::Unchecked);
}

// A missing key reads as 0, so the mark starts unchecked.
void TochiNote::CeNewBinderAttr(owl::TCommandEnabler& ce) {
    const bool on = GetPrivateProfileInt("LANDNOTE", "IsNewOpenAttr", 0, MenuBndIni().c_str()) != 0;
    ce.SetCheck(on ? owl::TCommandEnabler::Checked : owl::TCommandEnabler::Unchecked);
}

int TochiNote::Box(const char* text, const char* caption, unsigned flags) {
    // The flags are Win32 MessageBox styles; for example, 0x121 is OK/Cancel with a question icon
    // and Cancel as the default button.
    return DLGX_MESSAGEBOX(GetHandle(), text, caption, flags);
}

void TochiNote::CmCommand(WPARAM id) {
    // Focus goes back to the shown sheet after every command, also after a dialog, but only while
    // the sheet window still exists.
    RunCommand(static_cast<unsigned>(id));
    if (Sheet && Sheet->IsWindow()) Sheet->SetFocus();
}

void TochiNote::RunCommand(unsigned id) {
    XS_KarvoData host;
    // Taken once for the whole command. It may be null: the cases that reach into it check it
    // first, and the others pass it on as it is.
    TBCooNs* bd = host.GetBCooNs();
    switch (id) {
        // ---- system
        case 1001:
            ExtSystemLocationDialog(this);
            break;
        case 1002:
            ExtSystemCapacityDialog(this);
            break;
        case 1003:
            host.SaveBinder(4);
            break;
        case 1004:
            ToggleAutoSave(NoteMenu, this);
            break;
        case 1005: {
            // Result 1 repaints the note; result 2 makes the same host jump (16) that command 1022
            // makes after announcing a restart.
            const int r = ExtMaintenance(this, bd);
            if (r == 1)
                Invalidate(true);
            else if (r == 2)
                host.Goto(16);
            break;
        }
        // ---- edit
        case 1010:
            // The attribute pane is refreshed only when the dialog reports a change and the pane
            // exists.
            if (SETTOCHIATTRDLG(this) && AttrPane) AttrPane->Refresh();
            break;
        case 1024: {
            // The check mark reads the file, so it stays with a refused write.
            const std::string ini = MenuBndIni();
            // The opposite of the value read is written, so a missing key becomes "1";
            // SettingStored receives whether the write went through.
            const bool on = GetPrivateProfileInt("LANDNOTE", "IsNewOpenAttr", 0, ini.c_str()) != 0;
            SettingStored(
                this,
                WritePrivateProfileString("LANDNOTE", "IsNewOpenAttr", on ? "0" : "1", ini.c_str()) != FALSE,
                "LANDNOTE", "IsNewOpenAttr", ini.c_str());
            break;
        }
        case 1011:
        case 1023: {
            // 1011 uses help context 51240 and 1023 uses 81133; either stays in force until the
            // case ends.
            THelpScope help(id == 1011 ? 51240 : 81133);
            const DWORD part = GetCursorPartNo();
            if (id == 1011)
                XCW_TOOL::SortPart(this, part);
            else
                XCW_TOOL::SortChiban(this, part);
            if (Sheet && Sheet->IsWindow()) Sheet->Invalidate(true);
            break;
        }
        case 1123:
            EditRealEstateNumbers();
            break;
        case 1016:
            // MessageBeep(-1) is the plain speaker beep, sounded only when the copy went through.
            if (CopyClassesToStandardBinder(this, bd)) MessageBeep(static_cast<UINT>(-1));
            break;
        case 1017:
            if (CopyClassesFromStandardBinder(this, bd)) {
                // After a copy from the standard binder, the parts tab is shown at its all-parts
                // menu, so the copied classes can be seen.
                SelectTab(LANDTAB_PARTS, LANDMENU_ALLPARTS, 0, 0);
                MessageBeep(static_cast<UINT>(-1));
            }
            break;
        case 1012:
            // Deletion happens through the sheet's own Delete-key handling. Because the key is
            // posted, it is handled after this command returns and the sheet has taken the focus.
            if (Sheet && Sheet->IsWindow()) ::PostMessage(Sheet->GetHandle(), WM_KEYDOWN, VK_DELETE, 0);
            break;
        case 1022: {
            PM_FILES files(3, "NT");
            // The restart follows only when the edit dialog returns 1.
            if (PMF_CREATEEDITDLG(&files, this) == 1) {
                Box("プログラムメニューが変更されました。\n[OK]を押すとノートを再起動します。", "確認", 0x40);
                host.Goto(16);
            }
            break;
        }
        // ---- calculation
        case 1030:
            // The modes are not in id order: 1030 is mode 0, 1032 is mode 2 and 1033 is mode 1.
            CalcSelected(0);
            break;
        case 1032:
            CalcSelected(2);
            break;
        case 1033:
            CalcSelected(1);
            break;
        case 1250:
        case 1251:
            // 1250 adds the selected parts to the sketch; 1251 replaces its parts with them.
            SketchParts(id == 1251);
            break;
        // ---- automatic generation
        case 1040:
        case 1041:
            AutoTriangles(id == 1041);
            break;
        case 1042:
            AutoTrianglesWithEditing();
            break;
        case 1043:
            // 1043 passes kind 13 and 1044 passes kind 93; only kind 93 puts "３次元" before the
            // success message.
            RadialTraverse(13);
            break;
        case 1044:
            RadialTraverse(93);
            break;
        // ---- parts
        case 1110:
            XCW_TOOL::EditPrj(this);
            break;
        case 1111:
            // The sketch takes the project parts only when the project calculation succeeded.
            if (XCW_TOOL::CalcPrj(this, 0, 0)) SketchProjectParts();
            break;
        // ---- conditions
        case 1050:
            SETCALCOMJKN(this);
            break;
        case 1051:
            SETCALPGNJKN(this);
            break;
        case 1052:
            SETCALAREAJKN(this);
            break;
        case 1060:
            // The conditions count as set only when the dialog returns true; that needs both a
            // binder and a condition set.
            if (bd && bd->jyouken && bd->jyouken->chiseki.SetDlg(this)) MarkConditionsSet(bd);
            break;
        case 1053:
            SETCALSANJKN(this);
            break;
        case 1222:
            ExtSenkeiDiz(this);
            break;
        case 1227:
            KIJUNJYOUKEN(this);
            break;
        case 1228:
            SETCALKJNTNGJKN(this);
            break;
        case 1054:
            SETCALPRIJKN(this);
            break;
        case 1055:
            JISANDLG(this);
            break;
        case 1056:
            KAKUTIFUGODLG(this);
            break;
        case 1057:
            // Without a binder, the dialog gets a null condition set.
            INITJYOUKEN(bd ? bd->jyouken : nullptr, this);
            break;
        case 1058:
            // A TochiSaveDiz, rather than a plain TSaveJyouken, is used so its hooks also save the
            // point input mode beside condition set 0.
            if (bd) TochiSaveDiz(bd, this).SaveDlg(this);
            break;
        case 1059:
            if (bd) {
                TochiSaveDiz(bd, this).LoadDlg(this);
                MarkConditionsSet(bd);  // whatever the dialog did
            }
            break;
        case 1061: {
            int program = GetCursorProgramNo();
            // A cursor row with no program number falls back to the program of the cursor part.
            if (program == 0) program = XCooWins(bd).GetProgramNo(GetCursorPartNo());
            ExtCalcFormatSelectDlg(this, bd, program);
            break;
        }
        case 1062:
            // The arguments are the host key naming the list file, the default file name and the
            // help context.
            EditFormList("TRegsMenu", "RegsTemp.INI", 80096);
            break;
        case 1063:
            EditFormList("URegsMenu", "UserTemp.INI", 80097);
            break;
        case 1064:
            ToggleAskCalcSettings();
            break;
        // ---- drawings, documents, online application, printing, help
        case 1070:
            // Marked parts are taken from the sketch. The drawing is made only when at least one
            // part is marked and the block-limit check returns nonzero.
            if (SelectMarkedParts(true) > 0 && ExtCheckSdbBlkLimit() != 0) Documents->NewDrawing(this);
            break;
        case 1080:
            CreateDocument();
            break;
        case 1120:
            ShowOnlineInfoDlg(this);
            break;
        case 1124:
            ShowOnlineTypeDlg(this, 1);
            break;
        case 1121:
            MakeApplicationData();
            break;
        case 1122:
            AdjustAttachments();
            break;
        case 1090:
            PrintPartInput();
            break;
        case 1091: {
            TAtomScope sleep(kSleep);
            PrintCurrentSheet();
            break;
        }
        case 1100:
            WINSHELP(GetHandle(), 51228);
            break;
        case 1101:
            WINSHELP(GetHandle(), 80465);
            break;
        case 1102:
            WINSHELP(GetHandle(), 51230);
            break;
        case 1103:
            XS_KARVOVERSIONDLG(GetHandle(), 0);
            break;
        // ---- the legal-table output of the tool commands
        case 1330:
            LegalTableOutput();
            break;
        default:
            // The tool commands; the sketch's own commands come with the
            // sketch pane.
            RunToolCommand(id);
            break;
    }
}

void TochiNote::CalcSelected(int mode) {
    // The atom is held through both the selection and the calculation. The sheet is updated only
    // when the calculation succeeded and the sheet exists.
    TAtomScope sleep(kSleep);
    if (SelectMarkedParts(false) <= 0) return;
    if (CB_CALCPART(0, 0, mode, 0, this) && Sheet && Sheet->IsWindow()) EvSheetChanged();
}

void TochiNote::AutoTriangles(bool threePoint) {
    if (SelectMarkedParts(false) <= 0) return;
    XCooWins wins(XS_KarvoData().GetBCooNs());
    std::vector<uint32_t> parts;
    for (DWORD part : HostSelection()) {
        const int program = wins.GetProgramNo(part);
        // Only parts of programs 1 and 2 are passed on. Parts of other programs are dropped, so
        // Calc may receive an empty list.
        if (program == 1 || program == 2) parts.push_back(part);
    }
    Jisan2 triangles(this, threePoint);
    if (triangles.Calc(static_cast<int>(parts.size()), parts.data())) {
        // On success the parcel tab is shown; row and column are -1.
        SelectTab(LANDTAB_PARCELS, XMENUSEARCHINDEX(0), -1, -1);
        MessageBeep(static_cast<UINT>(-1));
    } else {
        triangles.ErrMsg();
    }
}

void TochiNote::AutoTrianglesWithEditing() {
    XS_KarvoData host;
    XCooWins wins(host.GetBCooNs());
    DWORD part = GetCursorPartNo();
    // The cursor part becomes the host's selection before the program check, so it stays selected
    // on the error paths too.
    host.SetSelPart(&part, 1);
    const DWORD parcel = wins.GetTibanNo(part);
    const int program = wins.GetProgramNo(part);
    if (program != 1 && program != 2) {
        ErrorMessage("境界か３点を選択して下さい。");
        return;
    }
    if (wins.IsOpenKakuti(parcel) || wins.IsArcKakuti(parcel))
        ErrorMessage("円弧画地の自動三斜編集はできません。");
    else
        host.Goto(11);
}

void TochiNote::RadialTraverse(int kind) {
    if (SelectMarkedParts(false) <= 0) return;
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    XCooWins wins(bd);
    std::vector<uint32_t> parts;
    for (DWORD part : HostSelection())
        if (wins.GetProgramNo(part) == 6) parts.push_back(part);
    if (ExtMakeHouTraFromKeisoku(this, bd, parts.data(), static_cast<int>(parts.size()), kind) == 0) {
        ErrorMessage("計測値パートが選択されていません。");
        return;
    }
    const int count = wins.MenuGetPartCnt(2);
    // The new part's tab is opened at the menu's last row: a count of 5 gives row 4, and a count
    // of 0 gives row 0.
    SelectTab(LANDTAB_PARTS, XMENUSEARCHINDEX(2), count > 0 ? count - 1 : 0, -1);
    const std::string made = "放射トラバースパートが作成されました。";
    SetMessage((kind == 93 ? "３次元" + made : made).c_str());
}

void TochiNote::CreateDocument() {
    // Deleted in the reverse order: RTMANFROMKARVO first, then HANKAKU_SLEEP.
    TAtomScope sleep(kSleep);
    TAtomScope manager(kRegsManager);
    const DWORD part = GetCursorPartNo();
    const int program = XCooWins(XS_KarvoData().GetBCooNs()).GetProgramNo(part);
    // Only these four programs open a document; any other part gets the message and nothing runs.
    if (program != 67 && program != 68 && program != 69 && program != 80) {
        ErrorMessage("登記申請書、民民立会、官民立会、登記簿閲覧書を選択して下さい。");
        return;
    }
    // The part number travels as a cell: its low half as row, its high half as column.
    CELL cell{static_cast<int16_t>(part & 0xFFFF), static_cast<int16_t>((part >> 16) & 0xFFFF)};
    Documents->ExecOlvik(this, 4096, &cell);
}

void TochiNote::MakeApplicationData() {
    // The online library fills 260-byte paths (its interface's size).
    char folder[MAX_PATH] = {};
    // The folder is read before the program check, because each of the messages below names it.
    GetOnlinePath(1, folder);
    const DWORD part = GetCursorPartNo();
    if (XCooWins(XS_KarvoData().GetBCooNs()).GetProgramNo(part) != 67) {
        ErrorMessage("登記申請パートを選択して下さい。");
        return;
    }
    const int state = GetOnlineApplyState(folder);
    const char* caption = "申請情報作成";
    // State 2 is tested before the general positive case, because 2 is positive too. A negative
    // state asks first and stops on Cancel.
    if (state == 2) {
        // The two adjacent literals join into "%s", which WithFolder then replaces.
        Box(WithFolder("出力先フォルダが作成できませんでした。\n\n出力先：%"
                       "s\n\nオンライン申請設定などで出力フォルダの"
                       "変更が必要です。",
                       folder)
                .c_str(),
            caption, 0x10);
        return;
    }
    if (state > 0) {
        Box(WithFolder("出力先の申請情報は既にオンライン申請中または署名済みです。\n\n出力先：%"
                       "s\n\n変更できない為出力"
                       "できません。\n出力を行う場合はオンライン申請設定などで出力フォルダの変更が必要です。",
                       folder)
                .c_str(),
            caption, 0x10);
        return;
    }
    if (state < 0 &&
        Box(WithFolder(
                "出力先には未申請の申請情報があります。\n\n出力先：%s\n\n出力を継続すると出力先の申請情報を"
                "上書きします。\n継続する場合は[OK]、キャンセルする場合は[ｷｬﾝｾﾙ]を押してください",
                folder)
                .c_str(),
            caption, 0x121) == IDCANCEL)
        return;
    char workFile[MAX_PATH] = {};
    // The web filer runs only when the application data was written, and it gets the work file
    // that step filled.
    if (RegsOnlineOlvik(this, static_cast<int>(part), folder, workFile)) RunWebFiler(this, folder, workFile);
}

void TochiNote::AdjustAttachments() {
    char folder[MAX_PATH] = {};  // the online library's 260-byte path
    GetOnlinePath(1, folder);
    const int state = GetOnlineAdjustState(folder);
    const char* caption = "添付ファイル調整";
    // The state's signs mean other things here than in the apply state: 0 means nothing has been
    // made, a negative state is refused, and any positive state opens the web filer without a work
    // file.
    if (state == 0)
        Box(WithFolder(
                "申請情報作成が行われていません。\n\n調整先：%s\n\n「申請情報作成」機能をご利用ください。",
                folder)
                .c_str(),
            caption, 0x10);
    else if (state < 0)
        Box(WithFolder(
                "対象の申請情報は既にオンライン申請中または署名済みです。\n\n調整先：%s\n\n変更できない為調整"
                "できません。",
                folder)
                .c_str(),
            caption, 0x10);
    else
        RunWebFiler(this, folder, nullptr);
}

void TochiNote::PrintPartInput() {
    TAtomScope sleep(kSleep);
    // The number of marked parts; zero or below ends the command before the question.
    const int n = SelectMarkedParts(false);
    if (n <= 0) return;
    THelpScope help(51268);
    char text[160];
    std::snprintf(text, sizeof text, "%d個のパートが選択されています。\nプリンタに出力しますか？", n);
    if (Box(text, "ﾊﾟｰﾄ入力ﾃﾞｰﾀの印刷", 0x24) != IDYES) return;
    std::vector<DWORD> parts = HostSelection();
    // The list handed over has exactly n entries: a longer host selection is cut, and a shorter
    // one is padded with zeros.
    parts.resize(static_cast<size_t>(n));
    EXTPRINTPART(static_cast<short>(n), parts.data(), XS_KarvoData().GetBCooNs(), this);
}

void TochiNote::EditFormList(const char* key, const char* def, int helpContext) {
    // The list file's name is read whole: a cut name would edit another file.
    const std::string path =
        HostFolder(XS_PATH_REGSINI) + "\\" + dselect::ReadHostValue("FileName", key, def);
    // The help context is in force while the list file is edited.
    THelpScope help(helpContext);
    CHGNOWFILE(path.c_str(), this);
}

void TochiNote::ToggleAskCalcSettings() {
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    if (!bd) return;
    const bool on = AskCalcSettings(bd) != 0;
    // The mark moves only with a stored item.
    if (!SettingStored(this,
                       TSaveJyouken(bd->jyouken, bd->GetJyoukenNo()).SaveAdd("Calc", "SetCh", on ? "0" : "1"),
                       "Calc", "SetCh", TSaveJyouken::FilePath().c_str()))
        return;
    // The menu mark is set directly to the stored value, which is the inverse of the value read.
    if (NoteMenu) CheckMenuItem(NoteMenu, 1064, MF_BYCOMMAND | (on ? MF_UNCHECKED : MF_CHECKED));
}

int TochiNote::EditRealEstateNumbers() {
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    std::vector<FUDOREC> stored;
    // Stored numbers are loaded in two calls, first their count and then the records; `read` may
    // be below the count and is what is used afterwards.
    const int storedCount = FUDOFILELOAD_CNT(0);
    int read = 0;
    if (storedCount > 0) {
        stored.resize(static_cast<size_t>(storedCount));
        read = FUDOFILELOAD(stored.data(), 0);
    }
    const int n = bd ? TUGrpM(bd).SortCnt() : 0;
    // With no parcel groups, the stored numbers are deleted after the message, and the result is 0
    // even when the deletion fails.
    if (n == 0) {
        Box("画地が存在しません", "不動産番号の編集", 0x10);
        if (!FUDOFILEDELETE(0))
            Box("保存されている不動産番号を削除できませんでした。", "不動産番号の編集", 0x30);
        return 0;
    }
    std::vector<FUDOREC> records(static_cast<size_t>(n));
    // Records are zeroed first, so any record the loop does not fill keeps group 0 and an empty
    // name.
    std::memset(records.data(), 0, records.size() * sizeof(FUDOREC));
    XCooWins wins(bd);
    const int last = TBGrpM(bd).GetBtm();
    std::vector<char> name(4096);
    int filled = 0;
    // Groups without a name are skipped, and filling stops at n records. For example, with n = 3
    // and group 2 nameless, records go to groups 1, 3 and 4.
    for (int g = 1; g <= last && filled < n; ++g) {
        name[0] = '\0';
        if (!wins.GetTibanFullNamePlus(g, name.data()) || name[0] == '\0') continue;
        FUDOREC& r = records[static_cast<size_t>(filled++)];
        r.group = g;
        // The record's name field is 42 bytes: a longer name is cut at a
        // character boundary, never in the middle of a double-byte character.
        const std::string cut = sjis::Cut(name.data(), sizeof r.name - 1);
        // The cut text plus its terminator fits the field, because the cut keeps one byte for the
        // terminator.
        std::memcpy(r.name, cut.c_str(), cut.size() + 1);
    }
    // Stored numbers are carried over only when at least one was read.
    if (read > 0) FUDOMARGE(read, stored.data(), n, records.data());
    if (!AcceptLostRealEstateNumbers(this, "画地", stored.data(), read, records.data(), n)) return 0;
    const int result = FUDOMNG_DLGOPEN(0, "地番", n, records.data(), this);
    // A cancelled editor leaves the stored file as it was.
    if (!result) return 0;
    if (!FUDOFILESAVE(n, records.data(), 0)) {
        // The stored numbers stay as they were; the edits are not kept.
        Box("不動産番号を保存できませんでした。\n編集した内容は保存されていません。", "不動産番号の編集",
            0x30);
        return 0;
    }
    return result;
}
