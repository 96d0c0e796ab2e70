// The command-information object, the scripted graphic cursor and the message
// bar. Nothing is drawn: the cursor takes its answers from what a test or the
// host program's script put in, in order, and a missing answer is a cancel.
#include "cmdcursor/cmdinf.h"

#include <algorithm>

#include "owl/gdiobjects.h"
#include "owl/scripted_user.h"

namespace {
// While the cursor waits, the user may work in the modeless bars a command
// opened (the paste edit bar).
void UserMeanwhile() { owl::ActInModelessDialogs(); }
}  // namespace

// The bar's window is created with the object as a visible popup, sized kWidth by kHeight.
TPswMBWindow::TPswMBWindow() : owl::TWindow(nullptr, "") {
    Attr.Style = WS_POPUP | WS_VISIBLE;
    Attr.W = kWidth;
    Attr.H = kHeight;
    Create();
}

TPswMBWindow::~TPswMBWindow() { Destroy(0); }

// The erase flag and the update rectangle are ignored: the whole client area is filled, and the
// text is drawn transparently at (4, 4) over the grey face.
void TPswMBWindow::Paint(owl::TDC& dc, bool, owl::TRect&) {
    const owl::TRect client = GetClientRect();
    owl::TBrush face(GetSysColor(COLOR_BTNFACE));
    dc.FillRect(client, face);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(4, 4, text_.c_str(), static_cast<int>(text_.size()));
}

void TPswMBWindow::PushMsg() { saved_.push_back(text_); }

void TPswMBWindow::PopMsg() {
    if (saved_.empty()) return;
    // Restoring a text neither adds it to shown_ nor invalidates the window.
    text_ = saved_.back();
    saved_.pop_back();
}

void TPswMBWindow::SetMsg(const char* text) {
    // A null text becomes empty. Every call is added to shown_, even a repeated text, and then a
    // repaint is requested.
    text_ = text ? text : "";
    shown_.push_back(text_);
    Invalidate(true);
}

// The prompt is set before the answer is looked up, so a cancelled input still leaves the prompt
// on the bar.
bool GCSR::Select(PT& out, TPswMBWindow* bar, const char* prompt) {
    if (bar && prompt) bar->SetMsg(prompt);
    if (points_.empty()) return false;
    out = points_.front();
    points_.pop_front();
    return true;
}

bool GCSR::GetBox(RECTX& out, TPswMBWindow* bar, const char* prompt) {
    if (bar && prompt) bar->SetMsg(prompt);
    if (boxes_.empty()) return false;
    out = boxes_.front();
    boxes_.pop_front();
    return true;
}

void CMDINF::HelpPush(long context, const char* file) { help_.push_back({context, file ? file : ""}); }

void CMDINF::HelpPop() {
    if (!help_.empty()) help_.pop_back();
}

// -1 is recorded when no context has been pushed.
void CMDINF::HelpOpen() { opened_.push_back(help_.empty() ? -1 : help_.back().context); }

// The notify callback runs before the answer is looked up, even when the input then cancels. A
// null `point` consumes no scripted answer.
int GCSR::Select(PT* point, GCSR_NOTIFY notify, void* notifyData) {
    if (notify) notify(zumen, 0, notifyData);
    if (points_.empty() || !point) return 0;
    *point = points_.front();
    points_.pop_front();
    return 1;
}

int GCSR::GetPoint(PT* point, void*, void*, GCSR_NOTIFY notify, void* notifyData, void* draw, void* drawData) {
    if (notify) notify(zumen, 0, notifyData);
    // The modeless bars act after the notify callback and before the answer is taken.
    UserMeanwhile();
    if (points_.empty() || !point) return 0;
    const PT p = points_.front();
    points_.pop_front();
    if (draw) {
        // The preview follows the cursor to the point and is taken down there.
        auto fn = reinterpret_cast<GCSR_DRAW>(draw);
        fn(zumen, drawDC, 0, &p, 0, drawData);
        fn(zumen, drawDC, 0, &p, 0, drawData);
    }
    *point = p;
    return 1;
}

// ELM_STR and ELM_MEASSTR map to '2', ELM_IMAGE to '3' and ELM_REF to '4'. Every other code,
// including unknown ones, maps to '1'.
unsigned char GCSR_KindCode(uint16_t code) {
    switch (code) {
    case ELM_STR: case ELM_MEASSTR: return '2';
    case ELM_IMAGE: return '3';
    case ELM_REF: return '4';
    default: return '1';
    }
}

// The prompt is ignored and the mode is recorded even when the search is cancelled. A scripted
// switch set is used up by this call, whether or not a bar exists or a pick is scripted.
int GCSR::SrchElm(GCSR_SRCHTBL& table, unsigned short mode, char*, GCSR_FILTER filter) {
    modes_.push_back(mode);
    if (!switches_.empty()) {
        if (zumen && zumen->GetXPSW())
            if (TPswMBWindow* bar = zumen->GetXPSW()->MBWindow())
                for (int i = 0; i < 4; ++i) bar->srchSw[i] = switches_.front()[static_cast<size_t>(i)];
        switches_.pop_front();
    }
    if (picks_.empty()) return 0;
    const std::vector<GCSR_SRCHENT> picks = std::move(picks_.front());
    picks_.pop_front();
    const DEM* dem = zumen ? zumen->GetDEM() : nullptr;
    for (const GCSR_SRCHENT& e : picks) {
        if (filter) {
            // A whole-block entry, or an element number the store does not have, reaches the
            // filter with the kind code '0'.
            const DEMELM* elm = dem && e.element != DEM_WHOLE_BLOCK ? dem->Elm(e.element) : nullptr;
            const unsigned char code = elm ? GCSR_KindCode(elm->code) : '0';
            if (!filter(e.kind, e.block, e.element, code)) continue;
        }
        // The table is not cleared first, and an entry past its capacity is dropped without
        // notice.
        table.Add(e);
    }
    return 1;
}

int GCSR_SRCHTBL::Get(int index, unsigned char* kind, unsigned short* block, unsigned long* element) const {
    if (index < 0 || index >= Cnt()) return 0;
    const GCSR_SRCHENT& e = ents_[static_cast<size_t>(index)];
    if (kind) *kind = e.kind;
    if (block) *block = e.block;
    if (element) *element = e.element;
    return 1;
}

// Each addition turns highlighting on for every entry again, not only the new one.
bool GCSR_SRCHTBL::Add(const GCSR_SRCHENT& e) {
    if (ents_.size() >= cap_) return false;
    ents_.push_back(e);
    Choose(true);
    return true;
}

// Without a drawing or store nothing is changed. A whole-block entry marks every element of the
// block, and element numbers not found are skipped.
void GCSR_SRCHTBL::Choose(bool on) {
    DEM* dem = zumen_ ? zumen_->GetDEM() : nullptr;
    if (!dem) return;
    for (const GCSR_SRCHENT& e : ents_) {
        if (e.element != DEM_WHOLE_BLOCK) {
            if (DEMELM* elm = dem->Elm(e.element)) elm->chosen = on;
        } else if (DEMBLOCK* b = dem->Block(e.block)) {
            for (DEMELM& elm : b->elems) elm.chosen = on;
        }
    }
}

// The argument is ignored. The entries stay in the table, and only their highlighting is turned
// off.
void GCSR_SRCHTBL::AllOff(int) {
    ++all_off_;
    Choose(false);
}

// Circles are widened by their radius: a circle at (10, 10) with r 2 gives (8, 8, 12, 12). Images
// use their rectangle's corners, and a two-point rectangle adds both points shifted up by `size`.
// Deleted elements and deleted whole blocks are skipped.
int GCSR_SRCHTBL::GetRect(RECTX* out) const {
    const DEM* dem = zumen_ ? zumen_->GetDEM() : nullptr;
    if (!dem || !out) return 0;
    bool any = false;
    RECTX r;
    auto take = [&](const DEMELM& e) {
        if (e.deleted) return;
        const double pad = (e.code == ELM_CIRCLE || e.code == ELM_FCIRCLE) ? e.r : 0.0;
        std::vector<PT> pts = e.pts;
        if (e.code == ELM_IMAGE) pts = {PT(e.Image().rect.x1, e.Image().rect.y1), PT(e.Image().rect.x2, e.Image().rect.y2)};
        if (e.code == ELM_RECT && pts.size() == 2) {
            pts.push_back(PT(pts[0].x, pts[0].y + e.size));
            pts.push_back(PT(pts[1].x, pts[1].y + e.size));
        }
        for (const PT& p : pts) {
            // The first point seeds the rectangle, so the default value of `r` never enters the
            // result.
            if (!any) r = RECTX(p.x - pad, p.y - pad, p.x + pad, p.y + pad);
            r.x1 = std::min(r.x1, p.x - pad);
            r.y1 = std::min(r.y1, p.y - pad);
            r.x2 = std::max(r.x2, p.x + pad);
            r.y2 = std::max(r.y2, p.y + pad);
            any = true;
        }
    };
    for (const GCSR_SRCHENT& e : ents_) {
        if (e.element != DEM_WHOLE_BLOCK) {
            if (const DEMELM* elm = dem->Elm(e.element)) take(*elm);
        } else if (const DEMBLOCK* b = dem->Block(e.block); b && !b->deleted) {
            for (const DEMELM& elm : b->elems) take(elm);
        }
    }
    if (any) *out = r;
    return any ? 1 : 0;
}

// The drag and draw callbacks are ignored, and the box's (x1, y1) and (x2, y2) become the two
// corners.
int GCSR::GetBox(PT* corners, void*, void*, GCSR_NOTIFY notify, void* notifyData, void*, void*) {
    if (notify) notify(zumen, 0, notifyData);
    if (boxes_.empty() || !corners) return 0;
    const RECTX r = boxes_.front();
    boxes_.pop_front();
    corners[0] = PT(r.x1, r.y1);
    corners[1] = PT(r.x2, r.y2);
    return 1;
}
