// The attribute pane: the boxes' table by note kind, their layout from the
// pane's size, the values read from the binder's attributes, and painting
// with the cell painter.
#include "notefw/attrwin.h"

#include <string>

#include "cellpaint.h"
#include "fontscope.h"
#include "jobinfo.h"
#include "textcut.h"

namespace {

// Bytes per box value including the terminator; longer text is cut to fit.
constexpr int kValueSize = 128;

// `kind` identifies a box for AttrNumber; `mode` 2 makes PaintRow wrap the value over two lines.
struct BoxSpec {
    int kind;
    int mode;
    int numbers[4];  // land and others, ordinary building, divided building, rights
};

// One entry per box in layout order: index i gives the box's label in Label and its place in
// Layout.
const BoxSpec kBoxes[TAttrWin::BoxCount] = {
    {2, 1, {10, 10, 10, 10}},      {27, 1, {40, 40, 40, 40}},       {4, 1, {11, 11, 11, 11}},
    {5, 1, {126, 159, 168, 179}},  {6, 1, {100, 150, 150, 170}},    {7, 1, {102, 20, 20, 172}},
    {9, 1, {115, 26, 26, 174}},    {8, 1, {114, 23, 23, 173}},      {10, 2, {118, 118, 118, 118}},
    {12, 2, {151, 151, 151, 151}}, {1000, 2, {175, 175, 175, 175}}, {15, 1, {120, 154, 163, 177}},
    {18, 1, {125, 158, 167, 178}},
};

// Picks the column of BoxSpec::numbers: kind 2 gives 1, 4 gives 2, 8 gives 3, any other kind 0.
int NoteColumn(int noteKind) {
    switch (noteKind) {
        case 2:
            return 1;
        case 4:
            return 2;
        case 8:
            return 3;
        default:
            return 0;
    }
}

// Only box 4's label depends on the note kind.
const char* Label(int box, int noteKind) {
    static const char* const labels[TAttrWin::BoxCount] = {
        "受託票No.", "発注者",         "受付日",         "更新日",         nullptr,  "申請人", "ＴＥＬ",
        "住  所",    "土地の登記目的", "建物の登記目的", "権利の登記目的", "担当者", "備  考"};
    if (box != 4) return labels[box];
    if (noteKind == 2 || noteKind == 4) return "建物の所在";
    return noteKind == 8 ? "所在" : "土地の所在";
}

// A band `h` high centred between top and bottom.
owl::TRect Band(owl::TRect r, int h) {
    // A band 12 high between 10 and 30 becomes 14 to 26; an odd height loses a pixel, 13 also
    // giving 14 to 26.
    const int mid = (r.top + r.bottom) / 2;
    r.top = mid - h / 2;
    r.bottom = mid + h / 2;
    return r;
}

}  // namespace

// ---- DataStr --------------------------------------------------------------------

DataStr::DataStr(const char* label, const owl::TRect& rect, int kind, int mode)
    : Value(new char[kValueSize]), Rect(rect), Kind(kind), Mode(mode) {
    CopyCut(Label, sizeof Label, label ? label : "");
    Value[0] = '\0';
}

DataStr::~DataStr() { delete[] Value; }

void DataStr::SetValue(const char* text) { CopyCut(Value, kValueSize, text ? text : ""); }

// ---- TAttrWin -------------------------------------------------------------------

TAttrWin::TAttrWin(owl::TWindow* parent, int left, int top, int right, int bottom, int noteKind)
    : owl::TControl(parent, 0, "", left, top, right - left, bottom - top),
      Painter(new KSGRP),
      Attributes(nullptr),
      NoteKind(noteKind) {
    Attr.Style |= WS_BORDER;
    // Layout runs first because Refresh fills the boxes Layout makes.
    Layout();
    Refresh();
}

TAttrWin::~TAttrWin() {
    Boxes.clear();
    delete Painter;
    delete Attributes;
}

const char* TAttrWin::GetClassName() { return "TAttrWin"; }

// Uses the first entry with that kind; an unknown kind gives 0, for which Refresh reads nothing.
int TAttrWin::AttrNumber(int boxKind, int noteKind) {
    for (const BoxSpec& b : kBoxes)
        if (b.kind == boxKind) return b.numbers[NoteColumn(noteKind)];
    return 0;
}

void TAttrWin::Layout() {
    const int w = Attr.W, h = Attr.H;
    // For a pane 240 high: row 20, gap 24, font 10; rows placed row-1 apart share a one-pixel
    // edge.
    const int row = h / 12, gap = row / 5 + row, mid = w / 2, left = 10, right = w - 10;
    FontHeight = h / 28;
    int top = row / 4;
    // Each box: its row's top, and whether it spans the left half, the right half or the full width.
    enum Span { Left, Right, Full };
    auto add = [&](int index, Span span) {
        const int l = span == Right ? mid - 1 : left;
        const int r = span == Left ? mid : right;
        const BoxSpec& b = kBoxes[index];
        Boxes.push_back(std::make_unique<DataStr>(Label(index, NoteKind), owl::TRect(l, top, r, top + row),
                                                  b.kind, b.mode));
    };
    add(0, Left);
    add(1, Right);
    top += row - 1;
    add(2, Left);
    add(3, Right);
    top += gap;
    add(4, Full);
    top += row - 1;
    add(5, Left);
    add(6, Right);
    top += row - 1;
    add(7, Full);
    // Boxes 8 to 12 each sit one gap below the last; only box 11 takes the left half.
    for (int i = 8; i < BoxCount; ++i) {
        top += gap;
        add(i, i == 11 ? Left : Full);
    }
}

void TAttrWin::Refresh() {
    // The attribute object holds what it read when made: a fresh one sees
    // what the attribute dialog saved since.
    delete Attributes;
    Attributes = new TBinderAttrData;
    char value[kValueSize];
    for (auto& box : Boxes) {
        value[0] = '\0';
        // A box without an attribute number keeps an empty value.
        if (const int no = AttrNumber(box->Kind, NoteKind)) Attributes->GetString(no, value, sizeof value);
        box->SetValue(value);
    }
}

void TAttrWin::Paint(owl::TDC& dc, bool erase, owl::TRect& rect) {
    // Erasing uses the painter's first colour.
    if (erase) dc.FillRect(rect, owl::TBrush(Painter->Colors[0]));
    LOGFONT lf{};
    lf.lfHeight = FontHeight;
    lf.lfCharSet = DEFAULT_CHARSET;
    CopyCut(lf.lfFaceName, sizeof lf.lfFaceName, "ＭＳ 明朝");
    TFontScope font(dc, lf);
    dc.SetBkMode(TRANSPARENT);
    for (auto& box : Boxes) PaintRow(dc, *box);
}

void TAttrWin::PaintRow(owl::TDC& dc, DataStr& box) {
    const owl::TRect& r = box.Rect;
    // The label is padded with a space on each side, and its width sets where the value part
    // starts.
    const std::string label = std::string(" ") + box.Label + " ";
    const owl::TSize ext = dc.GetTextExtent(label.c_str(), static_cast<int>(label.size()));
    const int cx = ext.cx, cy = ext.cy;
    owl::TRect value(r.left + cx, r.top, r.right, r.bottom);
    Painter->Selecter(dc, value, 4, 0, 35);
    Painter->Selecter(dc, value, 3, 0, 36);
    const owl::TRect labelPart(r.left, r.top, r.left + cx, r.bottom - 1);
    Painter->Selecter(dc, labelPart, 5, 0, 0);
    dc.DrawText(label.c_str(), -1, Band(labelPart, cy), DT_SINGLELINE | DT_VCENTER);
    // The value text is inset by one text height on each side.
    value.left += cy;
    value.right -= cy;
    // An empty value shows "..."; a mode 2 value wraps in a band twice the text height, so at most
    // two lines show.
    if (!box.Value[0])
        dc.DrawText("...", -1, Band(value, cy), DT_SINGLELINE | DT_VCENTER);
    else if (box.Mode == 2)
        dc.DrawText(box.Value, -1, Band(value, 2 * cy), DT_WORDBREAK);
    else
        dc.DrawText(box.Value, -1, value, DT_SINGLELINE | DT_VCENTER);
}
