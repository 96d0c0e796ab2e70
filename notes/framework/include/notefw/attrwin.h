// TAttrWin, the read-only pane of a note's attribute tab: thirteen labelled
// boxes with the binder's management attributes (commission number, client,
// dates, location, applicant, registration purposes ...), chosen by the
// note kind (1 land and others, 2 ordinary building, 4 divided building,
// 8 rights). It reads the values at construction and on Refresh; it never
// writes attributes.
#pragma once
#include <memory>
#include <vector>

#include "owl/control.h"
#include "owl/geometry.h"

class KSGRP;
class TBinderAttrData;

// One labelled box.
class DataStr {
public:
    DataStr(const char* label, const owl::TRect& rect, int kind, int mode);
    ~DataStr();
    DataStr(const DataStr&) = delete;
    DataStr& operator=(const DataStr&) = delete;
    // Copies at most 127 bytes of the text, never half a character.
    void SetValue(const char* text);

    char Label[24];
    char* Value;  // 128 bytes, owned
    owl::TRect Rect;
    int Kind;
    int Mode;  // 1 one line, vertically centred; 2 word-wrapped over two lines
};

class TAttrWin : public owl::TControl {
public:
    static constexpr int BoxCount = 13;

    TAttrWin(owl::TWindow* parent, int left, int top, int right, int bottom, int noteKind);
    ~TAttrWin() override;

    // Re-reads the thirteen values; does not repaint.
    void Refresh();
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    const char* GetClassName() override;  // "TAttrWin"

    // The attribute number a box kind shows for a note kind; 0 for a kind
    // outside the table (nothing is read).
    static int AttrNumber(int boxKind, int noteKind);

    std::vector<std::unique_ptr<DataStr>> Boxes;  // in box order
    KSGRP* Painter;                               // owned
    TBinderAttrData* Attributes;                  // owned
    int NoteKind;
    int FontHeight = 0;

protected:
    void Layout();
    void PaintRow(owl::TDC& dc, DataStr& box);
};
