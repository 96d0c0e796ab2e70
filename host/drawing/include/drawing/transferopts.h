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
    // Entry n-1 maps file number n; 0 = no mapping. Keys "Pen<n>", "Mark<n>",
    // "Symb<n>", "Sln<n>" (n from 1) and "Font<n>" (n from 0) override entries.
    std::array<int32_t, kTableSize> pen{};
    std::array<int32_t, kTableSize> mark{};
    std::array<int32_t, kTableSize> symb{};
    std::array<int32_t, kTableSize> sln{};
    std::array<int32_t, 8> font{};
};
