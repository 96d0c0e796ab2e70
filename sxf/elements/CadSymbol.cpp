// Sheet symbols: 6000 to 6006 as one point marker each; every other symbol as
// a drawing group of its strokes from the symbol sheet, placed where the
// symbol stands, or stroke by stroke inside a parts.
#include <cstring>

#include "elements/CadComposite.h"
#include "elements/CadShapes.h"
#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"

namespace {

// Each stroke record starts with a 2-byte kind, followed by 4-byte floats, so value i sits at byte
// 2 + 4i (value 2 is bytes 10 to 13); memcpy reads it without any alignment requirement.
float StrokeValue(const unsigned char (&record)[kSymbolRecordSize], int i) {
    float v = 0;
    std::memcpy(&v, record + 2 + 4 * i, 4);
    return v;
}

// A symbol not on the sheet, or a stroke of an unknown kind, is drawn as a
// circle of this radius (symbol units) about the symbol's origin.
constexpr double kFallbackRadius = 0.5;

}  // namespace

// Numbers 6000 to 6006 give marker codes 1 to 7 and the matching factor from the table (6005 gives
// code 6 and the sixth factor). For any other number it returns false and leaves code and factor
// as they were.
bool SymbolMarker(int16_t number, int& code, double& factor) {
    static constexpr double kFactors[7] = {0.4, 0.4, 0.4, 0.4, 0.4, 0.3460207612456747, 0.5649717514124294};
    if (number < 6000 || number > 6006) return false;
    code = number - 6000 + 1;
    factor = kFactors[number - 6000];
    return true;
}

// The symbol's fields sit at fixed offsets in the record. rec_ is kept so Write can name this
// record as the current element. definition_name is cleared so a re-read symbol starts with no
// definition.
void CadSymbol::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    rec_ = rec;
    line_ = ltype_ex2{};  // every stroke is drawn solid
    size = RecordField<double>(rec, 8);
    number = RecordField<int16_t>(rec, 16);
    x = RecordField<double>(rec, 18);
    y = RecordField<double>(rec, 26);
    angle = RecordField<double>(rec, 34);
    definition_name.clear();
}

// Runs before any writing so that every pen and line type the strokes will use is already
// registered.
void CadSymbol::ScanAttributes(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    Read(h, rec, record, source);
    RegisterStrokes();
}

// The colours and the line type the strokes will use. The layer is the
// resolved one, as the strokes are written with it.
void CadSymbol::RegisterStrokes() {
    // Marker symbols register only their pen, flagged true. With no sheet, nothing is registered.
    // A number not on the sheet registers the pen flagged false plus a solid line type for the
    // fallback circle.
    int code = 0;
    double factor = 0;
    if (SymbolMarker(number, code, factor)) {
        converter_->RegisterPen(pen_, layer_, true);
        return;
    }
    SymbolSheet* sheet = converter_->SymbolSheetCursor();
    if (!sheet) return;
    SymbolHeader header;
    if (!FindSymbol(*sheet, number, header)) {
        converter_->RegisterPen(pen_, layer_, false);
        converter_->RegisterLineType(ltype_ex2{});
        return;
    }
    // The records read after FindSymbol are this symbol's strokes. Each read moves the sheet
    // cursor forward, and a short sheet ends the loop early. Kind 1 (a point marker) flags the pen
    // true; every other kind flags it false and adds a solid line type.
    for (int16_t i = 0; i < header.count; ++i) {
        unsigned char stroke[kSymbolRecordSize] = {};
        if (!NextSymbolRecord(*sheet, stroke)) break;
        int16_t kind = 0;
        std::memcpy(&kind, stroke, 2);
        if (kind == 1) {
            converter_->RegisterPen(pen_, layer_, true);
        } else {
            converter_->RegisterPen(pen_, layer_, false);
            converter_->RegisterLineType(ltype_ex2{});
        }
    }
}

// Moves to (x, y), scales both axes by size, and turns by angle. The angle is held in radians and
// passed on in degrees.
AffineTransform CadSymbol::Placement() const {
    return sxfgeom::MakeTransform(x, y, size, size, angle * sxfgeom::kRadToDeg);
}

// Returns true when there is no sheet. The user message is reported only the first time, through
// the FirstTime key, however many symbols hit this.
bool CadSymbol::SheetMissing() {
    if (converter_->SymbolSheetCursor()) return false;
    if (converter_->FirstTime("SYMBOL_SHEET_MISSING"))
        converter_->ReportMessage("USER", "SYMBOL", "シンボルシートが無い為、シンボルを出力しませんでした。");
    return true;
}

// The same transform serves as both figure and uniform, so the circle scales and moves with the
// symbol's placement.
void CadSymbol::WriteFallbackCircle(const AffineTransform& t) {
    CadCircle::WriteTemporary(converter_, layer_, pen_, sxfgeom::Point{0, 0}, kFallbackRadius, t, t);
}

// Reads count records from wherever the sheet cursor stands, which must be just after FindSymbol
// for this symbol. Point pairs are read from the floats: kind 2 is a line from 0-1 to 2-3, kind 3
// is an arc through 0-1, 2-3 and 4-5, and kind 4 is a circle at 0-1 with radius value 2.
void CadSymbol::WriteSheetStrokes(int16_t count, const AffineTransform& t) {
    using sxfgeom::Point;
    SymbolSheet* sheet = converter_->SymbolSheetCursor();
    for (int16_t i = 0; i < count; ++i) {
        unsigned char s[kSymbolRecordSize] = {};
        if (!NextSymbolRecord(*sheet, s)) break;
        int16_t kind = 0;
        std::memcpy(&kind, s, 2);
        // Pairs float k (x) with float k + 1 (y).
        auto at = [&](int k) { return Point{StrokeValue(s, k), StrokeValue(s, k + 1)}; };
        switch (kind) {
            case 1: {
                // A kind-1 stroke uses a fixed marker code, scale and angle; only its position
                // follows the transform.
                SxfPointMarkerFeature r;
                InitPointMarkerRecord(r);
                r.layer = converter_->GetLayerCode(layer_);
                r.color = converter_->GetColourCode(pen_, layer_);
                Point p = sxfgeom::ApplyTransform(t, at(0));
                r.start_x = p.x;
                r.start_y = p.y;
                r.marker_code = 3;
                r.scale = 0.1;
                r.rotate_angle = 0;
                sxfgeom::NormalizeDegrees(r.rotate_angle);
                WriteChecked("POINT_MARKER", &r);
                break;
            }
            case 2:
                CadLine::WriteTemporary(converter_, layer_, pen_, at(0), at(2), t, t);
                break;
            case 3:
                CadArc::WriteTemporary(converter_, layer_, pen_, at(0), at(2), at(4), t, t);
                break;
            case 4:
                CadCircle::WriteTemporary(converter_, layer_, pen_, at(0), StrokeValue(s, 2), t, t);
                break;
            // Each stroke of an unknown kind draws its own fallback circle at the symbol's origin.
            default:
                WriteFallbackCircle(t);
                break;
        }
    }
}

// Markers, parts members and symbols already defined are skipped here. Markers and parts members
// are written in Write, as a point marker or as strokes in place.
void CadSymbol::WriteSfigOrg(const AffineTransform& figure, const AffineTransform&) {
    definition_name.clear();
    int code = 0;
    double factor = 0;
    if (SymbolMarker(number, code, factor)) return;
    int32_t parts = 0;
    if (converter_->GetPartsId(record_, parts)) return;
    // Defined already: a symbol moved off its set's layer group comes round
    // again as a top-level entry.
    if (!converter_->GetLocName(record_).empty()) return;
    // A loose member of a group with unequal scales is detached and then defined in the identity
    // frame.
    AffineTransform outer = figure;
    if (sxfgeom::IsDifferentScale(figure) && converter_->IsLooseGroupMember(record_)) {
        converter_->Report(ReportText::DiffScaleSymbolToSheet);
        converter_->DetachFromGroup(record_);
        outer = sxfgeom::kIdentity;
    }
    if (SheetMissing()) return;
    SymbolSheet* sheet = converter_->SymbolSheetCursor();
    SymbolHeader header;
    const bool found = FindSymbol(*sheet, number, header);
    // The base is the sheet's name for the symbol, or "SYMBOL" when the symbol is not found or its
    // name is empty. If no numbered name can be made, nothing is defined, and Write later draws
    // the strokes in place.
    std::string base = found ? header.name : std::string("SYMBOL");
    if (base.empty()) base = "SYMBOL";
    std::string name;
    if (converter_->MakeNumberedAssemblyName(base + "_", name) != 0) return;
    // The definition reaches the library with its first stroke. Refused, or
    // without strokes: no definition, and the strokes are written where the
    // symbol is placed.
    DeferredFigure definition(converter_, name, 3);
    // Stroke coordinates go from symbol units through Placement, then through outer.
    AffineTransform strokes = sxfgeom::ComposeTransform(outer, Placement());
    if (!found) {
        WriteFallbackCircle(strokes);
    } else {
        WriteSheetStrokes(header.count, strokes);
    }
    if (definition.End() != SxfConverter::FigureOutcome::Written || converter_->FeaturesInAssembly() == 0)
        return;
    definition_name = definition.name();
    // A symbol missing from the sheet still gets a definition, holding only the fallback circle,
    // but it is reported differently.
    if (!found) {
        converter_->Report(ReportText::SymbolNoPattern, static_cast<int>(number));
    } else {
        converter_->Report(ReportText::SymbolAsGroup, static_cast<int>(number), base.c_str(),
                           definition_name.c_str());
    }
    // Once the name is recorded, Write emits a locate, and a later pass over this record returns
    // early.
    converter_->SetLocName(record_, definition_name);
}

void CadSymbol::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    // This comes first so that any message raised while writing refers to this record.
    converter_->SetCurrentElement(record_, &rec_, sizeof rec_);
    std::string name = converter_->GetLocName(record_);
    if (!name.empty()) {
        WriteNeutralLocate(converter_, converter_->GetLayerCode(layer_), name);
        return;
    }
    int code = 0;
    double factor = 0;
    if (SymbolMarker(number, code, factor)) {
        SxfPointMarkerFeature r;
        InitPointMarkerRecord(r);
        r.layer = converter_->GetLayerCode(layer_);
        r.color = converter_->GetColourCode(pen_, layer_);
        sxfgeom::Point p = sxfgeom::ApplyTransform(figure, sxfgeom::Point{x, y});
        r.start_x = p.x;
        r.start_y = p.y;
        r.marker_code = code;
        // For example, symbol 6000 with size 2 gets scale 2 × 0.4 = 0.8.
        r.scale = size * factor;
        r.rotate_angle = sxfgeom::TransformAngle(figure, uniform, angle) * sxfgeom::kRadToDeg;
        sxfgeom::NormalizeDegrees(r.rotate_angle);
        WriteChecked("POINT_MARKER", &r);
        return;
    }
    WriteStrokes(figure);
}

// Used for symbols that have no definition. A number not on the sheet draws one fallback circle.
void CadSymbol::WriteStrokes(const AffineTransform& outer) {
    if (SheetMissing()) return;
    SymbolSheet* sheet = converter_->SymbolSheetCursor();
    SymbolHeader header;
    AffineTransform strokes = sxfgeom::ComposeTransform(outer, Placement());
    if (!FindSymbol(*sheet, number, header)) {
        WriteFallbackCircle(strokes);
        return;
    }
    WriteSheetStrokes(header.count, strokes);
}
