// The fill area converters: a painted or hatched area becomes a composite
// curve of its boundary (written in the curve phase, its number kept by the
// converter as the entry's first child) and a FILL_AREA_STYLE_COLOUR or
// FILL_AREA_STYLE_HATCHING feature naming that curve.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "elements/CadElement.h"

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

    // Writes the boundary pieces (records from `first` on) as POLYLINE and
    // ARC members of the composite curve being defined.
    void WriteMembers(const std::vector<FillBoundary>& list, size_t first, const AffineTransform& curve_t,
                      const AffineTransform& second);
};

// Boundary records cut from a record's rest.
std::vector<FillBoundary> ReadFillBoundaries(DBCB& h, PointSource source, bool first_only = false);
