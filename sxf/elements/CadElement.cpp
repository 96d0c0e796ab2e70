// The common read of every element converter and the point-list sources.
#include "elements/CadElement.h"

#include <cstring>

#include "draftreader/draftreader.h"
#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"

void CadElement::Read(DBCB&, const shape_rec& rec, int32_t record, PointSource) {
    if (converter_) converter_->SetCurrentElement(record, &rec, sizeof rec);
    record_ = record;
    int16_t layer = 0;
    std::memcpy(&layer, rec.bytes + 2, 2);
    layer_ = converter_ ? converter_->ResolveExValue(record, layer) : layer;
    std::memcpy(&pen_, rec.bytes + 6, 2);
    std::memcpy(&line_, rec.bytes + 8, sizeof line_);
    line_.name[sizeof line_.name - 1] = '\0';
}

void CadElement::WriteSfigOrg(const AffineTransform&, const AffineTransform&) {}

int CadElement::WriteCompositeCurves(const AffineTransform&, const AffineTransform&,
                                     std::vector<int32_t>& numbers) {
    numbers.clear();
    return 0;
}

void CadElement::ScanAttributes(DBCB&, const shape_rec&, int32_t, PointSource) {
    if (!converter_) return;
    converter_->RegisterPen(pen_, layer_, false);
    if (kind_ == 29) converter_->RegisterLineType(line_);
}

std::vector<sxfgeom::Point> CadElement::ReadPoints(DBCB& h, PointSource source) {
    std::vector<sxfgeom::Point> points;
    int32_t size = 0;
    switch (source) {
        case PointSource::RecordRest:
            db_rest_record(h, size);
            break;
        case PointSource::PartsParameter:
            db_get_parts_prm_data_size(h, size);
            break;
        default:
            return points;
    }
    if (size < 16) return points;
    points.resize(static_cast<size_t>(size) / 16);
    for (auto& p : points) {
        double xy[2] = {};
        if (source == PointSource::RecordRest) {
            db_get(h, xy, 16);
        } else {
            db_get_parts_prm_data(h, xy, 16);
        }
        p = sxfgeom::Point{xy[0], xy[1]};
    }
    return points;
}

std::string GetSetName(const shape_rec& set) {
    std::string name(reinterpret_cast<const char*>(set.bytes + 4), 16);
    name.resize(std::strlen(name.c_str()));
    TrimRight(name);
    return name;
}
