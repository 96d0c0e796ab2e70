// The box that names, before a real-estate number editor opens, the stored
// numbers its save would drop. It asks only; the caller loads, merges and
// saves the records and ends the command when the answer is Cancel.
#include "notefw/estatenumbers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "owl/window.h"
#include "panelbase.h"
#include "win/user.h"

bool AcceptLostRealEstateNumbers(owl::TWindow* owner, const char* item, const FUDOREC* stored,
                                 int storedCount, const FUDOREC* records, int count) {
    // The save keeps only the current records: a stored number the merge
    // carried to none of them (its parcel or building renamed or gone) goes
    // with it.
    constexpr size_t kListed = 20;
    const size_t stored_n = stored ? static_cast<size_t>(std::max(storedCount, 0)) : 0;
    const size_t merged_n = records ? static_cast<size_t>(std::max(count, 0)) : 0;
    auto number_of = [](const FUDOREC& r) {
        return std::string(r.number, ::strnlen(r.number, sizeof r.number));
    };
    auto name_of = [](const FUDOREC& r) { return std::string(r.name, ::strnlen(r.name, sizeof r.name)); };
    // Each current record carries one stored number: the same number typed for
    // two buildings is kept twice only when both still hold it. A stored record
    // is matched first to a current record of its own building (the same
    // record number or the same name) holding its number, then to any current
    // record left over with that number; stored records left unmatched go.
    std::vector<bool> used(merged_n, false), carried(stored_n, false);
    auto match = [&](bool own_only) {
        for (size_t i = 0; i < stored_n; ++i) {
            const std::string number = number_of(stored[i]);
            if (carried[i] || number.empty()) continue;
            for (size_t j = 0; j < merged_n; ++j) {
                if (used[j] || number_of(records[j]) != number) continue;
                if (own_only && records[j].group != stored[i].group &&
                    name_of(records[j]) != name_of(stored[i]))
                    continue;
                used[j] = carried[i] = true;
                break;
            }
        }
    };
    match(true);
    match(false);
    std::vector<std::string> lines;
    size_t going = 0;
    for (size_t i = 0; i < stored_n; ++i) {
        const std::string number = number_of(stored[i]);
        if (number.empty() || carried[i]) continue;
        if (++going > kListed) continue;
        const std::string name = name_of(stored[i]);
        lines.push_back((name.empty() ? std::string("（名称なし）") : name) + "：" + number);
    }
    if (going == 0) return true;
    const std::string what = item ? item : "";
    std::string text = "保存されている次の不動産番号は、対応する" + what +
                       "が見つかりません。\n"
                       "このまま保存すると削除されます。\n\n";
    for (const std::string& line : lines) text += line + "\n";
    if (going > kListed) text += "ほか" + std::to_string(going - kListed) + "件\n";
    text += "\n" + what + "の名称を変更した場合は、次の画面でその" + what +
            "に番号を入力し直してください。\n"
            "続ける場合は[OK]、中止する場合は[ｷｬﾝｾﾙ]を押してください。";
    return DLGX_MESSAGEBOX(owner ? owner->GetHandle() : nullptr, text.c_str(), "不動産番号の編集",
                           MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDOK;
}
