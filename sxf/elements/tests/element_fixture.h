// The fixture the element converter tests share: a draft built in the test
// (a paper frame and layer 1 on a layer group of scale 1) and a converter
// whose features are caught with the bytes of their records instead of going
// to the SXF library, with the points, text and inner boundaries they point
// to. Records are added while the draft is open for writing; ReadDraft then
// hands it to the converter, and Convert reads and writes one element (from
// the draft still open for writing when it has not been read). A test that
// needs host files before the converter starts writes them in PrepareHost;
// one whose curves are assembled calls CatchAssemblies.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "draftreader/draftreader.h"
#include "elements/CadElement.h"
#include "sxf/SxfConverter.h"
#include "sxf/SxfRecords.h"
#include "sxf_test_util.h"

namespace sxf_element_test {

constexpr lay_trans kPaper{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
constexpr const char* kDraft = "C:\\D.DRF";

inline AffineTransform Scales(double sx, double sy, double degrees = 0) {
    return sxfgeom::MakeTransform(0, 0, sx, sy, degrees);
}

// A fill pattern file record: kind, angle (radians), line width, spacing.
inline std::string Pattern(int kind, double angle, double width, double spacing) {
    std::string r(25, '\0');
    r[0] = static_cast<char>(kind);
    std::memcpy(r.data() + 1, &angle, 8);
    std::memcpy(r.data() + 9, &width, 8);
    std::memcpy(r.data() + 17, &spacing, 8);
    return r;
}

// The size of the record of each feature kind the element converters write;
// 0 for a kind not listed.
inline size_t RecordSize(const std::string& name) {
    struct Kind {
        const char* name;
        size_t size;
    };
    static const Kind kinds[] = {
        {"POINT_MARKER", sizeof(SxfPointMarkerFeature)},
        {"LINE", sizeof(SxfLineFeature)},
        {"POLYLINE", sizeof(SxfPolylineFeature)},
        {"CIRCLE", sizeof(SxfCircleFeature)},
        {"ARC", sizeof(SxfArcFeature)},
        {"ELLIPSE", sizeof(SxfEllipseFeature)},
        {"ELLIPSE_ARC", sizeof(SxfEllipseArcFeature)},
        {"TEXT", sizeof(SxfTextFeature)},
        {"SPLINE", sizeof(SxfSplineFeature)},
        {"LINEAR_DIMENSION", sizeof(SxfLinearDimFeature)},
        {"ANGULAR_DIMENSION", sizeof(SxfAngularDimFeature)},
        {"RADIUS_DIMENSION", sizeof(SxfRadiusDimFeature)},
        {"DIAMETER_DIMENSION", sizeof(SxfDiameterDimFeature)},
        {"LABEL", sizeof(SxfLabelFeature)},
        {"BALLOON", sizeof(SxfBalloonFeature)},
        {"SFIG_LOCATE", sizeof(SxfFigureLocateFeature)},
        {"FILL_AREA_STYLE_COLOUR", sizeof(SxfCompositeCurveFeature)},
        {"FILL_AREA_STYLE_HATCHING", sizeof(SxfFillHatchFeature)},
        {"FILL_AREA_STYLE_TILES", sizeof(SxfFillTilesFeature)},
    };
    for (const Kind& k : kinds) {
        if (name == k.name) return k.size;
    }
    return 0;
}

// A caught feature: its kind, the bytes of its record, and what the record
// points to: the points of a polyline, spline, label or balloon, the text of
// a text, label or balloon, and the inner boundaries of a fill.
struct Feature {
    std::string name;
    std::vector<unsigned char> raw;
    std::vector<double> xs, ys;
    std::vector<int> inner;
    std::string text;
    template <typename T>
    T As() const {
        T t{};
        EXPECT_EQ(raw.size(), sizeof t) << name;
        std::memcpy(&t, raw.data(), std::min(raw.size(), sizeof t));
        return t;
    }
};

class ElementTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    std::string report = (root.DriveC() / "report.ini").string();
    DBCB cb{};
    std::unique_ptr<SxfConverter> conv;
    std::vector<Feature> out;
    bool draft_read = false;
    // The curve definitions handed over, by type, once CatchAssemblies is called.
    std::vector<int> assemblies;
    int next_curve = 1;
    std::function<int()> assembly_result;  // empty: the next curve number

    // Host files the converter finds when it starts; none by default.
    virtual void PrepareHost() {}
    // Checks on a feature just caught; none by default.
    virtual void Caught(const Feature&) {}
    // Checks on an element just made for a record; none by default.
    virtual void Created(const CadElement&) {}

    void SetUp() override {
        PrepareHost();
        if (HasFatalFailure()) return;
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, kDraft, 0), 0);
        SET_PFRAME(cb, 0, 0, 420, 297);
        DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
        conv = std::make_unique<SxfConverter>(nullptr, kDraft, "C:\\D.SFC", 1, "", report);
        conv->SetFeatureSink([this](const char* name, void* record) {
            Feature f;
            f.name = name;
            const auto* b = static_cast<const unsigned char*>(record);
            f.raw.assign(b, b + RecordSize(name));
            Points(f, record);
            Caught(f);
            out.push_back(std::move(f));
            return 0;
        });
    }
    // The fill tests' host: patterns 1 colour, 2 single hatching at 0 with
    // spacing 2, 3 cross hatching at 0 with spacing 2.
    void WriteFillPatterns() {
        root.WriteFile("programs/DrawLink.ini", "[DrawLink]\r\nQOB_SYMBOL_D=C:\\SYM\\\r\n");
        std::filesystem::create_directories(root.DriveC() / "SYM");
        std::ofstream(root.DriveC() / "SYM" / "PPATTERN.FIL", std::ios::binary)
            << Pattern(1, 0, 0, 0) << Pattern(2, 0, 0.25, 2) << Pattern(3, 0, 0.25, 2);
    }
    // Curve definitions are caught too: each gets the next number, or what
    // assembly_result gives.
    void CatchAssemblies() {
        conv->SetAssemblySink([this](int type, void*) {
            assemblies.push_back(type);
            return assembly_result ? assembly_result() : next_curve++;
        });
    }
    void TearDown() override {
        if (draft_read) {
            db_close(conv->Draft());
        } else {
            DB_CLOSE(cb);
        }
    }
    // The number of the record written last.
    int32_t Last() {
        DB_EOF(cb);
        int32_t number = 0;
        DB_RTN(cb, number);
        return number - 1;
    }
    // Adds a record and its rest (none when n is 0).
    int32_t AddRecord(const shape_rec& r, const void* rest = nullptr, size_t n = 0) {
        DB_EOF(cb);
        DB_WRITE_EX(cb, r);
        if (n) DB_PUT(cb, rest, static_cast<int32_t>(n));
        return Last();
    }
    // Saves the draft and reads it into the converter (index and sets); the
    // write phase then reads the members through the converter's handle.
    void ReadDraft() {
        ASSERT_EQ(DB_SAVE_LONG(cb), 0);
        DB_CLOSE(cb);
        draft_read = true;
        ASSERT_EQ(conv->ReadDraft(), 0);
        ASSERT_EQ(db_open_ex(conv->Draft(), kDraft, 1, 1), 0);
    }
    // The converter of record `n`, read; none when the record cannot be read
    // or has no converter (the test has then failed).
    std::unique_ptr<CadElement> Element(int32_t n) {
        std::unique_ptr<CadElement> e;
        ReadElement(n, e);
        return e;
    }
    void Convert(int32_t n, const AffineTransform& figure = sxfgeom::kIdentity,
                 const AffineTransform& uniform = sxfgeom::kIdentity) {
        if (std::unique_ptr<CadElement> e = Element(n)) e->Write(figure, uniform, 0, 0);
    }
    // The curve phase of one element, its numbers kept as the core keeps them.
    std::vector<int32_t> Curve(int32_t n, const AffineTransform& figure = sxfgeom::kIdentity,
                               const AffineTransform& uniform = sxfgeom::kIdentity) {
        std::vector<int32_t> numbers;
        std::unique_ptr<CadElement> e = Element(n);
        if (!e) return numbers;
        e->WriteCompositeCurves(figure, uniform, numbers);
        ElementIndexEntry* entry = conv->Index().Entry(n);
        entry->children.insert(entry->children.end(), numbers.begin(), numbers.end());
        return numbers;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Feature& f : out) names.push_back(f.name);
        return names;
    }
    std::optional<std::string> Report(const std::string& section, const std::string& key) const {
        return sxf_test::ReportValue(report, section, key);
    }
    void ReadElement(int32_t n, std::unique_ptr<CadElement>& out_element) {
        DBCB h = draft_read ? conv->Draft() : cb;
        db_seek(h, n);
        int32_t number = 0;
        ASSERT_EQ(db_rtn(h, number), 0);
        shape_rec rec{};
        ASSERT_EQ(db_read_ex2(h, rec), 0);
        std::unique_ptr<CadElement> e = conv->CreateElement(rec);
        ASSERT_TRUE(e);
        Created(*e);
        e->SetConverter(conv.get());
        e->Read(h, rec, n, PointSource::RecordRest);
        out_element = std::move(e);
    }
    // Converts record `n` alone and returns the names written.
    std::vector<std::string> Run(int32_t n) {
        out.clear();
        Convert(n);
        return Names();
    }

private:
    static void Points(Feature& f, void* record) {
        if (f.name == "POLYLINE") {
            auto* r = static_cast<SxfPolylineFeature*>(record);
            f.xs.assign(r->x, r->x + r->number);
            f.ys.assign(r->y, r->y + r->number);
        } else if (f.name == "SPLINE") {
            auto* r = static_cast<SxfSplineFeature*>(record);
            f.xs.assign(r->x, r->x + r->number);
            f.ys.assign(r->y, r->y + r->number);
        } else if (f.name == "LABEL") {
            auto* r = static_cast<SxfLabelFeature*>(record);
            f.xs.assign(r->vertex_x, r->vertex_x + r->vertex_number);
            f.ys.assign(r->vertex_y, r->vertex_y + r->vertex_number);
            f.text = r->text.str;
        } else if (f.name == "BALLOON") {
            auto* r = static_cast<SxfBalloonFeature*>(record);
            f.xs.assign(r->vertex_x, r->vertex_x + r->vertex_number);
            f.ys.assign(r->vertex_y, r->vertex_y + r->vertex_number);
            f.text = r->text.str;
        } else if (f.name == "TEXT") {
            f.text = static_cast<SxfTextFeature*>(record)->str;
        } else if (f.name == "FILL_AREA_STYLE_COLOUR") {
            auto* r = static_cast<SxfCompositeCurveFeature*>(record);
            if (r->in_id) f.inner.assign(r->in_id, r->in_id + r->d);
        } else if (f.name == "FILL_AREA_STYLE_HATCHING") {
            auto* r = static_cast<SxfFillHatchFeature*>(record);
            if (r->in_id) f.inner.assign(r->in_id, r->in_id + r->number_in);
        } else if (f.name == "FILL_AREA_STYLE_TILES") {
            auto* r = static_cast<SxfFillTilesFeature*>(record);
            if (r->in_id) f.inner.assign(r->in_id, r->in_id + r->number_in);
        }
    }
};

}  // namespace sxf_element_test
