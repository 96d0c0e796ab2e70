// The system note's maintenance commands on the system name and code tables.
#include "sysnote/maintenance.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "binderdata.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "notefw/launch.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/user.h"
#include "win/winapi.h"

namespace sysnote {
namespace {

// The wording of one table row in both directions. Rename looks for old_term going forward and for
// new_term in reverse, then writes the other term.
struct TermPair {
    int table;
    const char* old_term;
    const char* new_term;
    bool forward_only;  // a spelling fix that has no way back
};

// The pairs in the order they are applied. The last one turns the copper
// misspelling into the steel wording of the ninth roof pair; run in reverse it
// would turn a correct steel row into the misspelling, so it runs forward only.
constexpr TermPair kPurposePair = {kPurposeTable, "土地表示登記", "土地表題登記", false};
// These pairs are applied in this order to the one attachment table, before the rows of
// kAttachmentRows are appended to it.
constexpr TermPair kAttachmentPairs[] = {
    {kAttachmentTable, "申請書副本", "申請書の写し", false},
    {kAttachmentTable, "調査書", "調査報告書", false},
    {kAttachmentTable, "登録証済", "登録済証", false},
};
// Structure and roof pairs share one list. AdjustRegistrationTerms sends each pair to the open
// table named by its table field, so the two tables' pairs could be listed in any mix.
constexpr TermPair kBuildingPairs[] = {
    {kStructureTable, "煉瓦造", "れんが造", false},
    {kStructureTable, "木骨煉瓦造", "木骨れんが造", false},
    {kRoofTable, "瓦葺", "かわらぶき", false},
    {kRoofTable, "スレート葺", "スレートぶき", false},
    {kRoofTable, "亜鉛メッキ鋼板葺", "亜鉛メッキ鋼板ぶき", false},
    {kRoofTable, "ビニール板葺", "ビニール板ぶき", false},
    {kRoofTable, "セメント瓦葺", "セメントかわらぶき", false},
    {kRoofTable, "アルミニウム板葺", "アルミニウム板ぶき", false},
    {kRoofTable, "石板葺", "石板ぶき", false},
    {kRoofTable, "銅板葺", "銅板ぶき", false},
    {kRoofTable, "ルーフィング瓦", "ルーフィングかわら", false},
    {kRoofTable, "草葺", "草ぶき", false},
    {kRoofTable, "板葺", "板ぶき", false},
    {kRoofTable, "杉皮葺", "杉皮ぶき", false},
    {kRoofTable, "亜鉛メッキ銅板葺", "亜鉛メッキ鋼板ぶき", true},
};

// A row that AdjustRegistrationTerms adds only when no row of its table already holds the same
// name.
struct AppendRow {
    int table;
    const char* name;
    const char* remark;  // nullptr: none
};

constexpr AppendRow kAttachmentRows[] = {
    {kAttachmentTable, "登記識別情報", "合筆などで登記識別情報がある場合"},
    {kAttachmentTable, "本人確認情報", "権利書紛失及び登記識別情報失効で事前通知制度非選択時"},
    {kAttachmentTable, "職印証明書", "権利書紛失及び登記識別情報失効で事前通知制度非選択時"},
};
constexpr AppendRow kUseRow = {kUseTable, "発電所", nullptr};

// Column numbers as the table calls take them: the row's name and its remark. For the bureau
// table, GetCdNm also reads the row's code through the name column.
constexpr int kNameColumn = 2;
constexpr int kRemarkColumn = 3;

// Renames the one row holding the pair's search key (the first the table reports).
void Rename(TCooNTb& table, const TermPair& pair, bool forward) {
    // A table that did not open is skipped. A forward-only pair is skipped in reverse, so the
    // reverse pass leaves a correct steel row alone.
    if (!table.IsOpen() || (pair.forward_only && !forward)) return;
    const char* key = forward ? pair.old_term : pair.new_term;
    const char* replacement = forward ? pair.new_term : pair.old_term;
    // Row 0 means the key was not found, and the table is left unchanged. Only the row the table
    // reports is rewritten.
    const int row = table.GetRowNm(key, kNameColumn);
    if (row != 0) table.PutNm(replacement, row, kNameColumn);
}

// Appends the row when its name is missing; the remark goes to the row just appended.
void Append(TCooNTb& table, const AppendRow& add) {
    // Looking the name up first keeps a repeated command from adding the same row twice. The
    // remark is written only when AppendNm reports success and the row has a remark.
    if (!table.IsOpen() || table.GetRowNm(add.name, kNameColumn) != 0) return;
    if (table.AppendNm(add.name, kNameColumn) && add.remark) table.PutNm(add.remark, 0, kRemarkColumn);
}

// The fields of a list line split at every comma (quotes have no meaning).
std::vector<std::string_view> SplitFields(std::string_view line) {
    // Every comma ends a field, so n commas give n + 1 fields. For example, "a,,b" gives "a", ""
    // and "b", and an empty line gives one empty field. The views point into line's bytes.
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        fields.push_back(
            line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// A line's entry; false when the line does not fit the list's rules.
bool ParseLine(std::string_view line, BureauEntry& entry) {
    const std::vector<std::string_view> f = SplitFields(line);
    // Lines of fewer than six fields are dropped, and extra fields are ignored. Field 2 (index 1)
    // holds the code and field 4 (index 3) the name.
    if (f.size() < 6) return false;
    const std::string_view code = f[1];
    // At most four characters keep atoi within 9999, which fits a WORD. Text with no leading
    // digits gives 0 and is dropped. For example, "0150" gives 150 and is kept, while "99" and
    // "abc" fall below 100.
    if (code.empty() || code.size() > 4) return false;
    // The code as the decimal number it starts with, taken as 16 bits.
    const WORD value = static_cast<WORD>(std::atoi(std::string(code).c_str()));
    if (value < kFirstOnlineCode || f[3].empty()) return false;
    entry.code = value;
    // The cut keeps at most 127 bytes without splitting a double-byte character. The name holds no
    // comma or line end, because the split and the line reader already removed them.
    entry.name = sjis::Cut(f[3], kBureauNameBytes);
    return true;
}

// Exchange sort by code: each position takes the smallest code after it.
void SortByCode(std::vector<BureauEntry>& list) {
    // Equal codes are all kept, though their order may change. Trace with codes 300,100,200: i=0
    // swaps in 100 to give 100,300,200; i=1 swaps in 200 to give 100,200,300.
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[j].code < list[i].code) std::swap(list[i], list[j]);
}

bool ReadFile(const std::string& path, std::string& bytes) {
    // Binary mode keeps the bytes as written, CR included; the parser removes a CR before each LF
    // itself.
    std::ifstream in(win::MapPath(path), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and fail, and that still counts as success. Only a hard stream
    // error (badbit) makes the read fail.
    return !in.bad();
}

bool Readable(const std::string& path) {
    // The file is only opened to see whether it can be read; it is not parsed here.
    std::ifstream in(win::MapPath(path), std::ios::binary);
    return static_cast<bool>(in);
}

// The support software's list: its folder from the online-application
// library, the list's place below it from ONLINE.INI.
bool SupportSoftwareList(std::string& path) {
    // Without the library or its exported function, the support software counts as absent and
    // ReadLegalBureauList falls back to the local list.
    HMODULE lib = ::LoadLibrary("WebFiler_Api");
    if (!lib) return false;
    using Search = int (*)(char*);
    auto search = reinterpret_cast<Search>(::GetProcAddress(lib, "OnlineApi_SearchSupportExePath"));
    // The library function writes the folder into this MAX_PATH buffer. The library can be freed
    // right after the call, because the text already sits in folder.
    std::string folder(MAX_PATH, '\0');
    const int found = search ? search(folder.data()) : 0;
    ::FreeLibrary(lib);
    folder.resize(folder.find('\0'));
    // The folder is trimmed at its first NUL. A return other than 1, or an empty folder, means
    // there is no support list.
    if (found != 1 || folder.empty()) return false;
    const std::string ini = HostFolder(XS_PATH_SHEET) + "\\ONLINE.INI";
    // Without the MOJ_APL SUBPATH key in ONLINE.INI, the default path is used. It begins with a
    // backslash, so it is joined straight onto the folder.
    std::string sub(MAX_PATH, '\0');
    ::GetPrivateProfileString("MOJ_APL", "SUBPATH", "\\site_inf\\information_f\\site_information.csv",
                              sub.data(), static_cast<DWORD>(sub.size()), ini.c_str());
    sub.resize(sub.find('\0'));
    path = folder + sub;
    return true;
}

constexpr const char* kTermCaption = "c登記の目的（土地登記） 調整";
constexpr const char* kBureauCaption = "法務局 調整";

constexpr const char* kForwardText =
    "「c登記目的(土地登記)」の「土地表示登記」を「土地表題登記」に変更します。\n\n"
    "同時に添付書類などの調整も行う場合は [YES] を押してください。\n"
    "[NO] を押すと登記目的以外は変更しません。\n\n"
    "【登記目的以外の変更】\n"
    "　添付書類(土地登記)：「申請書副本」を「申請書の写し」へ\n"
    "　添付書類(土地登記)：「調査書」を「調査報告書」へ\n"
    "　添付書類(土地登記)：「登記識別情報」を最終コードへ追加\n"
    "　添付書類(土地登記)：「本人確認情報」を最終コードへ追加\n"
    "　添付書類(土地登記)：「職印証明書」を最終コードへ追加\n"
    "　建物用途/種類(建棟区簿)：「発電所」を最終コードへ追加\n"
    "　構造/構造(建棟区簿)：「煉瓦」を「れんが」へ\n"
    "　屋根/屋根(建棟区簿)：「瓦」を「かわら」へ\n"
    "　屋根/屋根(建棟区簿)：「葺」を「ぶき」へ";

constexpr const char* kReverseText =
    "(注意)　Shiftキーが押されていたため、特別な処理を行います。\n\n"
    "「c登記目的(土地登記)」の「土地表題登記」を「土地表示登記」に変更します。\n\n"
    "同時に添付書類などの調整も行う場合は [YES] を押してください。\n"
    "[NO] を押すと登記目的以外は変更しません。\n\n"
    "【登記目的以外の変更】\n"
    "　添付書類(土地登記)：「申請書の写し」を「申請書副本」へ\n"
    "　添付書類(土地登記)：「調査報告書」を「調査書」へ\n"
    "　構造/構造(建棟区簿)：「れんが」を「煉瓦」へ\n"
    "　屋根/屋根(建棟区簿)：「かわら」を「瓦」へ\n"
    "　屋根/屋根(建棟区簿)：「ぶき」を「葺」へ\n\n"
    "添付書類(土地登記)や建物用途/種類(建棟区簿)に追加していた項目は削除しません。";

constexpr const char* kBureauQuestion =
    "「法務局」に全国の法務局情報（オンライン申請で利用可能な法務局コード、法務局名）を取得します。\n"
    "環境に法務省提供の「申請書作成支援ソフト」が導入されている場合は、そのソフトが保持する法務局情報を、"
    "インストールされていない場合は環境に保持している法務局情報を取得します。\n\n"
    "オンライン申請で利用可能な法務局コードは100以降を使用しています。\n"
    "既に100以降のコードを使用して法務局が登録されている場合、上書きされる為、事前に確認表示を行います。\n\n"
    "調整を行ってもよろしいですか？";

constexpr const char* kHighCodesQuestion =
    "「法務局」で既に100以降のコードを使用していました。\n"
    "継続して処理すると100以降のコード使用部分は上書きされます。\n\n"
    "継続して構わない場合は「はい」、処理を終了する場合は「いいえ」を押してください。";

constexpr const char* kNothingRead =
    "「法務局」の情報の参照が行えませんでした。\n"
    "「申請書作成支援ソフト」がインストールされていないなどの原因が考えられます。";

constexpr const char* kFallbackUsed =
    "法務省提供の「申請書作成支援ソフト」からの取得は行えなかった為、環境に保持している情報を取得しました。\n"
    "必要に応じて「申請書作成支援ソフト」導入後に再度実施してください";

// Writes the changed tables back to the system data's binder. A binder that
// cannot be written is told under the command's caption: the adjustment or
// import did not reach it.
bool SaveTables(HWND owner, TBCooNs* sys, const char* caption) {
    // Callers stop after false, so nothing further is shown once the save has failed.
    if (sys->Save()) return true;
    const std::string text = std::string("変更したシステムデータを保存できませんでした。\n\n保存先：") +
                             sys->GetFolder();
    ::MessageBox(owner, text.c_str(), caption, MB_OK | MB_ICONSTOP);
    return false;
}

}  // namespace

TBCooNs* SystemData(TBCooNs* bd) {
    // A null binder gives nullptr. The result can also be nullptr when the binder refers to no
    // system data, which both Run functions check.
    if (!bd) return nullptr;
    if (bd->GetType() == binder::kSystemDataType) return bd;
    return bd->GetSysData();
}

void AdjustRegistrationTerms(TBCooNs* sys, bool purposeOnly, bool forward) {
    if (!sys) return;
    {
        TCooNTb purposes(sys, kPurposeTable);
        Rename(purposes, kPurposePair, forward);
    }
    if (purposeOnly) return;
    {
        TCooNTb attachments(sys, kAttachmentTable);
        for (const TermPair& pair : kAttachmentPairs) Rename(attachments, pair, forward);
        for (const AppendRow& add : kAttachmentRows) Append(attachments, add);
    }
    {
        TCooNTb uses(sys, kUseTable);
        Append(uses, kUseRow);
    }
    // Structures and roofs stay open together because kBuildingPairs mixes pairs of both tables.
    TCooNTb structures(sys, kStructureTable);
    TCooNTb roofs(sys, kRoofTable);
    for (const TermPair& pair : kBuildingPairs)
        Rename(pair.table == kRoofTable ? roofs : structures, pair, forward);
}

bool ParseLegalBureauText(std::vector<BureauEntry>& list, std::string_view text) {
    // The first line is always taken as the header and skipped, whatever it holds, so a one-line
    // text adds no entries.
    bool header = true;
    size_t start = 0;
    // A final line end leaves start at text.size() and ends the loop, so no empty last line is
    // parsed. A last line without a line end is still read.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Only one trailing CR is removed, which turns CRLF lines into plain lines.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (header) {
            header = false;
            continue;
        }
        // A line longer than the reader's buffer is left out whole: its tail
        // is never taken for a line of its own.
        if (line.size() > kBureauLineBytes) {
            // The skip is reported to the host's call record together with the line's byte count.
            hostenv::RecordCall("sysnote:long-line-skipped", {std::to_string(line.size())});
            continue;
        }
        BureauEntry entry;
        if (ParseLine(line, entry)) list.push_back(std::move(entry));
    }
    // The whole list is sorted, including entries the caller put in before. The result is true
    // whenever the list is non-empty afterwards, even if this text added nothing.
    SortByCode(list);
    return !list.empty();
}

bool ParseLegalBureauCsv(std::vector<BureauEntry>& list, const std::string& path) {
    std::string bytes;
    // An unreadable file gives false and leaves the list untouched.
    if (!ReadFile(path, bytes)) return false;
    return ParseLegalBureauText(list, bytes);
}

int ReadLegalBureauList(std::vector<BureauEntry>& list) {
    std::string support;
    int source = 0;
    // Source 1 needs the support list's path, a file that opens, and at least one valid entry. A
    // support list holding only its header falls back to source 2.
    if (SupportSoftwareList(support) && Readable(support) && ParseLegalBureauCsv(list, support)) source = 1;
    if (source == 0) {
        const std::string fallback = HostFolder(XS_PATH_SHEET) + "\\homukyo9.csv";
        if (!Readable(fallback)) return 0;
        // The parse result is not needed here: a fallback file with no valid entry leaves the list
        // empty, and the return below then gives 0.
        ParseLegalBureauCsv(list, fallback);
        source = 2;
    }
    return list.empty() ? 0 : source;
}

int HasNoHighBureauCodes(TBCooNs* sys) {
    TCooNTb bureaus(sys, kBureauTable);
    // The first row with a code of 100 or more gives 0. A table without rows gives 1.
    for (int row = 1; row <= bureaus.GetMax(); ++row)
        if (bureaus.GetCdNm(row, kNameColumn) >= kFirstOnlineCode) return 0;
    return 1;
}

int ImportLegalBureauList(TBCooNs* sys) {
    std::vector<BureauEntry> list;
    const int source = ReadLegalBureauList(list);
    // Nothing read, or no system data, gives 0 and leaves the table untouched.
    if (source == 0 || !sys) return 0;
    TCooNTb bureaus(sys, kBureauTable);
    if (!bureaus.IsOpen()) return 0;
    // Each row is renamed from the first entry with its code, and that entry is erased, so an
    // entry renames at most one row and is never appended. For example, rows with codes 1 and 120
    // and a list of 110 and 120: row 120 is renamed and 110 is appended.
    for (int row = 1; row <= bureaus.GetMax(); ++row) {
        const DWORD code = bureaus.GetCdNm(row, kNameColumn);
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->code == code) {
                bureaus.PutNm(it->name.c_str(), row, kNameColumn);
                list.erase(it);
                break;
            }
    }
    TUMoji texts(&bureaus);
    for (const BureauEntry& entry : list) {
        // The name goes into the table's texts through TUMoji. Its returned id becomes the
        // record's second member, and the code becomes the first.
        const DWORD id = texts.Append(entry.name.c_str());
        // GetMax is read anew on each pass. The remaining list is still sorted, so the entries are
        // added in code order.
        const int record = bureaus.GetMax() + 1;
        TNKp records(&bureaus);
        records.PutMember(record, 1, entry.code);
        records.PutMember(record, 2, id);
        records.Put();
    }
    // The table is not saved here; RunBureauImport saves it afterwards.
    return source;
}

void RunTermAdjustment(HWND owner, TBCooNs* sys) {
    if (!sys) return;  // no system data: nothing to adjust
    // The high bit of GetAsyncKeyState is set while Shift is down. In that case the reverse text
    // is shown and the renames run backwards.
    const bool forward = (::GetAsyncKeyState(VK_SHIFT) & 0x8000) == 0;
    const int answer = ::MessageBox(owner, forward ? kForwardText : kReverseText, kTermCaption,
                                    MB_YESNOCANCEL | MB_ICONQUESTION);
    // YES adjusts every table and NO only the purpose table. Cancel, or closing the box, changes
    // nothing.
    if (answer != IDYES && answer != IDNO) return;
    AdjustRegistrationTerms(sys, answer == IDNO, forward);
    SaveTables(owner, sys, kTermCaption);
}

void RunBureauImport(HWND owner, TBCooNs* sys) {
    if (!sys) return;  // no system data: nothing to import into
    if (::MessageBox(owner, kBureauQuestion, kBureauCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The second question comes only when the table already uses codes of 100 or more, since those
    // rows are overwritten.
    if (HasNoHighBureauCodes(sys) == 0 &&
        ::MessageBox(owner, kHighCodesQuestion, kBureauCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int result = ImportLegalBureauList(sys);
    if (result == 0) {
        ::MessageBox(owner, kNothingRead, kBureauCaption, MB_OK | MB_ICONSTOP);
        return;
    }
    // The notice about the fallback list is shown only after the save has succeeded.
    if (!SaveTables(owner, sys, kBureauCaption)) return;
    if (result == 2) ::MessageBox(owner, kFallbackUsed, kBureauCaption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace sysnote
