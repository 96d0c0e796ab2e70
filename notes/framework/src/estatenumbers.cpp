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
    std::vector<std::string> lines;
    size_t going = 0;
    for (int i = 0; stored && i < storedCount; ++i) {
        const FUDOREC& s = stored[i];
        const std::string number(s.number, ::strnlen(s.number, sizeof s.number));
        if (number.empty()) continue;
        const bool carried =
            records && std::any_of(records, records + std::max(count, 0), [&](const FUDOREC& r) {
                return std::strncmp(r.number, s.number, sizeof r.number) == 0;
            });
        if (carried) continue;
        if (++going > kListed) continue;
        const std::string name(s.name, ::strnlen(s.name, sizeof s.name));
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
