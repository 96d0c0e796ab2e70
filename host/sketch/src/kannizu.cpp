// The sketch window: tool bar, information windows, view state and the
// drawing of the shown parts' outlines and points.
#include "kannizu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "binderdata.h"
#include "hostenv/hostenv.h"
#include "owl/gdiobjects.h"

namespace {

// Blank space kept on each side of the drawn outlines inside the drawing area.
constexpr int kMargin = 48;
constexpr int kPickMessage = 1126;
constexpr int kPickGroupMessage = 1127;
constexpr int kLegendLine = 16;
constexpr int kLegendWidth = 200;

// One shown part with its outline's points, in the order its attribute items give them.
struct Outline {
    DWORD part;
    std::vector<const binder::Point*> points;
};

// The outlines of the parts, in order, each with the points its attribute
// items name (numbers the binder has no point for are passed over).
std::vector<Outline> Outlines(const TBCooNs* bd, const std::vector<DWORD>& parts) {
    std::vector<Outline> out;
    if (!bd) return out;
    const binder::Model& m = bd->model();
    for (DWORD handle : parts) {
        const binder::Part* p = m.FindPart(handle);
        if (!p) continue;
        Outline o{handle, {}};
        // Items are read as k = 1, 2, 3 ... and reading stops at the first missing k, so a gap in
        // the numbering ends the outline there.
        for (int k = 1;; ++k) {
            auto it = p->items.find({KNZ_OUTLINE_BLOCK, KNZ_OUTLINE_RECORD, k});
            if (it == p->items.end()) break;
            // A non-numeric item reads as 0, so it matches only a point numbered 0. An item such
            // as "x" is passed over when no such point exists.
            const int no = std::atoi(it->second.c_str());
            // Every binder point with this number is added, so two points sharing a number both
            // join the outline.
            for (const binder::Point& pt : m.points)
                if (pt.no == no) o.points.push_back(&pt);
        }
        out.push_back(std::move(o));
    }
    return out;
}

// Survey coordinates (x north, y east) to the client area below the tool bar.
struct Mapping {
    double minY = 0, maxX = 0, scale = 1;
    int left = 0, top = 0;
    // Survey y runs to the right. Survey x is flipped, so north is up, because screen y grows
    // downward.
    owl::TPoint operator()(const binder::Point& p) const {
        return owl::TPoint(left + static_cast<int>((p.y - minY) * scale + 0.5),
                           top + static_cast<int>((maxX - p.x) * scale + 0.5));
    }
};

// Fits the bounding box of all the outlines' points into the area less kMargin on each side,
// keeping one scale for both axes. For example, points spanning 0..100 in x and y with an area 400
// wide and 272 tall starting at top 28: sx = 304/100 = 3.04 and sy = 176/100 = 1.76, so scale =
// 1.76, left = 48 + (304 - 176)/2 = 112 and top = 28 + 48 = 76.
Mapping Fit(const std::vector<Outline>& outlines, const owl::TRect& area) {
    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
    for (const Outline& o : outlines)
        for (const binder::Point* p : o.points) {
            minX = std::min(minX, p->x);
            maxX = std::max(maxX, p->x);
            minY = std::min(minY, p->y);
            maxY = std::max(maxY, p->y);
        }
    Mapping m;
    // Only true when there are no points at all. The default mapping (scale 1, offsets 0) is
    // returned then.
    if (minX > maxX) return m;
    // The 1e-9 floor avoids dividing by zero when all points share an x or a y value.
    const double w = std::max(maxY - minY, 1e-9), h = std::max(maxX - minX, 1e-9);
    // Clamping to 1 keeps the scale positive when the area is smaller than the two margins.
    const double sx = std::max(area.Width() - 2 * kMargin, 1) / w,
                 sy = std::max(area.Height() - 2 * kMargin, 1) / h;
    m.scale = std::min(sx, sy);
    m.minY = minY;
    m.maxX = maxX;
    // Centres the scaled extent in the space left between the margins, along the axis that does
    // not limit the scale.
    m.left = area.left + kMargin + static_cast<int>((area.Width() - 2 * kMargin - w * m.scale) / 2);
    m.top = area.top + kMargin + static_cast<int>((area.Height() - 2 * kMargin - h * m.scale) / 2);
    return m;
}

// Whether p lies inside the closed polygon (even-odd rule; a point on the
// edge may go either way).
bool Inside(const std::vector<owl::TPoint>& polygon, const owl::TPoint& p) {
    bool in = false;
    // Callers pass at least three vertices. j starts at the last vertex, so the closing edge is
    // tested first.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const owl::TPoint& a = polygon[i];
        const owl::TPoint& b = polygon[j];
        // Counts edges that straddle the horizontal line through p and cross it to the right of p.
        // A horizontal edge fails the first test, so the division never has b.y equal to a.y.
        if ((a.y > p.y) != (b.y > p.y) &&
            p.x < a.x + static_cast<double>(b.x - a.x) * (p.y - a.y) / static_cast<double>(b.y - a.y))
            in = !in;
    }
    return in;
}

// The parcel group whose part slots hold the part; 0 when none does.
int GroupOfPart(const TBCooNs* bd, DWORD part) {
    // Returns the first group, in the model's order, that has the part in any slot.
    if (!bd || !part) return 0;
    for (const binder::Group& g : bd->model().groups)
        for (DWORD slot : g.slots)
            if (slot == part) return g.no;
    return 0;
}

}  // namespace

// Only size and left-button messages are routed through the table. Tool commands arrive through
// the EvCommand override.
DEFINE_RESPONSE_TABLE1(TKannizu, owl::TWindow)
EV_WM_SIZE
EV_WM_LBUTTONDOWN
END_RESPONSE_TABLE;

TKannizu::TKannizu(owl::TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                   owl::TModule* module)
    : owl::TWindow(parent, title, module) {
    Attr.Id = id;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    // The binder is taken once, here, and the display conditions are given the same one.
    bd_ = XS_KarvoData().GetBCooNs();
    dispDiz_.SetBinder(bd_);
    // The bar starts at the constructor's width. EvSize keeps it as wide as the window afterwards.
    toolBar_ = new TToolBarX(this);
    toolBar_->Attr.X = 0;
    toolBar_->Attr.Y = 0;
    toolBar_->Attr.W = w;
    toolBar_->Attr.H = TToolBarX::BarHeight;
}

TKannizu::~TKannizu() = default;

void TKannizu::SetupWindow() { owl::TWindow::SetupWindow(); }

void TKannizu::EvSize(UINT, const owl::TSize& size) {
    // The bar is moved only once its window exists, and its height stays BarHeight.
    if (toolBar_ && toolBar_->IsWindow()) toolBar_->MoveWindow(0, 0, size.cx, TToolBarX::BarHeight);
}

void TKannizu::SetZhyMode(int mode) {
    // Any nonzero mode is stored as 1.
    zhyMode_ = mode == 0 ? 0 : 1;
    // The tool items follow at once (the mode shows in them).
    CommandEnable();
    if (IsWindow()) Invalidate(true);
}

void TKannizu::UpdateView() {
    // Before the window exists this only counts the call and refreshes the tool items' states;
    // nothing is repainted.
    ++viewUpdates_;
    CommandEnable();
    if (IsWindow()) Invalidate(true);
}

void TKannizu::AddZentaizu(DWORD part) {
    // Zero and repeated parts are ignored, and insertion order is kept.
    if (part && std::find(zentaizu_.begin(), zentaizu_.end(), part) == zentaizu_.end())
        zentaizu_.push_back(part);
}

void TKannizu::AddCmdItem(const TKnzCmdItem& item) {
    // A null text becomes an empty string. The item starts enabled until the next CommandEnable
    // asks V_CmdEnable.
    toolBar_->AddItem(item.id, item.bitmap, item.text ? item.text : "");
}

// Only the state is cleared here. EvCommand refreshes the tool items after V_ExecCmd.
void TKannizu::ExitCmd() { state_ = 0; }

owl::TWindow* TKannizu::GetInfoWnd(int i, bool create) {
    if (i < 0 || i >= InfoWindowCount) return nullptr;
    // Each window is made once and kept. A call with create false never makes one.
    if (!info_[i] && create) {
        char title[32];
        std::snprintf(title, sizeof title, "情報%d", i + 1);
        auto* w = new owl::TWindow(this, title);
        // There is no WS_VISIBLE, so the window stays hidden until V_ExecCmd shows it.
        w->Attr.Style = WS_CHILD | WS_BORDER | WS_CAPTION;
        // Each successive window is offset 30 pixels right and down from the one before.
        w->Attr.X = 40 + 30 * i;
        w->Attr.Y = TToolBarX::BarHeight + 20 + 30 * i;
        w->Attr.W = 200;
        w->Attr.H = 120;
        // Without a sketch window only the object is made here.
        if (IsWindow()) w->Create();
        info_[i] = w;
    }
    return info_[i];
}

void TKannizu::V_ExecCmd(int id) {
    // Ids of 1000 and above are left to derived windows.
    if (id >= 1000) return;
    if (id == 1) {
        ExitCmd();
    } else if (id >= 100 && id < 100 + InfoWindowCount) {
        if (owl::TWindow* w = GetInfoWnd(id - 100, true)) w->Show(SW_SHOW);
    } else {
        // Any other id below 1000, including 0 and negative ids, becomes the running command.
        state_ = id;
    }
}

void TKannizu::V_CmdEnable(TToolBarXEnabler& ce) { ce.Enable(true); }

void TKannizu::CommandEnable() {
    // Each enabler writes straight into the bar's item at that index.
    for (int i = 0; i < toolBar_->ItemCount(); ++i) {
        TToolBarXEnabler ce(*toolBar_, i);
        V_CmdEnable(ce);
    }
    if (toolBar_->IsWindow()) toolBar_->Invalidate(true);
}

LRESULT TKannizu::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    // Only ids that have a tool item are handled here. Afterwards every item's state is asked
    // again, since the command may change it.
    if (toolBar_->CommandToIndex(static_cast<int>(id)) >= 0) {
        V_ExecCmd(static_cast<int>(id));
        CommandEnable();
        return 0;
    }
    return owl::TWindow::EvCommand(id, hwndCtl, notifyCode);
}

std::vector<DWORD> TKannizu::ShownParts() {
    std::vector<DWORD> parts;
    // Display-condition parts come first, then overall-drawing parts not already listed. This
    // order fixes both the legend rows and the drawing order.
    for (int i = 1; i <= dispDiz_.GetPartCnt(); ++i) parts.push_back(dispDiz_.GetPartNo(i));
    for (DWORD p : zentaizu_)
        if (std::find(parts.begin(), parts.end(), p) == parts.end()) parts.push_back(p);
    return parts;
}

owl::TRect TKannizu::LegendRow(int i) const {
    // Rows are 16 pixels high, starting 4 pixels below the bar. For example, row 1 spans y 48 to
    // 64 and x 4 to 204.
    const int top = TToolBarX::BarHeight + 4 + i * kLegendLine;
    return owl::TRect(4, top, 4 + kLegendWidth, top + kLegendLine);
}

void TKannizu::EvLButtonDown(UINT, const owl::TPoint& point) {
    // Names are tested before outlines, so a click on a name that lies over an outline picks the
    // part.
    const std::vector<DWORD> parts = ShownParts();
    for (size_t i = 0; i < parts.size(); ++i)
        if (LegendRow(static_cast<int>(i)).Contains(point)) {
            PostMessage(kPickMessage, parts[i], 0);
            return;
        }
    // Inside a drawn outline of a parcel group's part: the group, with the
    // program of that part. The outline drawn last lies on top.
    const std::vector<Outline> outlines = Outlines(bd_, parts);
    const Mapping map = Fit(outlines, DrawingArea());
    // Outlines are walked in reverse, so the one painted last, on top, is tested first.
    for (auto o = outlines.rbegin(); o != outlines.rend(); ++o) {
        // Fewer than three points enclose nothing.
        if (o->points.size() < 3) continue;
        std::vector<owl::TPoint> polygon;
        for (const binder::Point* p : o->points) polygon.push_back(map(*p));
        const int group = GroupOfPart(bd_, o->part);
        const binder::Part* part = bd_->model().FindPart(o->part);
        // A part in no group is skipped, so a grouped part beneath it can still be picked.
        if (!group || !part || !Inside(polygon, point)) continue;
        // wParam carries the group. The program is cut to 16 bits in the low word, and the high
        // word is 0.
        PostMessage(kPickGroupMessage, static_cast<WPARAM>(group),
                    MAKELPARAM(static_cast<WORD>(part->program), 0));
        return;
    }
}

bool TKannizu::PointOnView(int no, owl::TPoint& at) {
    // Uses the same outlines and Fit as Paint, so the point returned is where it was drawn. The
    // first match in shown order wins.
    const std::vector<Outline> outlines = Outlines(bd_, ShownParts());
    const Mapping map = Fit(outlines, DrawingArea());
    for (const Outline& o : outlines)
        for (const binder::Point* p : o.points)
            if (p->no == no) {
                at = map(*p);
                return true;
            }
    return false;
}

owl::TRect TKannizu::DrawingArea() {
    const owl::TRect client = GetClientRect();
    // The area starts below the tool bar.
    owl::TRect area(client.left, client.top + TToolBarX::BarHeight, client.right, client.bottom);
    // The drawing fits the part of the window its parent shows.
    if (Parent() && Attr.Y >= 0 && (Attr.Style & WS_CHILD))
        area.bottom =
            std::max(area.top + 1, std::min(area.bottom, Parent()->GetClientRect().Height() - Attr.Y));
    // A child window at Attr.Y 250 inside a parent 300 tall gets bottom 50, which is never less
    // than one pixel below the top.
    return area;
}

// The whole client area is cleared white. Then come outlines, then points and labels, then the
// part names, and V_DrawExtra last so derived drawing lies on top.
void TKannizu::Paint(owl::TDC& dc, bool, owl::TRect&) {
    owl::TRect client = GetClientRect();
    owl::TBrush white(RGB(255, 255, 255));
    dc.FillRect(client, white);
    const std::vector<DWORD> parts = ShownParts();
    const std::vector<Outline> outlines = Outlines(bd_, parts);
    const Mapping map = Fit(outlines, DrawingArea());

    owl::TPen outlinePen(RGB(0, 0, 160), 2);
    owl::TPen pointPen(RGB(200, 0, 0));
    owl::TBrush pointBrush(RGB(200, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    for (const Outline& o : outlines) {
        if (o.points.size() >= 2) {
            std::vector<owl::TPoint> pts;
            for (const binder::Point* p : o.points) pts.push_back(map(*p));
            // The first point is repeated so the outline closes.
            pts.push_back(pts.front());
            dc.SelectObject(outlinePen);
            dc.Polyline(pts.data(), static_cast<int>(pts.size()));
            dc.RestorePen();
        }
    }
    dc.SetTextColor(RGB(0, 0, 0));
    for (const Outline& o : outlines)
        for (const binder::Point* p : o.points) {
            const owl::TPoint at = map(*p);
            dc.SelectObject(pointPen);
            dc.SelectObject(pointBrush);
            // A 7-pixel dot centred on the point.
            dc.Ellipse(at.x - 3, at.y - 3, at.x + 4, at.y + 4);
            dc.RestorePen();
            dc.RestoreBrush();
            // Mode 0 labels the point by number, otherwise by name. The label sits 5 pixels right
            // of the point and 16 above it.
            const std::string label = zhyMode_ == 0 ? std::to_string(p->no) : p->name;
            dc.TextOut(at.x + 5, at.y - 16, label.c_str());
        }
    // The shown parts by name, down the left edge.
    for (size_t i = 0; i < parts.size(); ++i) {
        // A part the binder cannot find leaves its row blank, so row indices stay aligned with
        // ShownParts for clicks.
        const binder::Part* p = bd_ ? bd_->model().FindPart(parts[i]) : nullptr;
        const owl::TRect row = LegendRow(static_cast<int>(i));
        if (p) dc.TextOut(row.left, row.top, p->name.c_str());
    }
    V_DrawExtra(dc);
}
