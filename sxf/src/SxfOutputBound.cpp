// The bound of one run on what it hands the SXF library: the count of
// records and element writes, and the bytes a feature makes in the file,
// estimated from its values as the SFC form prints them (the P21 form writes
// the same drawing as entity instances, a few times larger). It does not
// format anything: the file is the library's.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "sxf/SxfConverter.h"

namespace {

// The comment block, record number and keyword around a feature's values.
constexpr int64_t kFrameBytes = 48;
// A code, a length or an angle with its quotes and separator.
constexpr int64_t kValueBytes = 12;
// The P21 form against the SFC form: a feature is an instance with its
// style, its layer assignment and a point instance for each point.
constexpr int64_t kP21Factor = 3;

// A real as "%f" prints it, with its separator.
int64_t RealBytes(double v) {
    double a = std::fabs(v);
    int64_t digits = 1;
    for (double p = 10; a >= p && digits < 400; p *= 10) ++digits;
    return digits + 8 + (v < 0 ? 1 : 0);
}

int64_t ListBytes(int n, const double* v) {
    int64_t bytes = kValueBytes;
    if (!v) return bytes;
    for (int i = 0; i < n; ++i) bytes += RealBytes(v[i]);
    return bytes;
}

int64_t TextBytes(const char (&s)[kSxfTextSize]) {
    return kValueBytes + static_cast<int64_t>(strnlen(s, kSxfTextSize));
}

int64_t IdBytes(int n) { return kValueBytes + 4 * static_cast<int64_t>(n > 0 ? n : 0); }

template <typename T>
const T& FeatureOf(const void* record) {
    return *static_cast<const T*>(record);
}

// The values of the features of fixed size.
struct FixedShape {
    const char* name;
    int values;
};
constexpr FixedShape kFixed[] = {
    {"POINT_MARKER", 7}, {"LINE", 8}, {"CIRCLE", 7}, {"ARC", 10}, {"ELLIPSE", 9}, {"ELLIPSE_ARC", 12},
};

int64_t SfcBytes(std::string_view n, const void* record) {
    for (const FixedShape& f : kFixed) {
        if (n == f.name) return f.values * kValueBytes;
    }
    if (n == "POLYLINE") {
        const auto& r = FeatureOf<SxfPolylineFeature>(record);
        return 5 * kValueBytes + ListBytes(r.number, r.x) + ListBytes(r.number, r.y);
    }
    if (n == "SPLINE") {
        const auto& r = FeatureOf<SxfSplineFeature>(record);
        return 6 * kValueBytes + ListBytes(r.number, r.x) + ListBytes(r.number, r.y);
    }
    if (n == "TEXT") return 12 * kValueBytes + TextBytes(FeatureOf<SxfTextFeature>(record).str);
    if (n == "SFIG_LOCATE")
        return 6 * kValueBytes + TextBytes(FeatureOf<SxfFigureLocateFeature>(record).name);
    if (n == "LINEAR_DIMENSION")
        return 44 * kValueBytes + TextBytes(FeatureOf<SxfLinearDimFeature>(record).text.str);
    if (n == "ANGULAR_DIMENSION")
        return 45 * kValueBytes + TextBytes(FeatureOf<SxfAngularDimFeature>(record).text.str);
    if (n == "RADIUS_DIMENSION")
        return 25 * kValueBytes + TextBytes(FeatureOf<SxfRadiusDimFeature>(record).text.str);
    if (n == "DIAMETER_DIMENSION")
        return 30 * kValueBytes + TextBytes(FeatureOf<SxfDiameterDimFeature>(record).text.str);
    if (n == "LABEL") {
        const auto& r = FeatureOf<SxfLabelFeature>(record);
        return 19 * kValueBytes + TextBytes(r.text.str) + ListBytes(r.vertex_number, r.vertex_x) +
               ListBytes(r.vertex_number, r.vertex_y);
    }
    if (n == "BALLOON") {
        const auto& r = FeatureOf<SxfBalloonFeature>(record);
        return 22 * kValueBytes + TextBytes(r.text.str) + ListBytes(r.vertex_number, r.vertex_x) +
               ListBytes(r.vertex_number, r.vertex_y);
    }
    if (n == "FILL_AREA_STYLE_COLOUR")
        return 4 * kValueBytes + IdBytes(FeatureOf<SxfCompositeCurveFeature>(record).d);
    if (n == "FILL_AREA_STYLE_HATCHING")
        return 32 * kValueBytes + IdBytes(FeatureOf<SxfFillHatchFeature>(record).number_in);
    if (n == "FILL_AREA_STYLE_TILES") {
        const auto& r = FeatureOf<SxfFillTilesFeature>(record);
        return 13 * kValueBytes + TextBytes(r.name) + IdBytes(r.number_in);
    }
    return 8 * kValueBytes;
}

}  // namespace

int64_t FeatureBytes(const char* name, const void* record, int format) {
    int64_t bytes = kFrameBytes + SfcBytes(name, record);
    return format == 2 ? bytes * kP21Factor : bytes;
}

OutputBound DraftRecordNeed(int32_t rest, int format) {
    // A feature's frame and up to a text's twelve values, and for the bytes
    // past the head (points, boundary pieces, text) three bytes each: a
    // point's 16 bytes print as two values (24 bytes), a boundary piece's 50
    // as one feature of its own (a line: 144 bytes), a text byte as itself.
    const int64_t tail = rest > 0 ? rest : 0;
    OutputBound need;
    need.records = 1 + tail / 50;
    need.bytes = kFrameBytes + 12 * kValueBytes + 3 * tail;
    if (format == 2) need.bytes *= kP21Factor;
    need.visits = need.records;
    return need;
}

OutputBound SxfConverter::RunBound() const {
    OutputBound b = bound_;
    b.records = std::max(b.records, 2 * draft_need_.records);
    b.bytes = std::max(b.bytes, 2 * draft_need_.bytes);
    b.visits = std::max(b.visits, 2 * 2 * draft_need_.visits);
    return b;
}

// The library holds the whole drawing until it closes the file: the bound
// is checked before a record is handed over, so that what it holds stays
// within it.
void SxfConverter::TakeRecord(int64_t bytes) {
    if (output_.passed || output_.records >= run_bound_.records || bytes > run_bound_.bytes - output_.bytes) {
        output_.passed = true;
        throw OutputBoundPassed{};
    }
    ++output_.records;
    output_.bytes += bytes;
}

void SxfConverter::TakeVisit() {
    if (output_.passed || output_.visits >= run_bound_.visits) {
        output_.passed = true;
        throw OutputBoundPassed{};
    }
    ++output_.visits;
}
