// The report file writer, its key counters and the result texts.
#include "sxf/ConvertReport.h"

#include "win/winapi.h"

void ConvertReport::Write(const std::string& section, const std::string& key, const std::string& value) const {
    if (path_.empty()) return;
    std::string clean = value;
    for (char& c : clean) {
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';  // CP932 trail bytes are never these
    }
    WritePrivateProfileString(section.c_str(), key.c_str(), clean.c_str(), path_.c_str());
}

int ReportCounters::Next(const std::string& family) { return ++counters_[family]; }

std::string ReportCounters::NextKey(const std::string& family) {
    return family + "_" + std::to_string(Next(family));
}

bool ReportCounters::FirstTime(const std::string& id) { return fired_.insert(id).second; }

const char* ResultText(int code) {
    switch (code) {
        case 2: return "変換元ファイルが見つかりません。";
        case 3: return "変換先ディレクトリが見つかりません。";
        case 4: return "変換先ファイルに読み取り専用属性がついています。";
        case 5: return "変換設定情報の読み込みに失敗しました。";
        case 10: return "ドラフトファイルのオープンに失敗しました。";
        case 11: return "用紙情報の取得に失敗しました。";
        case 12: return "層・層グループ情報の取得に失敗しました。";
        case 20: return "図形要素情報の取得に失敗しました。";
        case 21: return "背景ラスタ情報の取得時にエラーが発生しました。";
        case 23: return "集合図形の図形整理時にエラーが発生しました。";
        case 24: return "集合図形内要素の属性調整時にエラーが発生しました。";
        case 30: return "SXFファイルのオープン処理に失敗しました。";
        case 31: return "シンボル定義ファイルのオープンに失敗しました。";
        case 32: return "層情報の書き込み時にエラーが発生しました。";
        case 33: return "色情報の書き込み時にエラーが発生しました。";
        case 34: return "線幅情報の書き込み時にエラーが発生しました。";
        case 35: return "線種情報の書き込み時にエラーが発生しました。";
        case 36: return "フォント情報の書き込み時にエラーが発生しました。";
        case 40: return "複合曲線情報の書き込み時にエラーが発生しました。";
        case 41: return "複合図形情報の書き込み時にエラーが発生しました。";
        case 42: return "部分図情報の書き込み時にエラーが発生しました。";
        case 43: return "用紙情報の書き込み時にエラーが発生しました。";
        default: return "";
    }
}
