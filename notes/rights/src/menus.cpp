// The rights note's menu: system, edit, conditions, application, printing,
// registry book and help popups, with the host's items.
#include "rightsnote/menus.h"

#include "notefw/notemenu.h"

namespace {

// One static list serves both RightsNoteMenu and RightsNoteCommands, so the menu and the command
// table cannot disagree. It is built on the first call. The edit popup appends the host's edit
// items after 1010–1013, and the conditions popup puts the host's printer set-up between 1020 and
// 1024.
const std::vector<NotePopup>& Popups() {
    static const std::vector<NotePopup> popups = {
        NoteSystemPopup(HOSTCMD_RIGHTSNOTE),
        {"編集(&E)", "",
         Joined({{1010, "権利データ管理情報の変更(&A)..."},
                 {1011, "ノートの編集(&B)..."},
                 {1012, "パートの消去(&D)..."},
                 {1013, "文書の編集(&Z)..."}},
                HostEditItems())},
        {"条件(&J)",
         "",
         {{1020, "印刷条件(&P)..."}, HostItem(HOSTCMD_PRINTERSETUP), {1024, "定型文書の設定(&U)..."}}},
        {"申請書作成(&D)", "", {{1030, "権利登記申請書作成(&S)"}}},
        {"印刷(&P)", "", {{1040, "ﾊﾟｰﾄ入力ﾃﾞｰﾀの印刷(&O)..."}, {1041, "既存ﾊﾟｰﾄﾘｽﾄの印刷(&P)"}}},
        {"登記簿(&T)",
         "",
         {{1050, "登記簿検索(&O)..."},
          {1051, "ﾊﾞｲﾝﾀﾞｰ登記簿を登記簿に保管(&S)..."},
          {1052, "土地、建物ノートからﾊﾞｲﾝﾀﾞｰ登記簿を作成(&N)..."},
          {1053, "登記簿バックアップ(&B)..."},
          {1054, "登記簿リストア(&R)..."}}},
        {"ﾍﾙﾌﾟ(&H)",
         "",
         {{1100, "ﾊﾞｲﾝﾀﾞｰについて(&B)..."},
          {1101, "権利登記ｼｽﾃﾑ(&S)..."},
          {1102, "権利ﾉｰﾄでのﾒﾆｭｰﾊﾞｰ･ｺﾏﾝﾄﾞ(&C)..."},
          {1103, "バージョン 情報(&V)..."}}},
    };
    return popups;
}

}  // namespace

owl::TMenuTemplate RightsNoteMenu() { return MakeNoteMenu("RIGHTSNOTE", Popups(), false); }

// Computed once, in popup order. Only ids for which HostCommandText gives null are kept, which
// drops the host's items. For the test this leaves 22 ids, from 1001 to 1103.
const std::vector<int>& RightsNoteCommands() {
    static const std::vector<int> ids = [] {
        std::vector<int> out;
        for (const NotePopup& p : Popups())
            for (const auto& item : p.items)
                if (!HostCommandText(item.first)) out.push_back(item.first);
        return out;
    }();
    return ids;
}
