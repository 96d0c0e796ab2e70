// Fuzz target of the binder loader: a binder folder is outside input (`karvo
// note --binder`, the host's open binder). The input holds the three binder
// files (items, attributes, survey data) separated by form feeds; they are
// written into a folder of the system temporary folder and loaded. A load
// either fails with a message or gives a model that saves and loads again to
// the same files, and the menu and part views answer on it without faults.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "binder/model.h"
#include "binderdata.h"
#include "partmenus.h"
#include "win/files.h"
#include "win/hostroot.h"

namespace {

namespace fs = std::filesystem;

// Says which property broke, then stops as the fuzzer expects.
[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "binder_fuzz: check at line %d failed\n", line);
    __builtin_trap();
}

// The binder folders (Windows form) inside a host root of this run's own.
std::string WorkFolder(const char* name) {
    static const bool rooted = [] {
        const fs::path root = fs::temp_directory_path() / ("karvo-binder-fuzz-" + std::to_string(getpid()));
        std::error_code ec;
        fs::create_directories(root, ec);
        win::SetHostRoot(root);
        // The folders go when the run ends.
        static const fs::path made = root;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(made, ignored);
        });
        return true;
    }();
    (void)rooted;
    return std::string("C:\\FUZZ\\") + name;
}

std::string ReadAll(const std::string& folder) {
    std::string all;
    for (const char* name : {binder::kItemFile, binder::kAttrFile, binder::kSurveyFile}) {
        std::ifstream in(win::MapPath(folder + "\\" + name), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        all += '\f';
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string in = WorkFolder("IN"), again = WorkFolder("AGAIN"), third = WorkFolder("THIRD");
    std::error_code ec;
    for (const std::string& f : {in, again, third}) fs::remove_all(win::MapPath(f), ec);

    size_t at = 0;
    for (const char* name : {binder::kItemFile, binder::kAttrFile, binder::kSurveyFile}) {
        if (at > input.size()) break;
        size_t end = input.find('\f', at);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view part = input.substr(at, end - at);
        at = end + 1;
        if (part.empty()) continue;
        // Named as the loader names them: the folder, a backslash, the file.
        const fs::path file = win::MapPath(in + "\\" + name);
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary);
        if (!(out << part) || !out.flush()) Fail(__LINE__);
    }

    binder::Model model;
    std::string error;
    if (!binder::Load(in, model, &error)) {
        if (error.empty()) Fail(__LINE__);
        return 0;
    }
    // What loads saves and loads again; a second round gives the same files.
    if (!binder::Save(again, model)) Fail(__LINE__);
    binder::Model reloaded;
    if (!binder::Load(again, reloaded, &error)) Fail(__LINE__);
    if (!binder::Save(third, reloaded)) Fail(__LINE__);
    if (ReadAll(again) != ReadAll(third)) Fail(__LINE__);

    // The views the notes use answer on any loaded binder (the saved copy:
    // the survey data object wants its file, which a loaded binder may lack).
    TBCooNs bd(again.c_str());
    if (!bd.IsValid()) Fail(__LINE__);
    XMENUSETUPTBL(&bd);
    XMenuPart menus(&bd);
    menus.SetBGrpRec();
    char text[512];
    for (int row = 0; row < menus.GetBGrpRecCnt() && row < 64; ++row) {
        for (int entry = 0; entry < 7; ++entry) menus.GetBGrpPartNo(row, entry);
        menus.GetBGrpFullNamePlus(row, text);
    }
    XMenuProgram programs(&bd, 0);
    XCooWins wins(&bd);
    for (const binder::Menu& m : bd.model().menus) {
        const WORD index = XMENUSEARCHINDEX(m.no);
        for (int cell = 0; cell < static_cast<int>(m.cells.size()) && cell < 64; ++cell)
            programs.GetProgramNo(index, cell);
        for (int i = 0; i < wins.MenuGetPartCnt(m.no) && i < 64; ++i) wins.GetPartNoFromMenu(m.no, i);
    }
    // The system name tables answer on any loaded system data.
    for (auto& [no, rows] : bd.model().name_tables) {
        TCooNTb table(&bd, no);
        if (bd.GetType() == binder::kSystemDataType && !table.IsOpen()) Fail(__LINE__);
        for (int row = 1; row <= table.GetMax() && row < 64; ++row) {
            const std::string name = rows[static_cast<size_t>(row - 1)].name;
            // A name holding a NUL byte is looked up only up to it.
            const int found = table.GetRowNm(name.c_str(), 2);
            if (name.find('\0') == std::string::npos && (found < 1 || found > row)) Fail(__LINE__);
            table.GetCdNm(row, 2);
        }
    }
    return 0;
}
