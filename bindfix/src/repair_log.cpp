// Log texts of the repair tool, built in memory and appended to a log file in
// one write, so a block is never split by the file layer. Which file gets
// which block, and when, is the dialog's business.
#include "repair_log.h"

#include <cstdio>

#include "repair_kinds.h"
#include "win/files.h"
#include "win/sjis.h"

namespace repairlog {

std::string BlockHead(const std::string& title) {
    // The caller's title ends in " [", which puts the time stamp in brackets closed by "]".
    return RuleLine() + title + LogTimeStamp() + "]\n" + RuleLine();
}

std::string ListText(const std::vector<std::string>& headers, const Rows& rows) {
    // The header line starts with ">", like every row line.
    std::string text = ">";
    for (const auto& h : headers) text += "\"" + h + "\",";
    for (const auto& row : rows) {
        text += "\n>";
        for (size_t i = 0; i < headers.size(); ++i)
            text += "\"" + (i < row.size() ? sjis::Cut(row[i], 511) : std::string()) + "\",";
    }
    return text + "\n";
}

std::string InfoBlock(const std::vector<std::string>& headers, const Rows& rows, unsigned binder_folders) {
    char result[160];
    // The managed count is the number of rows; the caller counts the binder folders.
    std::snprintf(result, sizeof result, "    結果：<管理バインダー数：%d>  <実体バインダー数：%u>",
                  static_cast<int>(rows.size()), binder_folders);
    return BlockHead("◆ 管理情報の表示 [") + ListText(headers, rows) + "\n" + result + "\n\n";
}

std::string CheckBlock(const std::vector<std::string>& headers, const Rows& rows) {
    std::string text = BlockHead("◆ 管理データのチェック [");
    // A check with no rows writes a single no-error line and no list.
    if (rows.empty()) return text + "    結果：異常なし\n\n";
    char result[96];
    std::snprintf(result, sizeof result, "    結果：%d個のエラーがあります。", static_cast<int>(rows.size()));
    return text + ListText(headers, rows) + result + "\n\n";
}

std::string RepairBlock(const std::vector<std::string>& headers, const Rows& rows) {
    // An empty repair gives an empty string, so nothing is appended to the log.
    if (rows.empty()) return {};
    char result[96];
    std::snprintf(result, sizeof result, "    結果：%d個のエラーを修復しました。",
                  static_cast<int>(rows.size()));
    return BlockHead("◆ 管理データの修復 [") + ListText(headers, rows) + result + "\n\n";
}

std::string CrLf(const std::string& text) {
    std::string bytes;
    for (char c : text) {
        // A CR goes before every LF, so text that already holds "\r\n" becomes "\r\r\n".
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}

bool AppendLog(const std::string& file, const std::string& text) {
    const std::string bytes = CrLf(text);
    // Binary append mode keeps the C runtime from translating the line ends again and creates a
    // missing file.
    FILE* f = win::OpenFile(file, "ab");
    if (!f) return false;
    bool ok = win::WriteBytes(f, bytes.data(), bytes.size());
    // The file is closed even after a failed write; success needs both the write and the close to
    // succeed.
    return std::fclose(f) == 0 && ok;
}

}  // namespace repairlog
