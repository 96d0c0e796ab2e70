// The common read of every element converter and the point-list sources.
#include "elements/CadElement.h"

#include <cstring>

#include "draftreader/draftreader.h"
#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"

// Gives every element converter its common record read and shared readers for variable point
// lists. Read takes the layer, pen and line attribute block from fixed offsets of the record,
// resolving the layer through the converter when one is set; ScanAttributes registers that pen and
// layer. ReadPieces sizes the rest of a record from the chosen source and cuts it into equal
// pieces, which ReadPoints turns into points. Codes and WriteChecked use converter_ directly, so
// SetConverter must come before them.
void CadElement::Read(DBCB&, const shape_rec& rec, int32_t record, PointSource) {
    // Registering the current record first means a failure report raised later in this read names
    // this record.
    if (converter_) converter_->SetCurrentElement(record, &rec, sizeof rec);
    record_ = record;
    int16_t layer = 0;
    std::memcpy(&layer, rec.bytes + 2, 2);
    // Without a converter the raw layer number from the record stands.
    layer_ = converter_ ? converter_->ResolveExValue(record, layer) : layer;
    std::memcpy(&pen_, rec.bytes + 6, 2);
    std::memcpy(&line_, rec.bytes + 8, sizeof line_);
    // Forces a terminator into the last byte of the name, so string use stops inside the block
    // even when the record filled it.
    line_.name[sizeof line_.name - 1] = '\0';
}

void CadElement::WriteSfigOrg(const AffineTransform&, const AffineTransform&) {}

int CadElement::WriteCompositeCurves(const AffineTransform&, const AffineTransform&,
                                     std::vector<int32_t>& numbers) {
    // The base kind has no boundary curves: the list is emptied and the count is 0.
    numbers.clear();
    return 0;
}

void CadElement::ScanAttributes(DBCB&, const shape_rec&, int32_t, PointSource) {
    if (!converter_) return;
    converter_->RegisterPen(pen_, layer_, false);
}

std::vector<std::string> CadElement::ReadPieces(DBCB& h, PointSource source, size_t piece) {
    std::vector<std::string> pieces;
    int32_t size = 0;
    switch (source) {
        case PointSource::RecordRest:
            db_rest_record(h, size);
            break;
        case PointSource::PartsParameter:
            db_get_parts_prm_data_size(h, size);
            break;
        case PointSource::ExPaintArea:
            db_get_expaint_areaprm_data_size(h, size);
            break;
        case PointSource::HoleParameter:
            db_get_holeprm_data_size(h, size);
            break;
        default:
            return pieces;
    }
    // An empty or negative size gives no pieces, and so does a piece size of 0, which would
    // otherwise divide by zero below.
    if (size <= 0 || piece == 0) return pieces;
    // Integer division drops a short tail: a size of 40 with pieces of 16 gives 2 pieces, and the
    // last 8 bytes are not read.
    pieces.resize(static_cast<size_t>(size) / piece, std::string(piece, '\0'));
    const int32_t n = static_cast<int32_t>(piece);
    for (std::string& p : pieces) {
        switch (source) {
            case PointSource::RecordRest:
                db_get(h, p.data(), n);
                break;
            case PointSource::PartsParameter:
                db_get_parts_prm_data(h, p.data(), n);
                break;
            case PointSource::ExPaintArea:
                db_get_expaint_areaprm_data(h, p.data(), n);
                break;
            case PointSource::HoleParameter:
                db_get_holeprm_data(h, p.data(), n);
                break;
        }
    }
    return pieces;
}

std::vector<sxfgeom::Point> CadElement::ReadPoints(DBCB& h, PointSource source) {
    std::vector<sxfgeom::Point> points;
    // Each 16-byte piece holds two doubles, x then y.
    for (const std::string& p : ReadPieces(h, source, 16)) {
        double xy[2] = {};
        std::memcpy(xy, p.data(), sizeof xy);
        points.push_back(sxfgeom::Point{xy[0], xy[1]});
    }
    return points;
}

void CadElement::Codes(int& layer, int& colour, int& type, int& width) const {
    layer = converter_->GetLayerCode(layer_);
    colour = converter_->GetColourCode(pen_, layer_);
    type = converter_->GetLineTypeCode(line_);
    width = converter_->GetLineWidthCode(pen_);
}

void CadElement::WriteChecked(const char* feature, void* record) const {
    CheckNoText(record);
    int r = converter_->WriteFeature(feature, record);
    // Only a negative write result goes to the library-result check.
    if (r < 0) SxfConverter::CheckLibraryResult(r);
}

std::string GetSetName(const shape_rec& set) {
    // Takes the 16 bytes at offset 4. The string is cut at the first NUL and then at trailing
    // blanks, so "DOOR" followed by blanks gives "DOOR".
    std::string name(reinterpret_cast<const char*>(set.bytes + 4), 16);
    name.resize(std::strlen(name.c_str()));
    TrimRight(name);
    return name;
}
