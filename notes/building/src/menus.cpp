// The building notes' menus: UNITNOTE and UNITNOTE_PEN of the divided-building
// note, HOUSENOTE and HOUSENOTE_PEN of the ordinary-building note. A note's
// two menus carry the same commands (but the sort 1013, which the ordinary
// note's pen menu leaves out) and the host's items; the pen menus' popup
// titles carry no keyboard accelerators, except the online application's.
#include "buildingnote/menus.h"

#include <utility>
#include <vector>

#include "notefw/notemenu.h"

namespace {

// An edit popup: the note's items, then the host's.
NotePopup EditPopup(NoteMenuItems items) {
    return {"編集(&E)", "編集", Joined(std::move(items), HostEditItems())};
}

const NotePopup& ListPrintPopup() {
    static const NotePopup popup = {
        "ﾘｽﾄ印刷(&P)",
        "ﾘｽﾄ印刷",
        {{1040, "既存ﾊﾟｰﾄﾘｽﾄの印刷(&P)"}, {1041, "建物情報の印刷(&I)"}, HostItem(HOSTCMD_PRINTERSETUP)}};
    return popup;
}

const NotePopup& SettingsPopup() {
    static const NotePopup popup = {"設定(&J)",
                                    "設定",
                                    {{1050, "計算条件(&C)..."},
                                     {1051, "図面タイトル設定(&T)..."},
                                     {1052, "図枠項目作図設定(&K)..."},
                                     {1053, "図面配置設定(&P)..."},
                                     {1054, "建物図面作図設定(&Z)..."},
                                     {1055, "各階平面図作図設定(&H)..."},
                                     {1056, "求積表条件(&Q)..."},
                                     {1057, "図面編集保存・再現設定(&R)..."},
                                     {1058, "申請書の設定(&B)..."},
                                     {1059, "定型文書の設定(&U)..."}}};
    return popup;
}

const NotePopup& HelpPopup() {
    static const NotePopup popup = {"ﾍﾙﾌﾟ(&H)",
                                    "ﾍﾙﾌﾟ",
                                    {{1100, "ﾊﾞｲﾝﾀﾞｰについて(&B)..."},
                                     {1101, "建物登記ｼｽﾃﾑ(&S)..."},
                                     {1102, "建物登記ﾉｰﾄでのﾒﾆｭｰﾊﾞｰ･ｺﾏﾝﾄﾞ(&C)..."},
                                     {1103, "バージョン 情報(&V)..."}}};
    return popup;
}

const std::vector<NotePopup>& UnitPopups() {
    static const std::vector<NotePopup> popups = {
        NoteSystemPopup(HOSTCMD_UNITNOTE),
        EditPopup({{1010, "建物データの管理情報の変更(&A)..."},
                   {1164, "不動産番号の編集(&E)..."},
                   {1011, "既存建物データの削除(&D)"},
                   {1013, "専有部分の並び替え(&S)"},
                   {1012, "文書及び図面の編集(&Z)..."}}),
        {"申請図(&Z)",
         "申請図",
         {{1020, "申請図作成(&Z)"},
          {1021, "成果一括作成(&M)"},
          {1022, "成果一括印刷(&O)"},
          {1165, "成果一括PDF印刷(&A)"},
          {1024, "成果一括プロッタ出力(&L)..."},
          {1023, "申請図プリンタ設定(&D)..."},
          {1025, "申請図プロッタ設定(&R)..."},
          {1167, "PDF設定(&I)..."}}},
        {"申請書(&T)",
         "申請書",
         {{1030, "申請書作成(&Z)"},
          {1035, "申請書作成(一括申請)(&I)"},
          {1031, "成果一括作成(&M)"},
          {1032, "成果一括印刷(&P)"},
          {1166, "成果一括PDF印刷(&A)"},
          {1034, "申請書プリンタ設定(&D)..."},
          {1167, "PDF設定(&I)..."},
          {1033, "専有面積一覧表作成(&L)"}}},
        {"ｵﾝﾗｲﾝ申請(&O)",
         "ｵﾝﾗｲﾝ申請(&O)",
         {{1160, "設定(&I)..."},
          {1168, "様式指定(&F)..."},
          {1161, "申請情報作成(&M)..."},
          {1162, "申請情報作成(一括申請)(&M)..."},
          {1163, "添付ファイル調整(&O)..."}}},
        ListPrintPopup(),
        SettingsPopup(),
        HelpPopup(),
    };
    return popups;
}

// The ordinary-building note's popups: the settings and help popups as in
// the divided-building note, its own system, edit, drawing, document and
// online popups.
const std::vector<NotePopup>& HousePopups() {
    static const std::vector<NotePopup> popups = {
        NoteSystemPopup(HOSTCMD_HOUSENOTE),
        EditPopup({{1010, "建物データの管理情報の変更(&A)..."},
                   {1163, "不動産番号の編集(&E)..."},
                   {1011, "既存建物データの削除(&D)"},
                   {1013, "既存建物データの並び替え(&S)"},
                   {1012, "文書及び図面の編集(&Z)..."}}),
        {"申請図(&Z)", "申請図", {{1020, "申請図作成(&Z)"}}},
        {"申請書(&T)", "申請書", {{1030, "申請書作成(&Z)"}}},
        {"ｵﾝﾗｲﾝ申請(&O)",
         "ｵﾝﾗｲﾝ申請(&O)",
         {{1160, "設定(&I)..."},
          {1164, "様式指定(&F)..."},
          {1161, "申請情報作成(&M)..."},
          {1162, "添付ファイル調整(&O)..."}}},
        ListPrintPopup(),
        SettingsPopup(),
        HelpPopup(),
    };
    return popups;
}

}  // namespace

owl::TMenuTemplate BuildingNoteMenu(bool house, bool pen) {
    if (house)
        return pen ? MakeNoteMenu("HOUSENOTE_PEN", HousePopups(), true, {1013})
                   : MakeNoteMenu("HOUSENOTE", HousePopups(), false);
    return MakeNoteMenu(pen ? "UNITNOTE_PEN" : "UNITNOTE", UnitPopups(), pen);
}
