// The section note window and its module entry: the binder check with the
// conversion offer, the half-width rule of the host setting, the heading, the
// section-data object and the three sources, the tabs per calculation pack
// and the two drawing tabs, the tab changes, opening the cursor item, the
// data commands and the 22 menu commands.
#include "sectnote/jodannote.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "baseutil.h"
#include "bindervault.h"
#include "helpctx.h"
#include "hostenv/hostenv.h"
#include "jobinfo.h"
#include "notefw/atoms.h"
#include "notefw/bridge.h"
#include "notefw/launch.h"
#include "notefw/notemenu.h"
#include "notefw/notesetup.h"
#include "notefw/printsheet.h"
#include "owl/module.h"
#include "profiledata.h"
#include "win/files.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

// The binder item whose value CheckSectionBinder reads; the same item number goes to
// CheckBinderDataVersion whenever the stored value differs from kReadableVersion.
constexpr DWORD kVersionItem = 214;
constexpr DWORD kReadableVersion = 1;
// Once this file exists in the binder folder and the stored version is kReadableVersion, the check
// returns true at once without looking for old data.
constexpr const char* kMarkerFile = "JodanCnv.Cnv";
// Written as the marker's content each time the check reaches its end.
constexpr const char* kMarkerText = "H1310";
// Written as an empty file into the binder folder only after the user accepts the conversion.
constexpr const char* kConvertRequest = "ConvStt.Go";
// Passed to SETATTRDATAFROMDATABASE by the destructor when the binder's Jodan folder is not empty.
constexpr int kSectionAttributes = 16;
// Global atom held by TAtomScope during calculations and printing; while it exists the destructor
// stores HALF as 0.
constexpr const char* kSleep = "HANKAKU_SLEEP";
// Global atom present when the host setting MAKECALS HALF was non-zero at construction.
constexpr const char* kAction = "HANKAKU_ACTION";

// A menu text with its accelerator letter between the control characters
// 0x1E and 0x1F, as "SECTNOTE" stores most of its items: "text(^L^)tail".
std::string Marked(const char* text, char letter, const char* tail = "") {
    // Example: Marked("編集", 'E') gives "編集(\x1eE\x1f)", and with tail "..." the text continues
    // after the closing parenthesis.
    return std::string(text) + "(\x1e" + letter + "\x1f)" + tail;
}

// "SECTNOTE" as stored: the calculation items, the CAD settings and the
// host's items keep an "&". One menu serves both screen sizes.
owl::TMenuTemplate SectionNoteMenu() {
    // Each popup is a title, an empty second field and its (command id, text) items; the ids are
    // the ones in the response table and CmCommand, and the system popup appends the host's items
    // after 1001 and 1002.
    const std::vector<NotePopup> popups = {
        {Marked("ｼｽﾃﾑ", 'S'), "",
         Joined({{1001, Marked("ﾛｹｰｼｮﾝ", 'I', "...")}, {1002, Marked("容量", 'S', "...")}},
                HostSystemItems(HOSTCMD_SECTIONNOTE))},
        {Marked("編集", 'E'),
         "",
         {{1010, Marked("パート名の変更", 'N', "...")},
          {1011, Marked("パートの消去", 'D')},
          {1012, Marked("パートの外部保存", 'O', "...")},
          {1013, Marked("外部保存パートからの再登録", 'R', "...")}}},
        {Marked("計算", 'C'),
         "",
         {{1020, "計算のみ(&C)"}, {1021, "計算書の印刷ﾌﾟﾚﾋﾞｭｰ(&V)"}, {1022, "計算書の印刷(&P)"}}},
        {Marked("条件", 'J'),
         "",
         {{1030, Marked("計測機設定", 'K', "...")},
          {1031, Marked("縦横断条件", 'J', "...")},
          {1032, Marked("計算書の設定", 'S', "...")},
          {1033, Marked("印刷条件", 'P', "...")},
          HostItem(HOSTCMD_PRINTERSETUP),
          {1034, Marked("通信機種設定", 'T', "...")},
          {1035, Marked("観測データ退避ドライブ設定", 'D', "...")},
          {1009, "CAD基本設定(&X)..."}}},
        {Marked("図面", 'Z'), "", {{1040, Marked("図面作成", 'Z')}}},
        {Marked("印刷", 'P'),
         "",
         {{1050, Marked("ﾊﾟｰﾄ入力ﾃﾞｰﾀの印刷", 'O', "...")}, {1051, Marked("既存ﾊﾟｰﾄﾘｽﾄの印刷", 'P')}}},
        {Marked("ﾍﾙﾌﾟ", 'H'),
         "",
         {{1100, Marked("ﾊﾞｲﾝﾀﾞｰについて", 'B', "...")},
          {1101, Marked("縦横断ｼｽﾃﾑ", 'S', "...")},
          {1102, Marked("縦横断ﾉｰﾄでのﾒﾆｭｰﾊﾞｰ･ｺﾏﾝﾄﾞ", 'C', "...")},
          {1103, Marked("バージョン 情報", 'V', "...")}}},
    };
    // Stored under "SECTNOTE", the name LoadNoteMenu later loads from SectModule.
    return MakeNoteMenu("SECTNOTE", popups, false);
}

// The callback adds the built menu to the resources named "sectnote", the same name SectModule is
// created with.
const owl::TResources kResources("sectnote", [](owl::TResources& r) { r.Menu(SectionNoteMenu()); });

owl::TModule& SectModule() {
    // A function-local static, built on first call and shared by the constructor and LoadNoteMenu.
    static owl::TModule module("sectnote", false, false);
    return module;
}

// Colour indices for the tab builder: pack tabs use kPack, the two drawing tabs kDrawing.
enum Colour { kPack = 27, kDrawing = 30 };

bool FileExists(const std::string& path) {
    std::error_code ec;
    // The error_code overload does not throw, so an unmappable or unreadable path counts as
    // missing; a directory also counts as missing.
    return std::filesystem::is_regular_file(win::MapPath(path), ec);
}

}  // namespace

// ---- the binder check ----

bool CheckSectionBinder(owl::TWindow* parent) {
    const std::string folder = HostFolder(XS_PATH_BINDER);
    DWORD version = 0;
    {
        // The binder is only read here and closed again before any dialog is shown or file
        // written.
        TBinderObj binder;
        binder.Open(folder.c_str());
        version = binder.GetDWord(kVersionItem);
        binder.Close();
    }
    // 0 becomes this version's (the marker follows), above 1 is refused.
    if (version != kReadableVersion && !CheckBinderDataVersion(parent, kVersionItem)) return false;
    const std::string marker = folder + "\\" + kMarkerFile;
    // Cases: version 1 without marker looks for old data; version 1 with marker returns true
    // below; any other version that passed CheckBinderDataVersion falls through to write the
    // marker.
    if (version == kReadableVersion && !FileExists(marker)) {
        // Either old database file in the Jodan subfolder triggers the offer; with neither, only
        // the marker is written.
        if (FileExists(folder + "\\Jodan\\Judan_lv.db") || FileExists(folder + "\\Jodan\\Judan_ts.db")) {
            char title[80] = {};
            // The host title, in a zero-filled 80-byte buffer, becomes the message box caption.
            XS_GETKARVOTITLE(title, sizeof title);
            const int answer =
                ::MessageBox(parent ? parent->GetHandle() : nullptr,
                             "選択されたバインダには旧バージョンの縦断観測データが含まれています。\n"
                             "新バージョンの縦断観測データに、コンバートして起動してもよろしいですか？\n"
                             "(縦断観測(レベル/ＴＳ)のパートが縦断観測のパートにコンバートされます。)\n\n"
                             "但し、現在旧データで縦断観測作業を行われている場合は、コンバートせずに\n"
                             "プログラムのバージョンを戻し、縦断観測作業が終了した後、バージョンアップ\n"
                             "を行ってください。\n",
                             title, MB_OKCANCEL | MB_ICONEXCLAMATION);
            // Cancel refuses the note and writes nothing, so the same offer comes again on the
            // next open.
            if (answer != IDOK) return false;
            // Without the request the conversion could never run again once
            // the marker is written: the binder is then refused as it is.
            if (!win::WriteFileAtomic(folder + "\\" + kConvertRequest, "")) return false;
        }
    } else if (version == kReadableVersion) {
        return true;
    }
    win::WriteFileAtomic(marker, kMarkerText);
    return true;
}

// ---- the note ----

DEFINE_RESPONSE_TABLE1(JodanNote, TNote)
EV_COMMAND_AND_ID(1001, CmCommand)
EV_COMMAND_AND_ID(1002, CmCommand)
EV_COMMAND_AND_ID(1010, CmCommand)
EV_COMMAND_AND_ID(1011, CmCommand)
EV_COMMAND_AND_ID(1012, CmCommand)
EV_COMMAND_AND_ID(1013, CmCommand)
EV_COMMAND_AND_ID(1020, CmCommand)
EV_COMMAND_AND_ID(1021, CmCommand)
EV_COMMAND_AND_ID(1022, CmCommand)
EV_COMMAND_AND_ID(1030, CmCommand)
EV_COMMAND_AND_ID(1031, CmCommand)
EV_COMMAND_AND_ID(1032, CmCommand)
EV_COMMAND_AND_ID(1033, CmCommand)
EV_COMMAND_AND_ID(1034, CmCommand)
EV_COMMAND_AND_ID(1035, CmCommand)
EV_COMMAND_AND_ID(1040, CmCommand)
EV_COMMAND_AND_ID(1050, CmCommand)
EV_COMMAND_AND_ID(1051, CmCommand)
EV_COMMAND_AND_ID(1100, CmCommand)
EV_COMMAND_AND_ID(1101, CmCommand)
EV_COMMAND_AND_ID(1102, CmCommand)
EV_COMMAND_AND_ID(1103, CmCommand)
END_RESPONSE_TABLE;

// TabColours is filled before CreateSheets needs it in BuildMenuTabs.
JodanNote::JodanNote(owl::TWindow* parent) : TNote(parent, 4, &SectModule()) {
    MenuTabColours(TabColours);
    // kAction is removed first and re-added only when HALF is non-zero, so the atom follows this
    // setting rather than any earlier one.
    DeleteAtomOnce(kAction);
    if (XGETPRIVATEPROFILEINT("MAKECALS", "HALF", 0) != 0) GlobalAddAtom(kAction);
    SetBinderHeading("縦横断ノート:%s");
    // Juodan is made before the three sources that keep its pointer; the destructor deletes them
    // before it.
    Juodan = new XJuodan;
    Programs = new sectnote::TSheetData_StdProgram(Juodan);
    Parts = new sectnote::TSheetData_PartData(Juodan);
    Drawings = new sectnote::TSheetData_Flman;
}

JodanNote::~JodanNote() {
    delete Programs;
    delete Parts;
    delete Drawings;
    delete Juodan;
    const std::string data = HostFolder(XS_PATH_BINDER) + "\\Jodan";
    // Only a non-empty Jodan folder leads to the attribute call.
    if (I_DIRSIZE(data.c_str()) != 0) SETATTRDATAFROMDATABASE(kSectionAttributes);
    int half = 0;
    // HALF becomes 1 only when kAction exists and no kSleep is held; otherwise 0 is stored.
    if (!GlobalFindAtom(kSleep) && GlobalFindAtom(kAction)) half = 1;
    if (!XWRITEPRIVATEPROFILEINT("MAKECALS", "HALF", half)) PreferenceNotStored("MAKECALS", "HALF");
}

// The pen flag is ignored: one menu serves both screen sizes.
HMENU JodanNote::LoadNoteMenu(bool) { return SectModule().LoadMenu("SECTNOTE"); }

bool JodanNote::GetIniFileName(char path[260]) { return NoteIniFileName(path, "SECTNOTE.INI"); }

void JodanNote::BuildMenuTabs(TMenuControl* strip) {
    // Cleared first so that rebuilding the strip does not add the tabs twice.
    strip->Clear();
    // Each pack gets a programs tab and a twin data tab, both carrying the pack id as menu index,
    // which ChangeSheet passes to SetPackId. Example: two packs give four tabs, then the breaks
    // and drawing tabs.
    for (int i = 0; i < Juodan->PackCnt; ++i) {
        const int id = Juodan->PackId(i);
        AddMenuTabs(strip, TabColours,
                    {MainTab(Juodan->PackTitle(i), kPack, SECTTAB_PROGRAMS, id),
                     TwinTab("既存", kPack, SECTTAB_DATA, id)});
    }
    // Two breaks set the drawing tabs apart; their menu indices 1000 and 1001 are what
    // SetMenuIndex selects the lists by.
    AddMenuTabs(strip, TabColours,
                {TabBreak(), TabBreak(),
                 MainTab("縦断成果図面", kDrawing, SECTTAB_DRAWINGS, sectnote::MENU_LONGITUDINAL),
                 MainTab("横断成果図面", kDrawing, SECTTAB_DRAWINGS, sectnote::MENU_CROSS)});
}

void JodanNote::CreateSheets(TSheetInfo* layouts, TMenuControl* strip) {
    BuildMenuTabs(strip);
    // Layout indices 0, 1 and 4 match the tab kind values.
    ProgramSheet = CreateMenuSheet(layouts, 0, Programs);
    DataSheet = CreateMarkSheet(layouts, 1, Parts);
    // The section-data object is given the data sheet.
    Juodan->DataListWnd = DataSheet;
    DrawingSheet = CreateMenuSheet(layouts, 4, Drawings);
}

void JodanNote::ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) {
    LeaveSheet(oldTab);
    // For pack tabs m is the pack id; for drawing tabs it is 1000 or 1001.
    const int m = newTab.MenuIndex;
    int count = 0;
    TBSheet* sheet = nullptr;
    switch (newTab.Kind) {
        case SECTTAB_PROGRAMS:
            Juodan->SetPackId(m, 0);
            ProgramSheet->SetSheetData(Programs);
            sheet = ProgramSheet;
            break;
        case SECTTAB_DATA:
            Juodan->SetPackId(m, 1);
            DataSheet->SetSheetData(Parts);
            DataSheet->ResetMark();
            count = Parts->GetRowCount();
            sheet = DataSheet;
            break;
        case SECTTAB_DRAWINGS:
            // Must come before GetRowCount, since the count is that of the list selected here.
            Drawings->SetMenuIndex(m);
            DrawingSheet->SetSheetData(Drawings);
            count = Drawings->GetRowCount();
            sheet = DrawingSheet;
            break;
        // An unknown kind shows a null sheet with a part count of 0.
        default:
            break;
    }
    ShowSheet(sheet, newTab);
    // Program tabs always report 0 parts.
    SetPartCount(count);
}

void JodanNote::OpenItem() {
    if (!Sheet) return;
    // The cursor cell of the current sheet decides which item opens.
    CELL c = static_cast<TMSheet*>(Sheet)->GetCell();
    switch (GetSelTabKind()) {
        case SECTTAB_PROGRAMS:
            Programs->OpenItem(&c, this);
            break;
        case SECTTAB_DATA:
            Parts->OpenItem(&c, this);
            break;
        case SECTTAB_DRAWINGS:
            // Only the drawing sheet is repainted, and only when OpenItem returns 1.
            if (Drawings->OpenItem(&c, this)) Sheet->Invalidate(true);
            break;
        default:
            break;
    }
}

int JodanNote::RunDataCommand(int code) {
    const int result = Juodan->DataCommand(this, code);
    // A zero result leaves the selected tab and cursor as they are.
    if (result == 0) return 0;
    int row = 0;
    if (code == 120 || code == 121) {
        // For 120 and 121 the cursor row is kept; row 0 if no data sheet exists yet.
        row = DataSheet ? DataSheet->GetCell().row : 0;
    } else {
        const int count = Juodan->DataCnt();
        // Other codes land on the last part. Example: five parts after command 122 select row 4;
        // none select row 0.
        row = count > 0 ? count - 1 : 0;
    }
    // The currently selected tab's menu index keeps the view on the same pack.
    SelectTab(SECTTAB_DATA, GetSelTabMenu(), row, 0);
    return result;
}

void JodanNote::PrintCurrentSheet() {
    switch (GetSelTabKind()) {
        case SECTTAB_PROGRAMS:
        case SECTTAB_DATA:
        case SECTTAB_DRAWINGS:
            // A sheet that is not a TPrintSheet prints nothing.
            if (auto* printable = dynamic_cast<TPrintSheet*>(Sheet)) PrintSheet(printable, this);
            break;
        default:
            break;
    }
}

void JodanNote::CmCommand(WPARAM id) {
    ClearMessage();
    // Read once, before the command runs and may change the tab.
    const bool data = GetSelTabKind() == SECTTAB_DATA;
    switch (id) {
        case 1001:
            ExtSystemLocationDialog(this);
            break;
        case 1002:
            RunDataCommand(100);
            break;
        case 1010:
            if (data) RunDataCommand(121);
            break;
        case 1011:
            // Deletion goes through the sheet's Delete key, so it takes the same path as pressing
            // the key.
            if (Sheet) ::PostMessage(Sheet->GetHandle(), WM_KEYDOWN, VK_DELETE, 0);
            break;
        case 1012:
            if (data) RunDataCommand(122);
            break;
        case 1013:
            RunDataCommand(123);
            break;
        case 1020:
        case 1021:
        case 1022:
        case 1050: {
            // Outside calculations and printing run with the half-width rule
            // suspended; the atom goes again on every way out.
            TAtomScope sleep(kSleep);
            // 1020→141, 1021→142, 1022→143, 1050→200; each runs only on a data tab.
            const int code = id == 1020 ? 141 : id == 1021 ? 142 : id == 1022 ? 143 : 200;
            if (data) RunDataCommand(code);
            break;
        }
        case 1030:
            RunDataCommand(163);
            break;
        case 1031:
        case 1032:
        case 1033:
            // 1031→160, 1032→161, 1033→162; 1030 maps to 163 above.
            RunDataCommand(static_cast<int>(id) - 1031 + 160);
            break;
        case 1034:
            RunDataCommand(164);
            break;
        case 1035:
            RunDataCommand(165);
            break;
        case 1040:
            if (data) RunDataCommand(180);
            break;
        case 1051: {
            TAtomScope sleep(kSleep);
            // The status text shows while printing and is cleared afterwards.
            SetMessage("既存シートを印刷中...");
            PrintCurrentSheet();
            ClearMessage();
            break;
        }
        case 1100:
            // Help topic number passed to WINSHELP, as for 1101 and 1102.
            WINSHELP(GetHandle(), 51228);
            break;
        case 1101:
            WINSHELP(GetHandle(), 76823);
            break;
        case 1102:
            WINSHELP(GetHandle(), 76825);
            break;
        case 1103:
            XS_KARVOVERSIONDLG(GetHandle(), 0);
            break;
        default:
            break;
    }
    // Focus is returned only if the sheet window still exists after the command.
    if (Sheet && Sheet->IsWindow()) Sheet->SetFocus();
}

JodanNote* CreateJodanNote(owl::TWindow* parent) { return new JodanNote(parent); }

extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent) {
    // The lambda gives nullptr when the binder check refuses, otherwise a new note on parent.
    return CreateNoteChild(noteId, 20, [&]() -> owl::TWindow* {
        if (!CheckSectionBinder(parent)) return nullptr;
        return CreateJodanNote(parent);
    });
}
