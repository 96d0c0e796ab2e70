// The site-land stand-in: up to 255 site-land entries of a building database
// (location and land number, category code, area, site-right code, and whether
// the entry belongs to the building site). Read only by the callers here.
#pragma once

#include <string>
#include <vector>

class ZrLndDat {
public:
    int attr = 0;          // nonzero: part of the building site
    std::string address;   // location and land number
    int chimok = 0;        // land-category code
    double chiseki = 0.0;  // area
    int right = 0;         // site-right code

    int Attr() const { return attr; }
    const char* Address() const { return address.c_str(); }
    int Chimok() const { return chimok; }
    double Chiseki() const { return chiseki; }
    int Right() const { return right; }
};

class ZrLndDB {
public:
    static constexpr int kMax = 255;
    int Num() const { return static_cast<int>(entries.size()); }
    // Entry i (0 to Num()-1); false outside.
    bool GetDat(int i, ZrLndDat& out) const;

    std::vector<ZrLndDat> entries;
};
