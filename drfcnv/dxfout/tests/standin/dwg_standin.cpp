// Stand-in for the outside DWG converter programs (DWGSHIFTEX.EXE,
// DWGSHIFT.EXE, DSHIFTER), installed by tests under those names. It records
// its arguments beside itself in NAME.args (one a line) and, as NAME.mode
// says, writes the DWG ("write"), fails with exit code 7 ("fail") or exits 0
// without writing anything (no mode file). It converts nothing. Asked for a
// DXF (format word "DXF"), it writes the DXF beside the DWG, or where
// DWGSHIFTEX's second argument says, from the bytes after its own DWG mark.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "win/files.h"

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string FirstLine(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string line;
    std::getline(in, line);
    return line;
}

constexpr const char* kMark = "DWG stand-in\n";

// The path with its extension replaced by ext.
std::string WithExtension(const std::string& path, const char* ext) {
    const size_t dot = path.rfind('.');
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

}  // namespace

int main(int argc, char** argv) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const fs::path folder = self.parent_path();
    const std::string name = Upper(self.filename().string());
    {
        std::ofstream args(folder / (name + ".args"), std::ios::binary | std::ios::trunc);
        for (int i = 1; i < argc; ++i) args << argv[i] << '\n';
        if (!args) return 125;
    }
    const std::string mode = FirstLine(folder / (name + ".mode"));
    if (mode == "fail") return 7;
    if (mode != "write" || argc < 2) return 0;
    const bool ex = name == "DWGSHIFTEX.EXE";
    const int format = ex ? 3 : 2;
    std::string in;
    if (!win::ReadWholeFile(argv[1], in)) return 2;
    if (argc > format && std::string(argv[format]) == "DXF") {
        const std::string dxf = ex && argc > 2 ? argv[2] : WithExtension(argv[1], ".DXF");
        if (in.rfind(kMark, 0) == 0) in.erase(0, std::string(kMark).size());
        return win::WriteFileAtomic(dxf, in) ? 0 : 3;
    }
    const std::string dwg = ex && argc > 2 ? argv[2] : WithExtension(argv[1], ".DWG");
    return win::WriteFileAtomic(dwg, kMark + in) ? 0 : 3;
}
