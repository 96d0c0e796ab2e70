// The exports of EmfConv: EmfConvToDem turns a metafile file into the elements
// of one new block, through the converter TEnhMetaRecordDem. The metafile
// functions class and the record viewer are not here.
#pragma once
#include <cstdint>

#include "drawing/elemstore.h"
#include "drawing/pageview.h"
#include "emfconv/TEnhMetaRecord.h"

#define EMFCONV_EXPORT __attribute__((visibility("default")))

// Converts the metafile at `path` into elements of one new block of `kind`,
// fitted into `area` (drawing coordinates); the block number, or 0xFFFF.
// Elements past what one block can number are left out, and the user is told
// how many.
extern "C" EMFCONV_EXPORT int EmfConvToDem(DEM* dem, XPSW* page, const char* path, unsigned char kind,
                                           const RECTX& area);

class EMFCONV_EXPORT TEnhMetaRecordDem : public TEnhMetaRecord {
public:
    // Creates the block (undo off, flag 0x80) and stores its number in *block.
    TEnhMetaRecordDem(DEM* dem, XPSW* page, HENHMETAFILE emf, const RECTX& device_rect, unsigned char kind,
                      uint16_t* block);

    int PlayRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles) override;
    void OnMoveTo(const POINTL*) override;
    void OnLineTo(const POINTL*) override;
    void OnText(const POINTL* ref, UINT align, const SIZE* extent, const char* text, int length) override;
    void OnSetWorldTransform(const XFORM*) override;
    void OnModifyWorldTransform(const XFORM*, DWORD mode) override;
    void OnSetMapMode(int mode) override;
    void OnSetWindowOrg(const POINTL*) override;
    void OnSetViewportOrg(const POINTL*) override;
    void OnSetWindowExt(const SIZEL*) override;
    void OnSetViewportExt(const SIZEL*) override;
    void OnPolygon(const EMRPOLYLINE*) override;
    void OnPolyline(const EMRPOLYLINE*) override;
    void OnPolylineTo(const EMRPOLYLINETO*) override;
    void OnPolyPolyline(const EMRPOLYPOLYLINE*) override;
    void OnPolyPolygon(const EMRPOLYPOLYGON*) override;
    void OnAngleArc(const EMRANGLEARC*) override {}
    void OnEllipse(const EMRELLIPSE*) override;
    void OnRectangle(const EMRRECTANGLE*) override;
    void OnRoundRect(const EMRROUNDRECT*) override {}
    void OnArc(const EMRARC*) override;
    void OnChord(const EMRCHORD*) override;
    void OnArcTo(const EMRARCTO*) override;
    void OnPie(const EMRPIE*) override;
    void OnPolyDraw(const EMRPOLYDRAW*) override {}
    void OnSetArcDirection(const EMRSETARCDIRECTION*) override;
    void OnPolygon16(const EMRPOLYLINE16*) override;
    void OnPolyline16(const EMRPOLYLINE16*) override;
    void OnPolylineTo16(const EMRPOLYLINETO16*) override;
    void OnPolyPolyline16(const EMRPOLYPOLYLINE16*) override;
    void OnPolyPolygon16(const EMRPOLYPOLYGON16*) override;
    void OnPolyDraw16(const EMRPOLYDRAW16*) override {}

    DEM* dem;
    XPSW* page;
    RECTX area;
    MTRX baseMatrix, worldMatrix, pageMatrix;
    uint16_t* blockOut;
    PT currentPoint;
    POINTL windowOrg{}, viewportOrg{};
    SIZEL windowExt{}, viewportExt{};
    int arcDirection = AD_COUNTERCLOCKWISE;
    // Elements the block refused (it holds no more than its element numbers
    // can tell apart): left out of the conversion.
    uint64_t leftOut = 0;

private:
    enum class Kind { Polyline, PolylineTo, Polygon };
    MTRX Current() const;
    PT Map(double x, double y) const;
    void BaseMapping();
    void RebuildPageMatrix();
    template <class P>
    void AddPoly(const P* points, size_t count, Kind kind);
    template <class R, class P>
    void AddPolyPoly(const R* record, const P* points, Kind kind);
    void AddArc(const EMRARC* record);
    bool SolidBrush() const { return brush.lbStyle == BS_SOLID; }
    uint16_t Block() const { return *blockOut; }
    // Counts an element the store refused.
    void CountRefused(uint32_t element);
};
