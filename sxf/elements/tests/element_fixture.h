// The fixture the element converter tests share: a draft built in the test
// (a paper frame and layer 1 on a layer group of scale 1) and a converter
// whose features are caught with the bytes of their records instead of going
// to the SXF library. Records are added while the draft is open for writing;
// ReadDraft then hands it to the converter, and Convert reads and writes one
// element.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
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
    };
    for (const Kind& k : kinds) {
        if (name == k.name) return k.size;
    }
    return 0;
}

// A caught feature: its kind and the bytes of its record.
struct Feature {
    std::string name;
    std::vector<unsigned char> raw;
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

    void SetUp() override {
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\D.DRF", 0), 0);
        SET_PFRAME(cb, 0, 0, 420, 297);
        DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
        conv = std::make_unique<SxfConverter>(nullptr, "C:\\D.DRF", "C:\\D.SFC", 1, "", report);
        conv->SetFeatureSink([this](const char* name, void* record) {
            Feature f;
            f.name = name;
            const auto* b = static_cast<const unsigned char*>(record);
            f.raw.assign(b, b + RecordSize(name));
            out.push_back(std::move(f));
            return 0;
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
    int32_t AddRecord(const shape_rec& r) {
        DB_EOF(cb);
        DB_WRITE_EX(cb, r);
        return Last();
    }
    void ReadDraft() {
        ASSERT_EQ(DB_SAVE_LONG(cb), 0);
        DB_CLOSE(cb);
        draft_read = true;
        ASSERT_EQ(conv->ReadDraft(), 0);
        ASSERT_EQ(db_open_ex(conv->Draft(), "C:\\D.DRF", 1, 1), 0);
    }
    // The converter of record `n`, read; none when the record cannot be read
    // or has no converter (the test has then failed).
    std::unique_ptr<CadElement> Element(int32_t n) {
        std::unique_ptr<CadElement> e;
        ReadElement(n, e);
        return e;
    }
    void Convert(int32_t n) {
        if (std::unique_ptr<CadElement> e = Element(n))
            e->Write(sxfgeom::kIdentity, sxfgeom::kIdentity, 0, 0);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Feature& f : out) names.push_back(f.name);
        return names;
    }
    void ReadElement(int32_t n, std::unique_ptr<CadElement>& out_element) {
        DBCB& h = conv->Draft();
        db_seek(h, n);
        shape_rec rec{};
        ASSERT_EQ(db_read_ex2(h, rec), 0);
        std::unique_ptr<CadElement> e = conv->CreateElement(rec);
        ASSERT_TRUE(e);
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
};

}  // namespace sxf_element_test
