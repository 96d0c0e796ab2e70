// The form-template lists: the titles of one list file and the default lists
// a new host root gets.
#include "formtemplates.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <vector>

#include "win/files.h"
#include "win/profile.h"
#include "win/sjis.h"

namespace {

bool ParseCell(const std::string& key, int& row, int& col) {
    const size_t comma = key.find(',');
    if (comma == std::string::npos) return false;
    const char* b = key.data();
    auto r1 = std::from_chars(b, b + comma, row);
    auto r2 = std::from_chars(b + comma + 1, b + key.size(), col);
    return r1.ec == std::errc() && r1.ptr == b + comma && r2.ec == std::errc() && r2.ptr == b + key.size() &&
           row >= 0 && col >= 0;
}

struct DefaultList {
    const char* name;
    std::vector<const char*> titles;  // row by row, two a row
};

}  // namespace

REGSTEMP::REGSTEMP(const char* path) {
    win::Profile ini;
    if (!path || !ini.Load(win::MapPath(path))) return;
    for (const std::string& key : ini.Keys("Templates")) {
        int row = 0, col = 0;
        auto value = ini.Get("Templates", key);
        if (value && !value->empty() && ParseCell(key, row, col))
            titles_.emplace(std::make_pair(row, col), *value);
    }
}

int REGSTEMP::GetTitle(int row, int col, char* out, int size) const {
    if (!out || size <= 0) return 0;
    out[0] = '\0';
    auto it = titles_.find({row, col});
    if (it == titles_.end()) return 0;
    const std::string cut = sjis::Cut(it->second, static_cast<size_t>(size - 1));
    std::memcpy(out, cut.c_str(), cut.size() + 1);
    return static_cast<int>(cut.size());
}

namespace formtemplates {

bool WriteDefaults(const std::string& folder) {
    const DefaultList lists[] = {
        {kApplicationList,
         {"土地地目変更登記申請書", "土地分筆登記申請書", "土地合筆登記申請書", "地積更正登記申請書",
          "建物表題登記申請書", "建物滅失登記申請書"}},
        {kStandardList, {"委任状", "地積測量図", "現地案内図", "境界確認書"}},
    };
    std::error_code made;
    std::filesystem::create_directories(win::MapPath(folder), made);
    for (const DefaultList& list : lists) {
        const std::filesystem::path file = win::MapPath(folder + "\\" + list.name);
        if (std::filesystem::exists(file)) continue;
        win::Profile ini;
        for (size_t i = 0; i < list.titles.size(); ++i)
            ini.Set("Templates", std::to_string(i / 2) + "," + std::to_string(i % 2), list.titles[i]);
        if (!ini.Save(file)) return false;
    }
    return true;
}

}  // namespace formtemplates
