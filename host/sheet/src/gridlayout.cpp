// Reading sheet layout files into Dsprgs records, and the default layout
// files of a new host root.
#include "gridlayout.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "win/files.h"

namespace {

// Base 10; the whole string must be used and the value must lie in lo..hi inclusive. Out-of-range
// input is clamped by strtol to LONG_MIN or LONG_MAX and so also fails the range.
bool ParseInt(const std::string& s, long lo, long hi, long& out) {
    // Empty strings are rejected here because strtol would read them as 0 with nothing left over.
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return *end == '\0' && out >= lo && out <= hi;
}

// Splits on commas and trims spaces, not tabs: " 12 , 7" gives "12" and "7". An empty field stays
// "" and fails ParseInt. A single trailing comma adds no field, because getline finds nothing
// after it.
std::vector<std::string> SplitComma(const std::string& s) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, ',')) {
        while (!part.empty() && part.front() == ' ') part.erase(part.begin());
        while (!part.empty() && part.back() == ' ') part.pop_back();
        parts.push_back(part);
    }
    return parts;
}

}  // namespace

// Takes the height first, the reverse of the cell= line. TotalWidth is recomputed from the
// columns: {12, 7, 5} at cell width 15 is 24 cells, 360 pixels.
void Dsprgs::chgcsz(int height, int width) {
    RowHeight = static_cast<int16_t>(height);
    CellWidth = static_cast<int16_t>(width);
    int32_t cells = 0;
    for (int16_t c : Columns) cells += c;
    TotalWidth = cells * CellWidth;
}

// Sums the widths before col: column 2 of {12, 7, 5} at 15 pixels starts at 19 × 15 = 285.
int Dsprgs::ColumnLeft(int col) const {
    if (col < 0 || col >= ColumnCount()) return 0;
    int cells = 0;
    for (int i = 0; i < col; ++i) cells += Columns[static_cast<size_t>(i)];
    return cells * CellWidth;
}

int Dsprgs::ColumnWidth(int col) const {
    if (col < 0 || col >= ColumnCount()) return 0;
    return Columns[static_cast<size_t>(col)] * CellWidth;
}

bool Dsprgs::Parse(const std::string& text, std::string* error) {
    // Parsing fills a fresh record that is moved in only at the end, so a failure anywhere leaves
    // *this as it was.
    Dsprgs out;
    bool have_cell = false;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        // number counts every line, blank and comment lines included, so the message names the
        // line as it stands in the file.
        if (error) *error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // Strips a CR so that files with CR LF endings parse.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("no '='");
        // Key and value are not trimmed: "cell = 15,16" has the unknown key "cell ", and a title
        // keeps its spaces.
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        if (key == "cell") {
            auto parts = SplitComma(value);
            long w = 0, h = 0;
            if (parts.size() != 2 || !ParseInt(parts[0], 1, 1000, w) || !ParseInt(parts[1], 1, 1000, h))
                return fail("cell needs a width and a height of 1 to 1000");
            out.CellWidth = static_cast<int16_t>(w);
            out.RowHeight = static_cast<int16_t>(h);
            have_cell = true;
        } else if (key == "columns") {
            // A later columns= line replaces an earlier one, just as a later cell= line overwrites
            // the size.
            out.Columns.clear();
            for (const std::string& p : SplitComma(value)) {
                long c = 0;
                if (!ParseInt(p, 1, 200, c)) return fail("a column width must be 1 to 200 cells");
                out.Columns.push_back(static_cast<int16_t>(c));
            }
            if (out.Columns.empty() || out.Columns.size() > 64) return fail("1 to 64 columns");
        } else if (key == "title") {
            out.Title = value;
        } else {
            return fail("unknown key " + key);
        }
    }
    if (!have_cell || out.Columns.empty()) {
        number = 0;
        return fail("cell and columns are required");
    }
    out.chgcsz(out.RowHeight, out.CellWidth);
    *this = std::move(out);
    return true;
}

void DB_READ::init_dsprgs(int n) {
    slots_.clear();
    // Zero or a negative n leaves no slots, and new slots stay null until set_dsprgs fills them.
    slots_.resize(n > 0 ? static_cast<size_t>(n) : 0);
}

bool DB_READ::set_dsprgs(int i, const char* path) {
    if (i < 0 || static_cast<size_t>(i) >= slots_.size()) return false;
    // The slot is emptied before reading, so any failure below leaves get_dsprgs returning null
    // for it. An index outside the slots returns false with nothing changed.
    slots_[static_cast<size_t>(i)].reset();
    std::string text;
    if (!path || !win::ReadWholeFile(path, text)) return false;
    auto layout = std::make_unique<Dsprgs>();
    if (!layout->Parse(text)) return false;
    slots_[static_cast<size_t>(i)] = std::move(layout);
    return true;
}

Dsprgs* DB_READ::get_dsprgs(int i) {
    if (i < 0 || static_cast<size_t>(i) >= slots_.size()) return nullptr;
    return slots_[static_cast<size_t>(i)].get();
}

namespace gridlayout {

// Cells of 15 x 16 pixels, 24 cells wide: on the default screen (1024 x 768,
// where the notes draw them 23 x 24) a note's frame and its whole menu-tab
// strip fit a 1000 x 700 note window, and every sheet fits the frame.
const std::vector<DefaultLayout>& DefaultLayouts() {
    // Built once, on the first call; a function-local static is initialized thread-safely.
    static const std::vector<DefaultLayout> layouts = {
        {"p_menu.rsn", "; program menu: two program cells a row\ncell=15,16\ncolumns=12,12\n"},
        {"dshelf.rsn", "; part list: name, program, date\ncell=15,16\ncolumns=12,7,5\n"},
        {"tkbmnu.rsn",
         "; registry-book groups: name (two columns) and three part slots\ncell=15,16\ncolumns=10,6,4,4\n"},
        {"k_menu.rsn",
         "; parcels: name (two columns) and six part slots\ncell=15,16\ncolumns=6,6,2,2,2,2,2,2\n"},
        {"zu_menu.rsn", "; drawings and documents\ncell=15,16\ncolumns=17,7\n"},
        {"tk_menu.rsn", "; application programs: two a row\ncell=15,16\ncolumns=12,12\n"},
        {"ta_main.rsn", "; note main list\ncell=15,16\ncolumns=12,7,5\n"},
        {"ta_siki1.rsn", "; list\ncell=15,16\ncolumns=12,12\n"},
        {"ta_siki.rsn", "; list\ncell=15,16\ncolumns=12,12\n"},
        {"ta_kubun.rsn", "; unit list\ncell=15,16\ncolumns=9,8,7\n"},
    };
    return layouts;
}

bool WriteDefaultLayouts(const std::string& folder) {
    std::error_code ec;
    // Creates missing parent folders too. A failure is remembered, but the files are still tried.
    std::filesystem::create_directories(win::MapPath(folder), ec);
    bool ok = !ec;
    for (const DefaultLayout& l : DefaultLayouts()) {
        // Joined with a backslash as a Windows path, which the win functions map to the host.
        std::string path = folder + "\\" + l.file;
        // Existing files, edited or not, are left as they are.
        if (std::filesystem::exists(win::MapPath(path))) continue;
        if (!win::WriteFileAtomic(path, l.text)) ok = false;
    }
    return ok;
}

}  // namespace gridlayout
