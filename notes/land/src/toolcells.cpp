// The land note's tool cells and tool commands: the empty cells of the
// program menus "座標・外部" (menu 6), "J-基準点" (10), "基準点" (14) and of
// the fixed tabs 1002, 1004 and 1007 carry data-exchange and special tools;
// opening such a cell posts the tool's command to the note, and the
// dispatcher runs the add-on tool through the bridge and shows the result.
#include "landnote/toolcells.h"

#include <cstring>
#include <string>

#include "DSelect.h"
#include "FileChoosers.h"
#include "binderdata.h"
#include "hostenv/hostenv.h"
#include "landnote/fudosan.h"
#include "landnote/heiban.h"
#include "landnote/tochinote.h"
#include "notefw/atoms.h"
#include "notefw/bridge.h"
#include "partmenus.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// Menu 6 ("座標・外部"): the tool of each cell, rows 0 to 23, columns 0 and 1.
// Column 0 has tools in rows 0 to 22 only.
constexpr unsigned kCoordinateTools[24][2] = {
    {0, 1200},    {0, 0},       {1332, 0},    {1330, 0},    {0, 1201},    {1203, 1202},
    {1205, 1204}, {1207, 1206}, {1209, 1208}, {1211, 1210}, {1225, 1226}, {1213, 1212},
    {1224, 1223}, {0, 1214},    {0, 1215},    {1315, 1316}, {1317, 0},    {1318, 0},
    {1319, 1216}, {0, 1217},    {0, 0},       {0, 0},       {1220, 1219}, {0, 1221},
};

// The menu is either a menu number from XMENUGETNO or a plane-table or survey-CAD menu index,
// compared as it stands.
struct NamedTool {
    int menu;  // menu number (10, 14) or fixed menu index (1002, 1004)
    int row, col;
    unsigned id;
    const char* name;
};

// Tools whose cell shows a name of its own rather than the command's.
constexpr NamedTool kNamedTools[] = {
    {10, 12, 0, 1311, "J-成果数値ﾃﾞｰﾀﾌｧｲﾙ標準入出力"},
    {10, 13, 0, 1312, "J-基準点野帳DBﾒﾝﾃ"},
    {14, 0, 1, 1313, "ジオイド高ファイル登録"},
    {14, 14, 0, 1314, "成果数値ﾃﾞｰﾀﾌｧｲﾙ標準入出力"},
    {14, 15, 0, 1320, "成果数値ﾃﾞｰﾀﾌｧｲﾙ標準入出力-電子納品"},
    {14, 16, 0, 1312, "基準点野帳DBﾒﾝﾃ"},
    {LANDMENU_PLANETABLE, 0, 0, 1302, "新規"},
    {LANDMENU_SURVEYCAD, 0, 0, 1300, "新規"},
};

// These are the tools of rows 0 to 3 of column 0 in the conditions menu. Tools 1308 to 1310 pass 1
// to 3 to ExtDizSet.
constexpr unsigned kConditionTools[4] = {1308, 1309, 1310, 1222};

struct CommandName {
    unsigned id;
    const char* name;
};

// Names are found by linear search. An id that is not listed gets an empty name.
constexpr CommandName kNames[] = {
    {1200, "座標入力"},
    {1201, "観測ﾃﾞｰﾀ受信"},
    {1202, "座標ﾃﾞｰﾀ受信"},
    {1203, "座標ﾃﾞｰﾀ送信"},
    {1204, "APAﾃﾞｰﾀ受信（観測値、座標）"},
    {1205, "APAﾃﾞｰﾀ送信（座標）"},
    {1206, "5\"FD 標準ﾌｫｰﾏｯﾄ取込"},
    {1207, "5\"FD 標準ﾌｫｰﾏｯﾄ出力"},
    {1208, "SIMAﾌｫｰﾏｯﾄ取込"},
    {1209, "SIMAﾌｫｰﾏｯﾄ出力"},
    {1210, "日調連標準座標ﾌｫｰﾏｯﾄ取込"},
    {1211, "日調連標準座標ﾌｫｰﾏｯﾄ出力"},
    {1212, "画地属性ﾃｷｽﾄ取込"},
    {1213, "画地属性ﾃｷｽﾄ出力"},
    {1214, "ＧＸ測量ﾃﾞｰﾀ取込"},
    {1215, "ｺﾝﾊﾞｰﾄ（他社ﾃﾞｰﾀ）"},
    {1216, "ﾀﾌﾞﾚｯﾄ（座標、画地）"},
    {1217, "ＴＸＥ（座標、画地）"},
    {1219, "座標・画地取込(PMX)"},
    {1220, "座標・画地出力(PMX)"},
    {1221, "観測平面取込(PMX)"},
    {1222, "線形条件"},
    {1223, "VELDiN データ取込"},
    {1224, "線形路線データ出力"},
    {1225, "CSVﾌｧｲﾙ出力"},
    {1226, "CSVﾌｧｲﾙ取込"},
    {1308, "計算条件"},
    {1309, "図面条件"},
    {1310, "書類条件"},
    {1315, "TKY2JGD一括変換ﾌｧｲﾙ出力"},
    {1316, "TKY2JGD一括変換ﾌｧｲﾙ取込"},
    {1317, "座標変換(日本系→世界系)"},
    {1318, "座標変換(日→世)計算書"},
    {1319, "座標変換(日→世)精度管理表"},
    {1330, "表+ 登記情報出力"},
    {1331, "表+ 登記情報入力"},
    {1332, "不動産報告書観測情報出力"},
};

// The tool of a cell and, for the tools with a name of their own, that name.
unsigned ToolOfCell(unsigned menuIndex, const CELL* cell, const char** ownName) {
    *ownName = nullptr;
    // A null cell, a negative row or a column outside 0 and 1 gives no tool (0).
    if (!cell || cell->row < 0 || cell->col < 0 || cell->col > 1) return 0;
    const int row = cell->row, col = cell->col;
    // The conditions menu is matched by its index before any mapping.
    if (menuIndex == LANDMENU_CONDITIONS) return col == 0 && row < 4 ? kConditionTools[row] : 0;
    // The plane-table and survey-CAD indexes are kept as they are. Every other index is mapped to
    // its menu number.
    const int menu = menuIndex == LANDMENU_PLANETABLE || menuIndex == LANDMENU_SURVEYCAD
                         ? static_cast<int>(menuIndex)
                         : XMENUGETNO(static_cast<int>(menuIndex));
    // Example: menu 6, row 5, column 1 gives 1202. Rows from 24 up give 0.
    if (menu == 6) return row < 24 ? kCoordinateTools[row][col] : 0;
    // The first matching entry wins. Menu 14, row 0, column 1, for example, gives 1313 with the
    // name "ジオイド高ファイル登録".
    for (const NamedTool& t : kNamedTools)
        if (t.menu == menu && t.row == row && t.col == col) {
            *ownName = t.name;
            return t.id;
        }
    return 0;
}

// The program menus' source asks these for its empty cells.
class TLandToolCells final : public TToolCells {
public:
    bool GetText(int menuIndex, int cell, char* out, int size) override {
        // The cell arrives as one flat index with two cells per row. Cell 11, for example, is row
        // 5, column 1. A negative index leaves a negative row or column, which ToolOfCell refuses.
        const CELL c{static_cast<int16_t>(cell / 2), static_cast<int16_t>(cell % 2)};
        return GetToolCellName(static_cast<unsigned>(menuIndex), &c, out, size);
    }
    bool Run(owl::TWindow* note, int menuIndex, int cell) override {
        const CELL c{static_cast<int16_t>(cell / 2), static_cast<int16_t>(cell % 2)};
        // A window that is not a TNote becomes null, so nothing is posted and false is returned.
        return ExecToolCell(dynamic_cast<TNote*>(note), static_cast<unsigned>(menuIndex), &c);
    }
};

// An argument of -1 makes MessageBeep play the simple beep.
void Beep() { MessageBeep(static_cast<UINT>(-1)); }

}  // namespace

const char* GetToolCommandName(unsigned id) {
    for (const CommandName& n : kNames)
        if (n.id == id) return n.name;
    // An unknown id gives an empty string, not null.
    return "";
}

unsigned GetToolCellCommand(unsigned menuIndex, const CELL* cell) {
    const char* own = nullptr;
    return ToolOfCell(menuIndex, cell, &own);
}

bool GetToolCellName(unsigned menuIndex, const CELL* cell, char* name, int size) {
    // The name is cleared first, so a cell without a tool leaves an empty string.
    if (name && size > 0) name[0] = '\0';
    const char* own = nullptr;
    const unsigned id = ToolOfCell(menuIndex, cell, &own);
    if (id == 0) return false;
    if (name && size > 0) {
        // Cut at a character boundary when the caller's field is short.
        const std::string text = sjis::Cut(own ? own : GetToolCommandName(id), static_cast<size_t>(size - 1));
        std::memcpy(name, text.c_str(), text.size() + 1);
    }
    return true;
}

bool ExecToolCell(TNote* note, unsigned menuIndex, const CELL* cell) {
    if (!note) return false;
    // The command is posted, so the tool runs later, when the note handles the WM_COMMAND. The
    // result tells only that the cell has a tool.
    const unsigned id = GetToolCellCommand(menuIndex, cell);
    if (id == 0) return false;
    note->PostMessage(WM_COMMAND, id, 0);
    return true;
}

TToolCells& LandToolCells() {
    // One shared instance serves every note.
    static TLandToolCells cells;
    return cells;
}

void TochiNote::ShowParcels() {
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    // This selects the last sorted parcel row, or row 0 when there is no binder or no group.
    const int c = bd ? TUGrpM(bd).SortCnt() : 0;
    SelectTab(LANDTAB_PARCELS, XMENUSEARCHINDEX(0), c > 0 ? c - 1 : 0, 0);
}

// Unknown ids return false, which leaves them for other handlers. A tool's non-zero result means
// data changed, which leads to an auto-save.
bool TochiNote::RunToolCommand(unsigned id) {
    XS_KarvoData host;
    TBCooNs* bd = host.GetBCooNs();
    const auto save = [&host] { host.AutoSaveBinder(); };
    // The reaction of the imports that report 2 when parcels came in.
    const auto imported = [&](int low) {
        if (low == 0) return;
        save();
        if (low == 2) {
            ShowParcels();
            Beep();
        }
    };
    switch (id) {
        case 1200:
            host.Goto(6);
            break;
        case 1201:
            if (ExtCmdKm4(this, 120, bd) != 0) {
                save();
                // After a receive, the last row of all parts is selected: row n - 1, or 0 when
                // there are none.
                const long n = bd ? bd->NumPart_L() : 0;
                SelectTab(LANDTAB_PARTS, LANDMENU_ALLPARTS, n > 0 ? static_cast<int>(n - 1) : 0, 0);
            }
            break;
        case 1202:
        case 1204:
        case 1221:
            // The three receives map to modes 121, 122 and 133. RefreshSketch also brings the
            // sketch tab to the front.
            if (ExtCmdKm4(this, id == 1202 ? 121 : id == 1204 ? 122 : 133, bd) != 0) {
                save();
                RefreshSketch();
            }
            break;
        case 1203:
        case 1211:
            // The sends change no data, so nothing is saved.
            ExtCmdKm4(this, id == 1203 ? 130 : 132, bd);
            break;
        case 1205:
            if (ExtCmdKm4(this, 131, bd) != 0) save();
            break;
        case 1206:
        case 1215:
            if ((id == 1206 ? ExtMsConvIn(this, bd) : ExtMultiCnvIn(this, bd)) != 0) {
                save();
                ShowParcels();
                Beep();
            }
            break;
        case 1207:
        // 1252 comes from the sketch's pop-up and runs the same output as 1207.
        case 1252:
            ExtMsConvOut(this, bd);
            break;
        case 1208:
            imported(ExtSimaCnv(this, bd, 1) & 0xFFFF);
            break;
        case 1209:
        // 1253 comes from the sketch's pop-up. As with 1209, only the low 16 bits are tested, and
        // a non-zero result only beeps.
        case 1253:
            if ((ExtSimaCnv(this, bd, 0) & 0xFFFF) != 0) Beep();
            break;
        case 1210:
        case 1214:
            if ((id == 1210 ? ExtNcrIn(this, bd) : ExtCmdSvy(this, bd)) != 0) {
                save();
                Beep();
            }
            break;
        case 1212:
            imported(ExtTextCnv(this, bd, 1) & 0xFFFF);
            break;
        case 1213:
            if ((ExtTextCnv(this, bd, 0) & 0xFFFF) != 0) Beep();
            break;
        case 1216:
        case 1217: {
            // The sleep atom is released at the end of this inner block, before the result is
            // handled.
            int r;
            {
                // The half-width rule sleeps while the tablet tool runs.
                TAtomScope sleep("HANKAKU_SLEEP");
                r = ExtWinsTabletProc(this, bd, id == 1216 ? 0 : 1);
            }
            // -1 means the device is not connected. Every other result, 0 included, saves and
            // beeps, and 2 also shows the parcels.
            if (r == -1) {
                ErrorMessage(id == 1216 ? "ﾀﾌﾞﾚｯﾄが接続されていません。" : "ＴＸＥが接続されていません。");
                break;
            }
            save();
            if (r == 2) ShowParcels();
            Beep();
            break;
        }
        case 1219:
            if ((ExtQobSimaCnvInput(this, bd) & 0xFFFF) != 0) {
                save();
                Beep();
            }
            break;
        case 1220:
            if ((ExtQobSimaCnvOutput(this, bd) & 0xFFFF) != 0) Beep();
            break;
        case 1223:
            if ((ExtNetGetSima(this, bd) & 0xFFFF) != 0) {
                save();
                ShowParcels();
                Beep();
            }
            break;
        case 1224:
            ExtSimaRoadOutput(this, bd);
            break;
        case 1225:
            ExtCsvOutput(this, bd);
            break;
        case 1226:
            imported(ExtCsvInput(this, bd) & 0xFFFF);
            break;
        case 1300:
            // The host selection is cleared before the new drawing is made.
            host.SetSelPart(nullptr, 0);
            Documents->NewDrawing(this);
            break;
        case 1302:
            // A new plane-table file can leave names out of the list, so those names are reported.
            if (PlaneTable->NewFile(this)) TellLeftOutPlaneTableFiles();
            break;
        case 1308:
        case 1309:
        case 1310:
            // Example: 1309 passes 2.
            ExtDizSet(this, bd, static_cast<int>(id - 1307));
            break;
        case 1311:
            ExtKjnXyIo(this, bd);
            break;
        case 1312:
            ExtKjnSdMnt(this, bd);
            break;
        case 1313:
            ExtOpenPeltaFile(this);
            break;
        case 1314:
            ExtKjnXyIoW(this, bd);
            break;
        case 1315:
            ExtWorldFileOutput(this, bd);
            break;
        case 1316:
            ExtWorldFileInput(this, bd);
            break;
        case 1317:
            ExtWorldCnvTky2Jgd(this, bd);
            break;
        case 1318:
            ExtWcCalc(this, bd);
            break;
        case 1319:
            ExtWcSeido(this, bd);
            break;
        case 1320:
            ExtKjnXyIoCals(this, bd);
            break;
        case 1332:
            RealEstateReport();
            break;
        default:
            return false;
    }
    return true;
}

void TochiNote::RealEstateReport() {
    // The report runs only when GetIniSaveName succeeds. The path it stored is then read from the
    // host's FUCYO/FPATH value.
    if (!GetIniSaveName(this)) return;
    // The chosen path is read whole: a cut path would name another file.
    const std::string path = dselect::ReadHostValue("FUCYO", "FPATH", "");
    ExecOutFudosanDlg(this, path.c_str(), XS_KarvoData().GetBCooNs());
}
