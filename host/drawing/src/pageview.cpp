// Paper names and sizes, and the page window's matrix and page areas. Only
// the JIS A and B series are standard papers; other sizes get free names.
#include "drawing/pageview.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "drawing/paperplace.h"

namespace {

struct PaperSize {
    const char* name;
    double w, h;  // landscape
};

constexpr PaperSize kPapers[] = {
    {"A0", 1189, 841}, {"A1", 841, 594}, {"A2", 594, 420}, {"A3", 420, 297}, {"A4", 297, 210},
    {"B1", 1030, 728}, {"B2", 728, 515}, {"B3", 515, 364}, {"B4", 364, 257}, {"B5", 257, 182},
};

}  // namespace

// Gives false and an empty name unless both sides are finite and positive. With std_only, each
// paper is tried within tol in landscape order, then swapped, which adds "P": 210 by 297 gives
// "A4P". Any other case gets a free name.
bool PAPER::MakeName(double w, double h, std::string& name, bool std_only, double tol) {
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) {
        name.clear();
        return false;
    }
    if (std_only) {
        for (const PaperSize& p : kPapers) {
            if (std::fabs(w - p.w) <= tol && std::fabs(h - p.h) <= tol) {
                name = p.name;
                return true;
            }
            if (std::fabs(w - p.h) <= tol && std::fabs(h - p.w) <= tol) {
                name = std::string(p.name) + "P";
                return true;
            }
        }
    }
    // One decimal per side: 100 by 50.04 gives "100.0x50.0".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1fx%.1f", w, h);
    name = buf;
    return true;
}

// Reads what MakeName writes: a series name, its "P" form with the sides swapped, or a free
// "<w>x<h>" size.
bool PAPER::Get(const std::string& name, double& w, double& h) {
    for (const PaperSize& p : kPapers) {
        if (name == p.name) {
            w = p.w;
            h = p.h;
            return true;
        }
        if (name == std::string(p.name) + "P") {
            w = p.h;
            h = p.w;
            return true;
        }
    }
    // A free size "<w>x<h>", digits and one decimal point only.
    size_t x = name.find('x');
    // An 'x' first or last leaves one side empty, so the name is refused.
    if (x == std::string::npos || x == 0 || x + 1 >= name.size()) return false;
    // Any character other than the first 'x' must be a digit or '.', so a second 'x' fails.
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (i != x && c != '.' && (c < '0' || c > '9')) return false;
    }
    w = std::strtod(name.substr(0, x).c_str(), nullptr);
    h = std::strtod(name.substr(x + 1).c_str(), nullptr);
    // "0x5" parses but is refused, since each side must be positive.
    return w > 0 && h > 0;
}

void XPSW::SetUPMtrxPRect(const MTRX& m, const RECTX& r, int) {
    page_mtrx_ = m;
    page_rect_ = r;
    page_set_ = true;
}

// Returns the 1-based number of the new area, which is the area count after the push.
uint16_t XPSW::MtrxAreaAdd(const PT* poly, int count, const MTRX& m, uint16_t page, uint8_t mtrx_no, int) {
    XPSWAREA a;
    if (poly && count > 0) a.poly.assign(poly, poly + count);
    a.mtrx = m;
    a.page = page;
    a.mtrx_no = mtrx_no;
    areas_.push_back(std::move(a));
    return static_cast<uint16_t>(areas_.size());
}

// Gives the 1-based number of the first area on the current page, or -1 if there is none.
int16_t XPSW::MtrxAreaNo() const {
    for (size_t i = 0; i < areas_.size(); ++i)
        if (areas_[i].page == page_) return static_cast<int16_t>(i + 1);
    return -1;
}

namespace {

// Holds one place per PAPERSET address, created on first use; an entry stays until ClearPaperPlace
// erases it.
std::map<const PAPERSET*, PAPERPLACE>& PaperPlaces() {
    static std::map<const PAPERSET*, PAPERPLACE> places;
    return places;
}

}  // namespace

// A null paper is ignored; a repeated paper replaces its earlier place.
void SetPaperPlace(const PAPERSET* paper, const PAPERPLACE& place) {
    if (paper) PaperPlaces()[paper] = place;
}

void ClearPaperPlace(const PAPERSET* paper) { PaperPlaces().erase(paper); }

// An unknown or null paper gets a default PAPERPLACE.
PAPERPLACE GetPaperPlace(const PAPERSET* paper) {
    const auto it = PaperPlaces().find(paper);
    return it == PaperPlaces().end() ? PAPERPLACE() : it->second;
}
