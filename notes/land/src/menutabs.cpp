// The land menu tabs: panes, conditions, plane-table CAD, register and
// application menus, the program set of the host's product type, the overall
// existing parts, survey drawing CAD and the document lists; each pair left
// out whole when the binder has no such program menu.
#include "hostenv/hostenv.h"
#include "landnote/tochinote.h"
#include "notefw/notedraw.h"
#include "notefw/notesetup.h"
#include "partmenus.h"

namespace {

constexpr WORD kNoMenu = 0xFFFF;

enum Colour { kProgram = 27, kAllParts = 28, kCondition = 29, kCad = 30, kPane = 32, kRegister = 33 };

}  // namespace

void TochiNote::BuildMenuTabs(TMenuControl* strip) {
    XMENUSETUPTBL(XS_KarvoData().GetBCooNs());
    COLORREF colours[LANDTAB_COLOURS];
    MenuTabColours(colours);
    // A program menu and its existing parts; nothing when the binder lacks the menu.
    auto pair = [&](const char* name, int menuNo, int colour, int twinKind = LANDTAB_PARTS) {
        const WORD index = XMENUSEARCHINDEX(menuNo);
        if (index == kNoMenu) return;
        AddMenuTabs(
            strip, colours,
            {MainTab(name, colour, LANDTAB_PROGRAMS, index), TwinTab("既存", colour, twinKind, index)});
    };

    strip->Clear();
    AddMenuTabs(strip, colours,
                {MainTab("簡易図", kPane, MENUTAB_DEFAULT_KIND, LANDMENU_SKETCH),
                 MainTab("現場属性", kPane, MENUTAB_DEFAULT_KIND, LANDMENU_ATTRIBUTES),
                 TwinTab("メモ", kPane, MENUTAB_DEFAULT_KIND, LANDMENU_MEMO),
                 MainTab("条件設定", kCondition, LANDTAB_PROGRAMS, LANDMENU_CONDITIONS)});
    if (const WORD coord = XMENUSEARCHINDEX(6); coord != kNoMenu)
        AddMenuTabs(strip, colours, {MainTab("座標・外部", kCondition, LANDTAB_PROGRAMS, coord)});
    AddMenuTabs(strip, colours,
                {MainTab("数値平板CAD", kCad, LANDTAB_PROGRAMS, LANDMENU_PLANETABLE),
                 TwinTab("既存", kCad, LANDTAB_PLANETABLE, LANDMENU_PLANETABLE)});
    pair("登記簿情報", 9, kRegister);
    pair("登記申請", 8, kRegister);

    // Program set B (with the reference-point menus) for host types 2, 3 and 5.
    const int type = XS_GETKARVOTYPE();
    const bool setB = type == 2 || type == 3 || type == 5;
    pair("画地", 0, kProgram, LANDTAB_PARCELS);
    pair("計測値", 1, kProgram);
    if (setB) {
        pair("J-基準点", 10, kProgram);
        pair("基準点", 14, kProgram);
    }
    pair("多角測量", 2, kProgram);
    pair("座標計算", 3, kProgram);
    pair("面積計算", 4, kProgram);
    pair("逆算成果", 5, kProgram);
    pair("野帳", 11, kProgram);
    pair("線形", 12, kProgram);
    pair("特殊計算", 13, kProgram);
    pair("測量図", 7, kProgram);
    AddMenuTabs(strip, colours,
                {MainTab("総合既存", kAllParts, LANDTAB_PARTS, LANDMENU_ALLPARTS),
                 MainTab("測量製図CAD", kCad, LANDTAB_PROGRAMS, LANDMENU_SURVEYCAD),
                 TwinTab("既存", kCad, LANDTAB_DOCUMENTS, LANDMENU_SURVEYCAD),
                 MainTab("申請書", kRegister, LANDTAB_APPLICATIONS, SHEETMENU_APPLICATIONS),
                 TwinTab("既存", kRegister, LANDTAB_DOCUMENTS, SHEETMENU_APPLICATIONS),
                 MainTab("定型文書", kRegister, LANDTAB_APPLICATIONS, SHEETMENU_STANDARDDOCS),
                 TwinTab("既存", kRegister, LANDTAB_DOCUMENTS, SHEETMENU_STANDARDDOCS)});
}
