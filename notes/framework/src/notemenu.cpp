// The host's items of the note menus with their texts, and the builder that
// turns a note's popup table into its menu resources.
#include "notefw/notemenu.h"

#include <algorithm>

namespace {

// One host command: the id the menu sends and the text shown for it, pointing at a string literal,
// so the text lasts for the whole run.
struct HostCommand {
    int id;
    const char* text;
};

// The system popup's host items in menu order, the note switches among them.
// clang-format off
constexpr HostCommand kSystemItems[] = {
    {HOSTCMD_COMMISSIONLEDGER, "受託台帳へ(&D)"},
    {HOSTCMD_THUMBNAILCABINET, "ｻﾑﾈｲﾙ形式ｷｬﾋﾞﾈｯﾄへ(&N)"},
    {HOSTCMD_CABINET, "ｷｬﾋﾞﾈｯﾄへ(&C)"},
    {HOSTCMD_RACK, "ﾗｯｸへ(&L)"},
    {HOSTCMD_PLOTTER, "ﾌﾟﾛｯﾀ出力制御へ(&P)"},
    {HOSTCMD_LANDNOTE, "土地登記ノートへ(&T)"},
    {HOSTCMD_HOUSENOTE, "普通建物ノートへ(&F)"},
    {HOSTCMD_UNITNOTE, "区分建物ノートへ(&K)"},
    {HOSTCMD_RIGHTSNOTE, "権利ノートへ(&R)"},
    {HOSTCMD_SECTIONNOTE, "縦横断ノートへ(&J)"},
    {HOSTCMD_SYSTEMNOTE, "システムノートへ(&M)"},
    {HOSTCMD_ENDSYSTEM, "ｼｽﾃﾑ終了(&X)"},
};
// clang-format on

constexpr HostCommand kEditItems[] = {
    {HOSTCMD_CUT, "切り取り(&T)"},
    {HOSTCMD_COPY, "ｺﾋﾟｰ(&C)"},
    {HOSTCMD_PASTE, "貼り付け(&P)"},
};

// Printer setup appears in neither popup table here, but HostCommandText still finds its text.
constexpr HostCommand kPrinterSetup = {HOSTCMD_PRINTERSETUP, "ﾌﾟﾘﾝﾀの設定(&R)..."};

}  // namespace

// Searches the system items, then the edit items, then the printer-setup entry, and returns the
// text of the first id that matches. An id found in none gives null, which HostItem turns into an
// empty text.
const char* HostCommandText(int id) {
    for (const HostCommand& c : kSystemItems)
        if (c.id == id) return c.text;
    for (const HostCommand& c : kEditItems)
        if (c.id == id) return c.text;
    return id == kPrinterSetup.id ? kPrinterSetup.text : nullptr;
}

// Copies the twelve system items in table order and drops the one whose id equals ownNote, so a
// note's menu does not offer a jump to itself. An ownNote that matches no item leaves all twelve.
NoteMenuItems HostSystemItems(int ownNote) {
    NoteMenuItems items;
    for (const HostCommand& c : kSystemItems)
        if (c.id != ownNote) items.emplace_back(c.id, c.text);
    return items;
}

NoteMenuItems HostEditItems() {
    NoteMenuItems items;
    for (const HostCommand& c : kEditItems) items.emplace_back(c.id, c.text);
    return items;
}

std::pair<int, std::string> HostItem(int id) {
    const char* text = HostCommandText(id);
    return {id, text ? text : ""};
}

// Takes items by value, so the caller's list is not changed. The entries of more keep their order
// after those of items.
NoteMenuItems Joined(NoteMenuItems items, const NoteMenuItems& more) {
    items.insert(items.end(), more.begin(), more.end());
    return items;
}

// The note's own four items come first, then the host items without ownNote. The two titles differ
// only by the mnemonic.
NotePopup NoteSystemPopup(int ownNote) {
    return {"ｼｽﾃﾑ(&S)", "ｼｽﾃﾑ",
            Joined({{1001, "ﾛｹｰｼｮﾝ(&I)..."},
                    {1002, "容量(&S)..."},
                    {1003, "ﾊﾞｲﾝﾀﾞｰ書き込み(&W)"},
                    {1004, "ﾊﾞｲﾝﾀﾞｰ自動書き込み(&A)"}},
                   HostSystemItems(ownNote))};
}

// Builds one popup per table entry in order and picks penTitle when pen is set. It copies every
// item except those whose id appears in leftOut. A left-out id is dropped from every popup, and a
// popup whose items are all left out is still added, empty.
owl::TMenuTemplate MakeNoteMenu(const char* name, const std::vector<NotePopup>& popups, bool pen,
                                std::initializer_list<int> leftOut) {
    owl::TMenuTemplate menu;
    menu.name = name;
    for (const NotePopup& p : popups) {
        owl::TMenuItemTemplate popup;
        popup.text = pen ? p.penTitle : p.title;
        for (const auto& [id, text] : p.items) {
            if (std::find(leftOut.begin(), leftOut.end(), id) != leftOut.end()) continue;
            owl::TMenuItemTemplate item;
            item.id = id;
            item.text = text;
            popup.popup.push_back(item);
        }
        menu.items.push_back(popup);
    }
    return menu;
}
