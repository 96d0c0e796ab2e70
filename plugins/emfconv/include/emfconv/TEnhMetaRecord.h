// TEnhMetaRecord: walks an enhanced metafile record by record, plays each record
// on the walk's DC and hands the decoded record to one virtual operation per
// kind. The base draws and converts nothing; subclasses override the slots.
#pragma once
#include <cstdint>

#include "win/emf.h"

class TEnhMetaRecord {
public:
    explicit TEnhMetaRecord(HENHMETAFILE emf);
    virtual ~TEnhMetaRecord() = default;
    TEnhMetaRecord(const TEnhMetaRecord&) = delete;
    TEnhMetaRecord& operator=(const TEnhMetaRecord&) = delete;

    // Walks the metafile on dc; bounds is where its frame goes on the DC.
    int Enumerate(HDC dc, const RECT* bounds);

    // Slot 0: plays the record, then decodes and dispatches it (nonzero: go on).
    virtual int PlayRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles);
    // Slot 1: remembers the selected pen, brush, palette, font or bitmap.
    virtual void OnSelectObject(HGDIOBJ obj);
    virtual void OnMoveTo(const POINTL*) {}
    virtual void OnLineTo(const POINTL*) {}
    virtual void OnText(const POINTL* ref, UINT align, const SIZE* extent, const char* text, int length) {}
    virtual void OnSetWorldTransform(const XFORM*) {}
    virtual void OnModifyWorldTransform(const XFORM*, DWORD mode) {}
    virtual void OnSetMapMode(int mode) {}
    virtual void OnSetWindowOrg(const POINTL*) {}
    virtual void OnSetViewportOrg(const POINTL*) {}
    virtual void OnSetWindowExt(const SIZEL*) {}
    virtual void OnSetViewportExt(const SIZEL*) {}
    virtual void OnPolygon(const EMRPOLYLINE*) {}
    virtual void OnPolyline(const EMRPOLYLINE*) {}
    virtual void OnPolylineTo(const EMRPOLYLINETO*) {}
    virtual void OnPolyPolyline(const EMRPOLYPOLYLINE*) {}
    virtual void OnPolyPolygon(const EMRPOLYPOLYGON*) {}
    virtual void OnAngleArc(const EMRANGLEARC*) {}
    virtual void OnEllipse(const EMRELLIPSE*) {}
    virtual void OnRectangle(const EMRRECTANGLE*) {}
    virtual void OnRoundRect(const EMRROUNDRECT*) {}
    virtual void OnArc(const EMRARC*) {}
    virtual void OnChord(const EMRCHORD*) {}
    virtual void OnArcTo(const EMRARCTO*) {}
    virtual void OnPie(const EMRPIE*) {}
    virtual void OnPolyDraw(const EMRPOLYDRAW*) {}
    virtual void OnSetArcDirection(const EMRSETARCDIRECTION*) {}
    virtual void OnPolygon16(const EMRPOLYLINE16*) {}
    virtual void OnPolyline16(const EMRPOLYLINE16*) {}
    virtual void OnPolylineTo16(const EMRPOLYLINETO16*) {}
    virtual void OnPolyPolyline16(const EMRPOLYPOLYLINE16*) {}
    virtual void OnPolyPolygon16(const EMRPOLYPOLYGON16*) {}
    virtual void OnPolyDraw16(const EMRPOLYDRAW16*) {}

    HENHMETAFILE metafile;  // not owned
    uint32_t walkCount = 0;
    HDC dc = nullptr;
    ENHMETAHEADER header{};
    uint32_t selectedKind = 0;  // stock index with 0x80000000, or object type, or 0
    DIBSECTION bitmapInfo{};
    uint16_t paletteEntries = 0;
    LOGPEN pen{};
    EXTLOGPEN extPen{};
    LOGBRUSH brush{};
    LOGFONT font{};

private:
    void DecodeText(HDC dc, const ENHMETARECORD* record);
};
