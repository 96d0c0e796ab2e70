// The land menu tabs: panes, conditions, plane-table CAD, register and
// application menus, the program set of the host's product type, the overall
// existing parts, survey drawing CAD and the document lists; each pair left
// out whole when the binder has no such program menu.
#include "hostenv/hostenv.h"
#include "landnote/tochinote.h"
#include "notefw/notedraw.h"
#include "partmenus.h"

namespace {

constexpr WORD kNoMenu = 0xFFFF;

enum Colour { kProgram = 27, kAllParts = 28, kCondition = 29, kCad = 30, kPane = 32, kRegister = 33 };

class TTabs {
public:
    TTabs(TMenuControl* strip, const COLORREF* colours) : strip_(strip), colours_(colours) {}
    void Main(int kind, const char* name, int menu, int colour) { Add(kind, name, menu, colour, false); }
    void Twin(int kind, const char* name, int menu, int colour) { Add(kind, name, menu, colour, true); }
    // A program menu and its existing parts; nothing when the binder lacks the menu.
    void Pair(const char* name, int menuNo, int colour, int twinKind = LANDTAB_PARTS) {
        const WORD index = XMENUSEARCHINDEX(menuNo);
        if (index == kNoMenu) return;
        Main(LANDTAB_PROGRAMS, name, index, colour);
        Twin(twinKind, "既存", index, colour);
    }

private:
    void Add(int kind, const char* name, int menu, int colour, bool twin) {
        TMenuTab tab;
        tab.SetText(name, twin ? TMenuTab::Beside : TMenuTab::NewRow,
                    twin ? TMenuTab::Narrow : TMenuTab::Normal, colours_[colour - LANDTAB_FIRST_COLOUR]);
        tab.SetTarget(kind, menu);
        strip_->Add(tab);
    }
    TMenuControl* strip_;
    const COLORREF* colours_;
};

}  // namespace

void TochiNote::BuildMenuTabs(TMenuControl* strip) {
    XMENUSETUPTBL(XS_KarvoData().GetBCooNs());
    COLORREF colours[LANDTAB_COLOURS];
    MenuTabColours(colours);

    strip->Clear();
    TTabs t(strip, colours);
    t.Main(MENUTAB_DEFAULT_KIND, "簡易図", LANDMENU_SKETCH, kPane);
    t.Main(MENUTAB_DEFAULT_KIND, "現場属性", LANDMENU_ATTRIBUTES, kPane);
    t.Twin(MENUTAB_DEFAULT_KIND, "メモ", LANDMENU_MEMO, kPane);
    t.Main(LANDTAB_PROGRAMS, "条件設定", LANDMENU_CONDITIONS, kCondition);
    if (const WORD coord = XMENUSEARCHINDEX(6); coord != kNoMenu)
        t.Main(LANDTAB_PROGRAMS, "座標・外部", coord, kCondition);
    t.Main(LANDTAB_PROGRAMS, "数値平板CAD", LANDMENU_PLANETABLE, kCad);
    t.Twin(LANDTAB_PLANETABLE, "既存", LANDMENU_PLANETABLE, kCad);
    t.Pair("登記簿情報", 9, kRegister);
    t.Pair("登記申請", 8, kRegister);

    // Program set B (with the reference-point menus) for host types 2, 3 and 5.
    const int type = XS_GETKARVOTYPE();
    const bool setB = type == 2 || type == 3 || type == 5;
    t.Pair("画地", 0, kProgram, LANDTAB_PARCELS);
    t.Pair("計測値", 1, kProgram);
    if (setB) {
        t.Pair("J-基準点", 10, kProgram);
        t.Pair("基準点", 14, kProgram);
    }
    t.Pair("多角測量", 2, kProgram);
    t.Pair("座標計算", 3, kProgram);
    t.Pair("面積計算", 4, kProgram);
    t.Pair("逆算成果", 5, kProgram);
    t.Pair("野帳", 11, kProgram);
    t.Pair("線形", 12, kProgram);
    t.Pair("特殊計算", 13, kProgram);
    t.Pair("測量図", 7, kProgram);
    t.Main(LANDTAB_PARTS, "総合既存", LANDMENU_ALLPARTS, kAllParts);
    t.Main(LANDTAB_PROGRAMS, "測量製図CAD", LANDMENU_SURVEYCAD, kCad);
    t.Twin(LANDTAB_DOCUMENTS, "既存", LANDMENU_SURVEYCAD, kCad);

    t.Main(LANDTAB_APPLICATIONS, "申請書", SHEETMENU_APPLICATIONS, kRegister);
    t.Twin(LANDTAB_DOCUMENTS, "既存", SHEETMENU_APPLICATIONS, kRegister);
    t.Main(LANDTAB_APPLICATIONS, "定型文書", SHEETMENU_STANDARDDOCS, kRegister);
    t.Twin(LANDTAB_DOCUMENTS, "既存", SHEETMENU_STANDARDDOCS, kRegister);
}
