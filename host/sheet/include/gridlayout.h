// Sheet layouts: the display-layout record Dsprgs (cell size, total width,
// layout columns) and the layout reader DB_READ that holds a numbered set of
// them, read from .rsn layout files (a small text format of our own). It
// neither draws nor scales; the sheets do.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A layout file:
//   ; comment
//   cell=<cell width>,<row height>        (pixels, 1..1000)
//   columns=<w0>,<w1>,...                 (layout column widths in cells, 1..200, at most 64 columns)
//   title=<text>                          (optional)
class Dsprgs {
public:
    int16_t CellWidth = 8;
    int16_t RowHeight = 8;
    int32_t TotalWidth = 0;        // sum of the column widths in pixels
    std::vector<int16_t> Columns;  // widths in cells
    std::string Title;

    // Changes the cell size; the total width follows the new cell width.
    void chgcsz(int height, int width);
    int ColumnCount() const { return static_cast<int>(Columns.size()); }
    // Left edge and width in pixels of a layout column (0 outside).
    int ColumnLeft(int col) const;
    int ColumnWidth(int col) const;

    // Parses layout text; false (and the record unchanged) when it is broken.
    bool Parse(const std::string& text, std::string* error = nullptr);
};

class DB_READ {
public:
    DB_READ() = default;
    // Prepares n empty layout slots (earlier layouts are dropped).
    void init_dsprgs(int n);
    // Reads layout slot i from a file (Windows path); false and an empty slot
    // when the file is missing or broken, or i is outside the slots.
    bool set_dsprgs(int i, const char* path);
    // The layout of slot i, or null when it is missing.
    Dsprgs* get_dsprgs(int i);

private:
    std::vector<std::unique_ptr<Dsprgs>> slots_;
};

namespace gridlayout {
// The layout files the notes read from host folder 10, with default contents.
struct DefaultLayout {
    const char* file;
    const char* text;
};
const std::vector<DefaultLayout>& DefaultLayouts();
// Writes the default layout files into a folder (Windows path); files that
// exist are kept. False when one cannot be written.
bool WriteDefaultLayouts(const std::string& folder);
}  // namespace gridlayout
