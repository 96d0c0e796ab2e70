// The element converters: one object per draft record, created by the
// converter's factory, pointed back at the converter, read from its record
// and written into the current assembly, then destroyed. CadElement holds
// what every kind reads (record number, resolved layer, pen, the 299-byte
// line attribute block); the composite kinds add their definition writes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "draftdb/records.h"
#include "elements/Geometry.h"

class SxfConverter;

// Where a variable point list comes from.
enum class PointSource : int { RecordRest = 0, PartsParameter = 1, ExPaintArea = 2, HoleParameter = 3 };

using sxfgeom::AffineTransform;

class CadElement {
public:
    explicit CadElement(int16_t kind) : kind_(kind) {}
    virtual ~CadElement() = default;
    CadElement(const CadElement&) = delete;
    CadElement& operator=(const CadElement&) = delete;

    // The common read: the current record for the failure report, record
    // number, resolved layer, pen and line attributes.
    virtual void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source);
    virtual void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
                       int flag) = 0;

    // Composite kinds: the composite-figure definition (circled texts, marks,
    // sets, symbols, rasters, parts).
    virtual void WriteSfigOrg(const AffineTransform& figure, const AffineTransform& uniform);
    // Fill areas: the boundary composite curves; returns how many were
    // written and their numbers (a failed curve is never listed).
    virtual int WriteCompositeCurves(const AffineTransform& figure, const AffineTransform& uniform,
                                     std::vector<int32_t>& numbers);
    // Marks, symbols and extended fill areas register what they draw.
    virtual void ScanAttributes(DBCB& h, const shape_rec& rec, int32_t record, PointSource source);

    void SetConverter(SxfConverter* c) { converter_ = c; }
    SxfConverter* converter() const { return converter_; }
    int16_t kind() const { return kind_; }
    int32_t record() const { return record_; }
    int32_t layer() const { return layer_; }
    int16_t pen() const { return pen_; }
    const ltype_ex2& line_attributes() const { return line_; }

    // The whole point list of a record from its source: every point the
    // reader holds, however many (16 bytes each; a rest below 16 gives none).
    static std::vector<sxfgeom::Point> ReadPoints(DBCB& h, PointSource source);
    // The same for pieces of any size: the rest of the record cut into
    // pieces of `piece` bytes (a shorter tail is not read).
    static std::vector<std::string> ReadPieces(DBCB& h, PointSource source, size_t piece);

    // Temporary elements made by other converters take their layer, pen and
    // line attributes from their maker.
    void SetAttributes(int32_t layer, int16_t pen, const ltype_ex2& line) {
        layer_ = layer;
        pen_ = pen;
        line_ = line;
    }

    // The four codes of the attribute head: layer, colour, line type, width.
    void Codes(int& layer, int& colour, int& type, int& width) const;

protected:
    template <typename R>
    void FillCodes(R& r) const {
        Codes(r.layer, r.color, r.type, r.line_width);
    }
    // CheckNoText, the write, and the library result check.
    void WriteChecked(const char* feature, void* record) const;
    void ApplyLayerOverride(int32_t layer) {
        if (layer > 0) layer_ = layer;
    }

    int16_t kind_;
    int32_t record_ = 0;
    int32_t layer_ = 0;
    int16_t pen_ = 0;
    ltype_ex2 line_{};
    SxfConverter* converter_ = nullptr;
};

// The draft's background raster, embedded in the converter.
struct BackRasterData {
    std::string file;
    int32_t dx = 0, dy = 0;
    uint8_t mono = 0, red = 0, green = 0, blue = 0;
    double sizes[2] = {};        // y, x in pixels
    double resolutions[2] = {};  // y, x in dots per metre
};

class CadBackRaster : public CadElement {
public:
    CadBackRaster() : CadElement(20) {}
    // The composite figure of the accepted background raster (written once
    // at the end of the figure phase) and its placement on the sheet.
    void WriteSfigOrg(const AffineTransform& figure, const AffineTransform& uniform) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer, int flag) override;
    BackRasterData data;
    bool accepted = false;
    std::string composite;  // the composite figure's name; empty until written
};

// The 16-character group name of a set record with trailing blanks cut.
std::string GetSetName(const shape_rec& set);
