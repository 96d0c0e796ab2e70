// The template-list editing and the real-estate numbers of both building notes.
#include "buildingnote/shared.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DSelect.h"
#include "buildingdb/buildingdb.h"
#include "buildingdb/estatefile.h"
#include "buildingnote/sources.h"
#include "estatedlg.h"
#include "formtemplates.h"
#include "hostenv/hostenv.h"
#include "notefw/estatenumbers.h"
#include "notefw/helpscope.h"
#include "notefw/launch.h"
#include "notefw/online.h"
#include "notefw/sheets.h"
#include "owl/window.h"
#include "panelbase.h"
#include "win/user.h"

namespace buildingnote {

void EditFormList(owl::TWindow* note, const char* key, const char* def, int help) {
    // The list file's name is read whole: a cut name would edit another file.
    const std::string path =
        HostFolder(XS_PATH_REGSINI) + "\\" + dselect::ReadHostValue("FileName", key, def);
    // The scope keeps help context help active while the list editor runs, and drops it again on
    // every return.
    THelpScope scope(help);
    CHGNOWFILE(path.c_str(), note);
}

::TSheetData* SourceOf(TBSheet* sheet) {
    // Only menu and mark sheets carry sheet data. Any other sheet kind gives nullptr, and so does
    // a null sheet, because dynamic_cast of a null pointer is null.
    if (auto* m = dynamic_cast<TMenuSheet*>(sheet)) return m->GetSheetData();
    if (auto* m = dynamic_cast<TMarkSheet*>(sheet)) return m->GetSheetData();
    return nullptr;
}

void Message(owl::TWindow* owner, const char* format, const char* arg, const char* caption, unsigned flags) {
    // The message is formatted in two passes. The first snprintf, with no buffer, only measures
    // the text. The string gets that length plus one for the terminator, and pop_back then removes
    // the terminator. Example: "%s!" with "ab" measures 3, fills 4 bytes and leaves "ab!". A
    // negative measure gives a one-byte buffer and an empty text.
    const int n = std::snprintf(nullptr, 0, format, arg);
    std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, arg);
    text.pop_back();
    DLGX_MESSAGEBOX(owner ? owner->GetHandle() : nullptr, text.c_str(), caption, flags);
}

namespace {
constexpr const char* kOnlineCaption = "申請情報作成";
constexpr const char* kAdjustCaption = "添付ファイル調整";
constexpr const char* kNumbersCaption = "不動産番号の編集";
}  // namespace

// Each outcome depends on the state of the chosen output folder. On 2 the folder could not be
// made, and the function stops. On -1 the user must confirm overwriting. On 0, or after that
// confirmation, RegsOnlineTrezan builds the application data from the building database and the
// given rows. Only when it succeeds is the web filer run on the folder and its output.
void OnlineApplicationData(owl::TWindow* note, int folderKind, int row, int col, int mode,
                           std::vector<int> rows) {
    char folder[MAX_PATH] = {};
    GetOnlinePath(folderKind, folder);
    const int state = GetOnlineApplyState(folder);
    if (state == 2) {
        Message(note,
                "出力先フォルダが作成できませんでした。\n\n出力先：%"
                "s\n\nオンライン申請設定などで出力フォルダの変更が必要です。",
                folder, kOnlineCaption, MB_OK | MB_ICONSTOP);
        return;
    }
    if (state == -1) {
        const std::string text = std::string("出力先には未申請の申請情報があります。\n\n出力先：") + folder +
                                 "\n\n出力を継続すると出力先の申請情報を上書きします。\n継続する場合は[OK]"
                                 "、キャンセルする場合は[ｷｬﾝｾﾙ]を押してください";
        // MB_DEFBUTTON2 makes Cancel the default, so pressing Enter keeps the unsubmitted data.
        if (DLGX_MESSAGEBOX(note ? note->GetHandle() : nullptr, text.c_str(), kOnlineCaption,
                            MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
            return;
    }
    if (state == -1 || state == 0) {
        char out[MAX_PATH] = {};
        // The selected rows are passed as a count and a pointer. An empty selection passes 0 and
        // nullptr.
        if (RegsOnlineTrezan(note, unitnote::BuildingDatabase(), row, col, mode,
                             static_cast<int>(rows.size()), rows.empty() ? nullptr : rows.data(), folder,
                             out))
            RunWebFiler(note, folder, out);
        return;
    }
    // Any state other than 2, -1 and 0 ends here, as data already being applied for or signed.
    Message(note,
            "出力先の申請情報は既にオンライン申請中または署名済みです。\n\n出力先：%"
            "s\n\n変更できない為出力できません。\n出力を行う場合はオンライン申請設定などで出力フォルダの変更"
            "が必要です。",
            folder, kOnlineCaption, MB_OK | MB_ICONSTOP);
}

void OnlineAttachmentAdjustment(owl::TWindow* note, int folderKind) {
    char folder[MAX_PATH] = {};
    GetOnlinePath(folderKind, folder);
    // A state of 0 means no application data has been built yet. A negative state means the data
    // is locked. Only a positive state opens the web filer, with no output file.
    const int state = GetOnlineAdjustState(folder);
    if (state == 0)
        Message(note,
                "申請情報作成が行われていません。\n\n調整先：%s\n\n「申請情報作成」機能をご利用ください。",
                folder, kAdjustCaption, MB_OK | MB_ICONSTOP);
    else if (state < 0)
        Message(note,
                "対象の申請情報は既にオンライン申請中または署名済みです。\n\n調整先：%"
                "s\n\n変更できない為調整できません。",
                folder, kAdjustCaption, MB_OK | MB_ICONSTOP);
    else
        RunWebFiler(note, folder, nullptr);
}

// The stored numbers of fileKind are merged with one fresh record for each main record of
// recordKind. The user then accepts or rejects any numbers that would be lost, edits them in the
// dialog, and the list is saved. The result is the dialog's, or 0 when there is nothing to edit,
// the user refuses or cancels, or the save fails.
int EditRealEstateNumbers(owl::TWindow* note, int fileKind, unsigned char recordKind, const char* item,
                          const char* noneText) {
    std::vector<FUDOREC> stored;
    // The count is taken first to size the buffer. Afterwards only read, what FUDOFILELOAD
    // actually returned, is used.
    const int storedCount = FUDOFILELOAD_CNT(fileKind);
    int read = 0;
    if (storedCount > 0) {
        stored.resize(static_cast<size_t>(storedCount));
        read = FUDOFILELOAD(stored.data(), fileKind);
    }
    std::vector<FUDOREC> records;
    // Without a building database no records are built, and the no-records path below is taken.
    if (ZRDB* db = unitnote::BuildingDatabase()) {
        ZRMAN* man = db->GetMan();
        man->Rewind();
        ZR_HOUSE h;
        while (man->GetHouse(h) && h.RecordNo() != ZR_END) {
            // Only records of recordKind with SubType 0 get a number record.
            if (h.Type != recordKind || h.SubType != 0) continue;
            unsigned char bytes[unitnote::NUMBER_RECORD_SIZE];
            unitnote::MakeNumberRecord(h.RecordNo(), h.Name.c_str(), bytes);
            FUDOREC r;
            static_assert(sizeof r == sizeof bytes, "a number record is the editor's record");
            std::memcpy(&r, bytes, sizeof r);
            records.push_back(r);
        }
    }
    const HWND owner = note ? note->GetHandle() : nullptr;
    // With nothing to number, noneText is shown and the stored file of fileKind is deleted. A
    // failed delete is reported, but the result is 0 either way.
    if (records.empty()) {
        DLGX_MESSAGEBOX(owner, noneText, kNumbersCaption, MB_OK | MB_ICONSTOP);
        if (!FUDOFILEDELETE(fileKind))
            DLGX_MESSAGEBOX(owner, "保存されている不動産番号を削除できませんでした。", kNumbersCaption,
                            MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const int count = static_cast<int>(records.size());
    // The stored records go in with their read count, and nullptr when none were read.
    FUDOMARGE(read, read > 0 ? stored.data() : nullptr, count, records.data());
    // Refusing the lost numbers ends with 0 before the dialog opens, so nothing is saved.
    if (!AcceptLostRealEstateNumbers(note, item, stored.data(), read, records.data(), count)) return 0;
    const int result = FUDOMNG_DLGOPEN(0, "家屋番号", count, records.data(), note);
    if (!result) return 0;
    if (!FUDOFILESAVE(count, records.data(), fileKind)) {
        // The stored numbers stay as they were; the edits are not kept.
        DLGX_MESSAGEBOX(owner, "不動産番号を保存できませんでした。\n編集した内容は保存されていません。",
                        kNumbersCaption, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return result;
}

}  // namespace buildingnote
