// The fill area converters: a painted or hatched area becomes a composite
// curve of its boundary (written in the curve phase, its number kept by the
// converter as the entry's first child) and a FILL_AREA_STYLE_COLOUR or
// FILL_AREA_STYLE_HATCHING feature naming that curve.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "elements/CadElement.h"
#include "sxflib/sxf_records.h"

// One 50-byte boundary record: its kind and six doubles.
struct FillBoundary {
    int16_t kind = 0;  // 2 line, 3 arc through three points, 4 circle
    double v[6] = {};
};

class CadFillArea : public CadElement {
public:
    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    int WriteCompositeCurves(const AffineTransform& figure, const AffineTransform& uniform,
                             std::vector<int32_t>& numbers) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    // The boundary as a composite curve; 0 when none was written.
    int32_t WriteCompositeCurve(const AffineTransform& figure, const AffineTransform& uniform);

    int16_t pattern = 0;
    int16_t paint = 0;
    std::vector<FillBoundary> bounds;  // all records, read for the curve phase only
    int32_t curve = -1;
    sxfgeom::Point origin;  // (0, 0) when the record holds no boundary record
    std::vector<int32_t> inner;  // hole curves (the extended fill's style 1)

    // Writes the boundary pieces (records from `first` on) as POLYLINE and
    // ARC members of the composite curve being defined.
    void WriteMembers(const std::vector<FillBoundary>& list, size_t first, const AffineTransform& curve_t,
                      const AffineTransform& second);
};

// Boundary records cut from a record's rest.
std::vector<FillBoundary> ReadFillBoundaries(DBCB& h, PointSource source, bool first_only = false);

// One area of an extended fill (its paint area or a hole): the member
// records, and the pen and line attributes of its last line-like member.
struct ExFillArea {
    std::vector<int32_t> members;
    int16_t pen = 0;
    ltype_ex2 line{};
    uint8_t flag = 0;
};

// The extended fill area: an outer boundary and holes made of other draft
// elements, filled in style 1 (colour or pattern hatching as the plain fill),
// 2 (up to four hatch line families of the element's own) or 3 (tiles of a
// hatch symbol). The curve phase writes one composite curve per area from
// the members' own converters; the placing phase writes the feature naming
// the outer curve and the hole curves.
class CadExFillArea : public CadElement {
public:
    static constexpr size_t kStyleSize = 141;  // extended data of kind -6
    static constexpr int kMaxFamilies = 4;

    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void ScanAttributes(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    int WriteCompositeCurves(const AffineTransform& figure, const AffineTransform& uniform,
                             std::vector<int32_t>& numbers) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    // The style and its details (pens of the families or of the tiles).
    void ReadFillHead(DBCB& h, const shape_rec& rec);
    // The paint area and the holes; record numbers only when asked (the
    // scan needs the attributes alone).
    void ReadAreas(DBCB& h, bool with_numbers);
    // One composite curve of the given members; 0 when there are none.
    int32_t WriteMemberCurve(const std::vector<int32_t>& members, SxfCompositeCurveFeature& rec,
                             const AffineTransform& figure, const AffineTransform& uniform);
    bool HasRotatedEllipseMember(const AffineTransform& figure, const AffineTransform& uniform);
    // A line member as a polyline of the curve; false for other kinds.
    bool WriteLineMember(int32_t member, const AffineTransform& figure);

    // Style 2 family i: pen, start offset, spacing and angle (radians).
    struct Family {
        int16_t pen = 0;
        double dx = 0, dy = 0, spacing = 0, angle = 0;
    };
    int FamilyCount() const;
    Family FamilyAt(int i) const;
    // Style 3 fields of the extended data.
    int16_t TilePen() const;
    int32_t SymbolKind() const;
    double StyleDouble(size_t offset) const;

    int16_t pattern = 1;
    int16_t paint = 1;
    int16_t style = 0;
    sxfgeom::Point origin;        // x0, y0: origin of styles 2 and 3
    sxfgeom::Point hatch_origin;  // style 1: the first boundary record's point, else (0, 0)
    unsigned char exdata[kStyleSize] = {};
    ltype_ex2 family_lines[kMaxFamilies] = {};
    int32_t outer = -1;
    std::vector<int32_t> hole_curves;
    ExFillArea area;
    std::vector<ExFillArea> holes;
    bool areas_read = false;
    int32_t area_flag = 0;
};
