// Drawings written in code for the DXF reader's tests: group lists of
// blocks, inserts, lines, arcs and lightweight polylines, the file around
// them, and a fixture that converts such a file and reads every record of the
// new draft back with its points, text, fill edges or curve points.
#pragma once
#include <initializer_list>

#include "dxfin_test_support.h"

namespace dxfin_test {

using G = std::vector<std::pair<int, std::string>>;

// One draft record as Dump reads it: the fixed record, plus the tail that its kind carries; the
// other vectors stay empty.
struct Rec {
    shape_rec r{};
    std::vector<std::pair<double, double>> pts;
    std::string text;
    std::vector<fill_dat> fill;
    std::vector<conta_point_rec> conta;
};

// Seventeen significant digits make the group text read back as the same double, e.g. 0.1 is
// written as 0.10000000000000001.
inline std::string Num(double v) {
    std::ostringstream o;
    o.precision(17);
    o << v;
    return o.str();
}

// Joins the parts in order; an empty part adds nothing, so loops can build up from an empty G.
inline G Cat(std::initializer_list<G> parts) {
    G out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline G Block(const std::string& name, double bx, double by, const G& body) {
    // The name goes in both group 2 and group 3, and the base point's z is 0; the body sits
    // between this head and ENDBLK.
    G g{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, Num(bx)}, {20, Num(by)}, {30, "0"}, {3, name}};
    g.insert(g.end(), body.begin(), body.end());
    g.push_back({0, "ENDBLK"});
    return g;
}

// Scales default to 1 and rotation to 0; without a group 66 no attributes follow the insert.
inline G Insert(const std::string& name, double x, double y, double sx = 1, double sy = 1, double rot = 0) {
    return {{0, "INSERT"}, {8, "0"},      {2, name},     {10, Num(x)},  {20, Num(y)},
            {30, "0"},     {41, Num(sx)}, {42, Num(sy)}, {50, Num(rot)}};
}

inline G Line(double xs, double ys, double xe, double ye) {
    return {{0, "LINE"}, {8, "0"},      {10, Num(xs)}, {20, Num(ys)},
            {30, "0"},   {11, Num(xe)}, {21, Num(ye)}, {31, "0"}};
}

inline G Arc(double cx, double cy, double r, double a0, double a1) {
    return {{0, "ARC"}, {8, "0"},     {10, Num(cx)}, {20, Num(cy)},
            {30, "0"},  {40, Num(r)}, {50, Num(a0)}, {51, Num(a1)}};
}

inline G Lwpoly(const std::vector<std::pair<double, double>>& pts, bool closed = false) {
    // Group 90 is taken from pts.size(), so the count always matches the vertices written below.
    G g{{0, "LWPOLYLINE"}, {8, "0"}, {90, std::to_string(pts.size())}, {70, closed ? "1" : "0"}};
    for (const auto& [x, y] : pts) {
        g.push_back({10, Num(x)});
        g.push_back({20, Num(y)});
    }
    return g;
}

// The BLOCKS section is left out when no blocks are given; there is no HEADER, so the file has no
// $ACADVER.
inline G File(const G& blocks, const G& entities) {
    G g;
    if (!blocks.empty()) {
        const G b = Section("BLOCKS", blocks);
        g.insert(g.end(), b.begin(), b.end());
    }
    const G e = Section("ENTITIES", entities);
    g.insert(g.end(), e.begin(), e.end());
    g.push_back({0, "EOF"});
    return g;
}

class Entities : public Reader {
protected:
    // Records first to Records() are read in order; a record whose read fails is skipped, not
    // added.
    std::vector<Rec> Dump(int32_t first = 1) {
        std::vector<Rec> out;
        const int32_t n = Records();
        for (int32_t i = first; i <= n; ++i) {
            // Each read needs its own seek, so records can be taken in any order.
            DB_SEEK(cb_, i);
            Rec r;
            if (DB_READ_EX(cb_, r.r) != 0) continue;
            const int16_t k = r.r.head.pkd;
            if (k == PKD_POLY || k == PKD_PCLine) {
                int32_t rest = 0;
                DB_REST_RECORD(cb_, rest);
                // Items are taken only while a whole one remains, e.g. a rest of 40 bytes gives
                // two 16-byte points and leaves 8 bytes unread.
                for (int32_t j = 0; j + 16 <= rest; j += 16) {
                    double p[2];
                    DB_GET(cb_, p, 16);
                    r.pts.push_back({p[0], p[1]});
                }
            } else if (k == PKD_CSTRING || k == PKD_STRING) {
                DB_STR_READ(cb_, r.text);
            } else if (k == PKD_CONTA) {
                int32_t rest = 0;
                DB_REST_RECORD(cb_, rest);
                for (int32_t j = 0; j + 32 <= rest; j += 32) {
                    conta_point_rec c{};
                    DB_GET(cb_, &c, 32);
                    r.conta.push_back(c);
                }
            } else if (k == PKD_FILL) {
                int32_t rest = 0;
                DB_REST_RECORD(cb_, rest);
                for (int32_t j = 0; j + 50 <= rest; j += 50) {
                    fill_dat f{};
                    DB_GET(cb_, &f, 50);
                    r.fill.push_back(f);
                }
            }
            out.push_back(std::move(r));
        }
        return out;
    }
    // Each call starts a new draft, so no records of an earlier run remain; the result is the
    // reader's return code under Convert's defaults.
    int32_t Run(const G& g, const char* eol = "\r\n") {
        NewDraft();
        Write(Text(Groups(g), eol));
        return Convert();
    }
    void Conditions(int8_t dimen) {
        dxfin_joken_rec rec;
        // Each of the 256 pens gets the pair (i + 1, i + 1), and the one layer entry is "0".
        for (int i = 0; i < 256; ++i) rec.pen[i] = {static_cast<int16_t>(i + 1), static_cast<int16_t>(i + 1)};
        rec.layer = {{"0", 1, ""}};
        rec.ChgPrm[_MLINE] = rec.ChgPrm[_IMAGE] = rec.ChgPrm[_GROUP] = 1;
        rec.ChgPrm[_DIMEN] = dimen;
        // The condition record is written whole as the binary file DXFIN.XXX in the condition
        // folder.
        std::ofstream(cond_dir_ / "DXFIN.XXX", std::ios::binary) << DXFINJOKENBYTES(rec);
    }
};

}  // namespace dxfin_test
