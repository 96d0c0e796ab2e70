// Stand-in for the outside DWG converter programs (DWGSHIFTEX.EXE,
// DWGSHIFT.EXE, DSHIFTER), installed by tests under those names. It records
// its arguments beside itself in NAME.args (one a line) and, as NAME.mode
// says, writes the DWG ("write"), fails with exit code 7 ("fail") or exits 0
// without writing anything (no mode file). It converts nothing.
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

// The DXF path with its extension replaced by ".DWG".
std::string DwgOf(const std::string& dxf) {
    const size_t dot = dxf.rfind('.');
    return (dot == std::string::npos ? dxf : dxf.substr(0, dot)) + ".DWG";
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
    const std::string dwg = name == "DWGSHIFTEX.EXE" && argc > 2 ? argv[2] : DwgOf(argv[1]);
    std::string dxf;
    if (!win::ReadWholeFile(argv[1], dxf)) return 2;
    return win::WriteFileAtomic(dwg, "DWG stand-in\n" + dxf) ? 0 : 3;
}
