// The exchange-file read conditions VXRJKN_READ: the path of the VXR file to
// read, the number tables for pens, plot marks, symbols and special lines, the
// font table and the keep-paper option. Stored in the INI file "VXRJKN.INI" of
// host folder 13, section [VXRJKN_READ]; the host (or a test) saves them before
// it calls the reader, which loads them by default construction.
#pragma once
#include <array>
#include <cstdint>
#include <string>

class VXRJKN_READ {
public:
    static constexpr size_t kTableSize = 256;

    // Loads the stored conditions; missing keys keep the defaults: empty path,
    // identity tables (entry n-1 = n), fonts 0-7 to themselves, keep-paper off.
    VXRJKN_READ();

    // Writes every condition to the store; false when it cannot be written.
    bool Save() const;
    // The store file in Windows form (host folder 13 + "\VXRJKN.INI").
    static std::string StoreFile();

    std::string path;
    bool keep_paper = false;
    // Figures keep their line type as an attribute instead of being broken
    // into dash pieces (key "KeepLineType").
    bool keep_lntype = false;
    // Entry n-1 maps file number n; 0 = no mapping. Keys "Pen<n>", "Mark<n>",
    // "Symb<n>", "Sln<n>" (n from 1) and "Font<n>" (n from 0) override entries.
    std::array<int32_t, kTableSize> pen{};
    std::array<int32_t, kTableSize> mark{};
    std::array<int32_t, kTableSize> symb{};
    std::array<int32_t, kTableSize> sln{};
    std::array<int32_t, 8> font{};
};

// The exchange-file write conditions VXRJKN_WRITE, one object for both VXR
// writer generations: the path of the VXR file to write, the clip and
// rotation-offset switches, the pen source, the number tables (entry n-1 gives
// the number written for drawing number n) and font table, and the switches
// for plot marks, symbols and special lines. Stored beside the read
// conditions in "VXRJKN.INI", section [VXRJKN_WRITE]; keys "Path", "Clip",
// "RotOffset", "RotAngle", "PenByWidth", "MarkAsFigure", "SymbAsFigure",
// "SlnAsGroup", "MarkSize0" and the table keys of VXRJKN_READ.
class VXRJKN_WRITE {
public:
    static constexpr size_t kTableSize = VXRJKN_READ::kTableSize;

    // Loads the stored conditions; missing keys keep the defaults: empty path,
    // clipping on, no rotation offset, pens by colour, identity tables, fonts
    // 0-7 to themselves, every figure switch off.
    VXRJKN_WRITE();
    bool Save() const;

    std::string path;
    bool clip = true;
    bool rot_offset = false;
    double rot_angle = 0.0;  // radians
    bool pen_by_width = false;
    bool mark_as_figure = false;
    bool symb_as_figure = false;
    bool sln_as_group = false;
    bool mark_size0 = false;
    std::array<int32_t, kTableSize> pen{};
    std::array<int32_t, kTableSize> mark{};
    std::array<int32_t, kTableSize> symb{};
    std::array<int32_t, kTableSize> sln{};
    std::array<int32_t, 8> font{};
};
