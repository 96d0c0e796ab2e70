// The land note's menus LANDNOTE and LANDNOTE_PEN, registered as resources of
// the module. Both carry the same commands; the pen menu has no document
// search (1106) and its popup titles carry no keyboard accelerators, except
// the online application's.
#include <string>
#include <vector>

#include "owl/module.h"

namespace {

using Item = owl::TMenuItemTemplate;

// One popup of the menu bar: `title` is used in LANDNOTE and `penTitle` in LANDNOTE_PEN, and
// `items` pairs each command id with its text in the order the popup shows them.
struct Popup {
    const char* title;
    const char* penTitle;
    std::vector<std::pair<int, const char*>> items;
};

// Built once on first call as a function-local static and returned by reference, so both MakeMenu
// calls read the same table. C++ guarantees that the initialisation happens only once even if
// calls race.
const std::vector<Popup>& Popups() {
    static const std::vector<Popup> popups = {
        {"ｼｽﾃﾑ(&S)",
         "ｼｽﾃﾑ",
         {{1001, "ﾛｹｰｼｮﾝ(&I)..."},
          {1002, "容量(&S)..."},
          {1003, "ﾊﾞｲﾝﾀﾞｰ書き込み(&W)"},
          {1004, "ﾊﾞｲﾝﾀﾞｰ自動書き込み(&A)"},
          {1005, "メンテナンス(&N)..."}}},
        {"編集(&E)",
         "編集",
         {{1010, "土地データ管理情報の変更(&A)..."},
          {1024, "新規ﾊﾞｲﾝﾀﾞｰ時管理情報の入力画面を開く(&I)..."},
          {1011, "ノートの編集(&B)..."},
          {1023, "画地の編集(&C)..."},
          {1123, "不動産番号の編集(&E)..."},
          {1012, "パートの消去(&D)..."},
          {1013, "ﾊﾟｰﾄのｻｰﾁ(&P)..."},
          {1014, "次のﾊﾟｰﾄをｻｰﾁ(&N)..."},
          {1105, "地番のｻｰﾁ(&K)..."},
          {1106, "定型文書のｻｰﾁ(&L)..."},
          {1016, "標準バインダーへのコピー(&T)..."},
          {1017, "標準バインダーからのコピー(&F)..."},
          {1022, "メニュータイトルの編集(&M)..."}}},
        {"計算(&C)",
         "計算",
         {{1030, "計算のみ(&C)"},
          {1032, "計算書の印刷ﾌﾟﾚﾋﾞｭｰ(&V)..."},
          {1033, "計算書の印刷(&P)..."},
          {1251, "簡易図をクリアして選択パートを追加(&Z)"},
          {1250, "簡易図に選択パートを追加(&A)"}}},
        {"自動生成(&A)",
         "自動生成",
         {{1040, "自動三斜（境界点から）(&J)"},
          {1041, "自動三斜（３点から）(&S)"},
          {1042, "自動三斜 (編集付き）(&E)"},
          {1043, "放射トラバースパートを作成(&H)"},
          {1044, "３次元放射トラバースパートを作成(&T)"}}},
        {"ﾊﾟｰﾄ(&R)", "ﾊﾟｰﾄ", {{1110, "プロジェクトの編集(&E)"}, {1111, "プロジェクトの一括計算(&C)"}}},
        {"条件(&J)",
         "条件",
         {{1050, "座標丸め条件(&Z)..."},
          {1051, "多角条件(&T)..."},
          {1052, "面積条件(&M)..."},
          {1060, "地積丸め条件(&R)..."},
          {1053, "三斜条件(&S)..."},
          {1222, "線形条件(&L)..."},
          {1227, "基準点条件(&G)..."},
          {1228, "距離補正条件(&W)..."},
          {1054, "印刷条件(&P)..."},
          {1055, "自動三斜条件(&J)..."},
          {1056, "地番符号条件(&F)..."},
          {1057, "条件の初期化(&I)..."},
          {1058, "条件の保存(&A)..."},
          {1059, "保存条件の呼び出し(&L)..."},
          {1061, "計算書の設定(&K)..."},
          {1062, "申請書の設定(&B)..."},
          {1063, "定型文書の設定(&U)..."},
          {1064, "計算書出力時に設定を行う(&C)"}}},
        {"図面(&Z)", "図面", {{1070, "図面作成(&W)..."}}},
        {"文書(&B)", "文書", {{1080, "文書作成(&S)..."}}},
        {"ｵﾝﾗｲﾝ申請(&O)",
         "ｵﾝﾗｲﾝ申請(&O)",
         {{1120, "設定(&I)..."},
          {1124, "様式指定(&F)..."},
          {1121, "申請情報作成(&M)..."},
          {1122, "添付ファイル調整(&O)..."}}},
        {"印刷(&P)", "印刷", {{1090, "ﾊﾟｰﾄ入力ﾃﾞｰﾀの印刷(&O)..."}, {1091, "既存ﾊﾟｰﾄﾘｽﾄの印刷(&P)"}}},
        {"ﾍﾙﾌﾟ(&H)",
         "ﾍﾙﾌﾟ",
         {{1100, "ﾊﾞｲﾝﾀﾞｰについて(&B)..."},
          {1101, "土地登記ｼｽﾃﾑ(&S)..."},
          {1102, "土地登記ﾉｰﾄでのﾒﾆｭｰﾊﾞｰ･ｺﾏﾝﾄﾞ(&C)..."},
          {1103, "バージョン 情報(&V)..."}}},
    };
    return popups;
}

// Builds one menu template from the shared table. `pen` chooses the resource name and each popup's
// title, and drops id 1106. For example, the edit popup has 13 items in LANDNOTE and 12 in
// LANDNOTE_PEN. Every other popup has the same items in both menus.
owl::TMenuTemplate MakeMenu(bool pen) {
    owl::TMenuTemplate menu;
    menu.name = pen ? "LANDNOTE_PEN" : "LANDNOTE";
    for (const Popup& p : Popups()) {
        Item popup;
        popup.text = pen ? p.penTitle : p.title;
        // Items keep the table's order, so moving an entry in Popups() moves it in both menus.
        for (const auto& [id, text] : p.items) {
            if (pen && id == 1106) continue;
            Item item;
            item.id = id;
            item.text = text;
            popup.popup.push_back(item);
        }
        menu.items.push_back(popup);
    }
    return menu;
}

// Registers the resources of the "landnote" module through a callback. The callback adds the
// standard menu first, then the pen menu, each built fresh from the same table.
const owl::TResources kResources("landnote",
                                 [](owl::TResources& r) { r.Menu(MakeMenu(false)).Menu(MakeMenu(true)); });

}  // namespace
