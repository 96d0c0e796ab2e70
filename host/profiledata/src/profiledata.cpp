// The section-data library stand-in: packs, programs and data parts of the
// open binder's "Jodan" folder, the recorded program, input and data
// commands, the deletion of the cursor part (120) and the conversion of old
// observation data a binder asked for.
#include "profiledata.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "sheet.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

// The data file and the conversion request are both relative to the binder folder. Command 120 is
// the one data command that does more here than be recorded.
constexpr const char* kDataFile = "Jodan\\JdnParts.txt";
constexpr const char* kConvertRequest = "ConvStt.Go";
constexpr int kDeleteCursorPart = 120;

std::string Num(long long v) { return std::to_string(v); }

std::string Ptr(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return p ? buf : "0";
}

// XS_GETPATH's return is taken as the path length. Zero or less leaves the folder empty, which
// makes the constructor skip the file and Save refuse.
std::string BinderFolder() {
    std::string buf(4096, '\0');
    const int n = XS_GETPATH(static_cast<int>(buf.size()), buf.data(), XS_PATH_BINDER);
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(win::MapPath(path), ec);
}

// Splits on every tab and keeps empty fields, so "D\t1\t\tx\t" gives "D", "1", "", "x", "". There
// is always at least one field, so f[0] always exists.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

// Takes unsigned digits only, at most nine, so the value stays within 999999999 and cannot
// overflow an int. "0" is read, and only pack lines refuse it.
bool ParseId(const std::string& text, int& id) {
    if (text.empty() || text.size() > 9) return false;
    id = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        id = id * 10 + (c - '0');
    }
    return true;
}

}  // namespace

namespace profiledata {

std::string DataFile(const std::string& binderFolder) { return binderFolder + "\\" + kDataFile; }

const std::vector<XJuodan::Pack>& DefaultPacks() {
    static const std::vector<XJuodan::Pack> packs = {
        {1, "縦断観測", {"縦断観測(レベル)", "縦断観測(ＴＳ)", "縦断計算", "縦断図作成"}},
        {2, "横断観測", {"横断観測(レベル)", "横断観測(ＴＳ)", "横断計算", "横断図作成"}},
        {3, "縦横断計画", {"計画高計算", "土量計算", "縦横断計画図作成"}},
    };
    return packs;
}

// The outputs are cleared on entry and again on any refusal, so a refused file leaves both empty,
// as the fuzz target checks.
bool Parse(const std::string& bytes, std::vector<XJuodan::Pack>& packs, std::vector<XJuodan::Part>& parts,
           std::string* error) {
    packs.clear();
    parts.clear();
    auto fail = [&](int line, const char* why) {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        packs.clear();
        parts.clear();
        return false;
    };
    std::istringstream in(bytes);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // getline splits at LF, so both CR LF and LF endings read. A line holding only CR ends up
        // empty and is skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.find('\0') != std::string::npos) return fail(number, "a NUL byte");
        const std::vector<std::string> f = Fields(line);
        if (f[0] == "P") {
            XJuodan::Pack p;
            // A pack needs a non-zero id and a title field, which may be empty. Every field after
            // the title is a program, so "P\t5\tT" is pack 5 with no programs.
            if (f.size() < 3 || !ParseId(f[1], p.id) || p.id == 0)
                return fail(number, "a pack without its id and title");
            for (const XJuodan::Pack& q : packs)
                if (q.id == p.id) return fail(number, "a pack id given twice");
            p.title = f[2];
            p.programs.assign(f.begin() + 3, f.end());
            packs.push_back(std::move(p));
        } else if (f[0] == "D") {
            XJuodan::Part d;
            // A data part needs exactly five fields, and its pack id is not matched against the
            // packs read.
            if (f.size() != 5 || !ParseId(f[1], d.pack))
                return fail(number, "a data part without its four fields");
            d.name = f[2];
            d.program = f[3];
            d.date = f[4];
            parts.push_back(std::move(d));
        } else {
            return fail(number, "neither a pack nor a data part");
        }
    }
    return true;
}

// Packs come first, then parts, each line ended by CR LF, which is the form Parse reads back to
// the same packs and parts.
std::string Format(const std::vector<XJuodan::Pack>& packs, const std::vector<XJuodan::Part>& parts) {
    std::string out;
    for (const XJuodan::Pack& p : packs) {
        out += "P\t" + Num(p.id) + "\t" + p.title;
        for (const std::string& program : p.programs) out += "\t" + program;
        out += "\r\n";
    }
    for (const XJuodan::Part& d : parts)
        out += "D\t" + Num(d.pack) + "\t" + d.name + "\t" + d.program + "\t" + d.date + "\r\n";
    return out;
}

bool WriteSectionData(const std::string& binderFolder, const std::vector<XJuodan::Pack>& packs,
                      const std::vector<XJuodan::Part>& parts) {
    std::error_code ec;
    std::filesystem::create_directories(win::MapPath(binderFolder + "\\Jodan"), ec);
    return win::WriteFileAtomic(DataFile(binderFolder),
                                Format(packs.empty() ? DefaultPacks() : packs, parts));
}

}  // namespace profiledata

XJuodan::XJuodan() : folder_(BinderFolder()) {
    hostenv::RecordCall("XJuodan::XJuodan", {folder_});
    packs_ = profiledata::DefaultPacks();
    std::string bytes;
    if (!folder_.empty() && win::ReadWholeFile(profiledata::DataFile(folder_), bytes)) {
        std::vector<Pack> packs;
        std::vector<Part> parts;
        if (profiledata::Parse(bytes, packs, parts)) {
            // A readable file replaces the library's packs only when it holds pack lines, but its
            // parts are always taken, even when there are none.
            if (!packs.empty()) packs_ = std::move(packs);
            parts_ = std::move(parts);
        } else {
            // A broken file is shown as no data and never written over.
            readable_ = false;
        }
    }
    PackCnt = static_cast<int>(packs_.size());
    // The first pack starts out selected, so the program and data lists show it before any
    // SetPackId.
    if (!packs_.empty()) selected_ = packs_[0].id;
    // Runs after loading, so the conversion adds to the file's parts and is refused when the file
    // was broken.
    Convert();
}

XJuodan::~XJuodan() = default;

void XJuodan::Convert() {
    if (folder_.empty() || !Exists(folder_ + "\\" + kConvertRequest) || !readable_ || packs_.empty()) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char date[16];
    // The conversion date as YYYY/MM/DD. Each part is taken modulo its width, so the text always
    // fits the 16-byte buffer.
    std::snprintf(date, sizeof date, "%04u/%02u/%02u", static_cast<unsigned>(now.wYear) % 10000u,
                  static_cast<unsigned>(now.wMonth) % 100u, static_cast<unsigned>(now.wDay) % 100u);
    // The part count before the additions, kept so they can be rolled back if the save fails.
    const size_t before = parts_.size();
    const struct {
        const char* file;
        const char* name;
    } old[] = {{"Judan_lv.db", "縦断観測(レベル)"}, {"Judan_ts.db", "縦断観測(ＴＳ)"}};
    for (const auto& o : old)
        if (Exists(folder_ + "\\Jodan\\" + o.file))
            parts_.push_back({packs_[0].id, o.name, "縦断観測", date});
    // On a failed save the added parts are dropped and the request file stays, so the next XJuodan
    // on the binder tries again.
    if (!Save()) {
        parts_.resize(before);
        return;
    }
    // Records the number of parts added, which is 0 when no old file exists; the request is
    // removed in that case too.
    hostenv::RecordCall("XJuodan::Convert", {Num(static_cast<long long>(parts_.size() - before))});
    DeleteFile((folder_ + "\\" + kConvertRequest).c_str());
}

// A file that failed to parse is never written over, and nothing is written without a binder
// folder.
bool XJuodan::Save() {
    if (!readable_ || folder_.empty()) return false;
    return profiledata::WriteSectionData(folder_, packs_, parts_);
}

int XJuodan::PackId(int i) const { return i >= 0 && i < PackCnt ? packs_[static_cast<size_t>(i)].id : 0; }

const char* XJuodan::PackTitle(int i) const {
    return i >= 0 && i < PackCnt ? packs_[static_cast<size_t>(i)].title.c_str() : "";
}

void XJuodan::SetPackId(int id, int mode) {
    hostenv::RecordCall("XJuodan::SetPackId", {Num(id), Num(mode)});
    selected_ = id;
    mode_ = mode;
}

namespace {
const XJuodan::Pack* FindPack(const std::vector<XJuodan::Pack>& packs, int id) {
    for (const XJuodan::Pack& p : packs)
        if (p.id == id) return &p;
    return nullptr;
}
}  // namespace

int XJuodan::ProRowCnt() const {
    const Pack* p = FindPack(packs_, selected_);
    // Programs go two to a row, so an odd count leaves the last row's second column empty: 3
    // programs give 2 rows, and ProName(1, 1) gives "".
    return p ? static_cast<int>((p->programs.size() + 1) / 2) : 0;
}

const char* XJuodan::ProName(int row, int col) const {
    const Pack* p = FindPack(packs_, selected_);
    if (!p || row < 0 || col < 0 || col > 1) return "";
    const size_t i = static_cast<size_t>(row) * 2 + static_cast<size_t>(col);
    return i < p->programs.size() ? p->programs[i].c_str() : "";
}

int XJuodan::ProInput(owl::TWindow* note, int row, int col) {
    hostenv::RecordCall("XJuodan::ProInput",
                        {Ptr(note), Num(selected_), Num(row), Num(col), ProName(row, col)});
    return hostenv::ScriptedResult("XJuodan::ProInput", 1);
}

// Maps a row of the selected pack's list to its index among all parts. With parts of packs 1, 2, 1
// and pack 1 selected, row 1 is index 2.
int XJuodan::PartIndex(int row) const {
    if (row < 0) return -1;
    int seen = 0;
    for (size_t i = 0; i < parts_.size(); ++i)
        if (parts_[i].pack == selected_ && seen++ == row) return static_cast<int>(i);
    return -1;
}

const XJuodan::Part* XJuodan::PartAt(int row) const {
    const int i = PartIndex(row);
    return i < 0 ? nullptr : &parts_[static_cast<size_t>(i)];
}

int XJuodan::DataCnt() const {
    int n = 0;
    for (const Part& d : parts_)
        if (d.pack == selected_) ++n;
    return n;
}

const char* XJuodan::DataName(int row) const {
    const Part* d = PartAt(row);
    return d ? d->name.c_str() : "";
}

const char* XJuodan::DataProName(int row) const {
    const Part* d = PartAt(row);
    return d ? d->program.c_str() : "";
}

const char* XJuodan::DataDate(int row) const {
    const Part* d = PartAt(row);
    return d ? d->date.c_str() : "";
}

int XJuodan::DataInput(owl::TWindow* note, int row) {
    hostenv::RecordCall("XJuodan::DataInput", {Ptr(note), Num(selected_), Num(row), DataName(row)});
    return hostenv::ScriptedResult("XJuodan::DataInput", 1);
}

int XJuodan::DataCommand(owl::TWindow* note, int code) {
    // The library follows the host's half-width rule unless it is suspended:
    // the record says which held.
    hostenv::RecordCall("XJuodan::DataCommand", {Ptr(note), Num(code), Num(selected_),
                                                 GlobalFindAtom("HANKAKU_SLEEP") ? "sleep" : "awake"});
    // A script for this command's code wins over one for the plain name; with neither, the result
    // is 1.
    int result = hostenv::ScriptedResult("XJuodan::DataCommand " + Num(code),
                                         hostenv::ScriptedResult("XJuodan::DataCommand", 1));
    // A result of 0 stops even command 120 before it deletes anything.
    if (result == 0 || code != kDeleteCursorPart) return result;
    // The part under the data-list window's cursor, when there is one.
    auto* list = dynamic_cast<TMSheet*>(DataListWnd);
    // The sheet's cursor row is read as a row of the selected pack. No sheet, a window of another
    // kind or a row past the list gives 0.
    const int index = list ? PartIndex(list->GetCell().row) : -1;
    if (index < 0) return 0;
    // The removed part is kept so that a failed save can put it back at its index, leaving the
    // list as the file still has it.
    const Part removed = parts_[static_cast<size_t>(index)];
    parts_.erase(parts_.begin() + index);
    if (!Save()) {
        parts_.insert(parts_.begin() + index, removed);
        return 0;
    }
    return result;
}
