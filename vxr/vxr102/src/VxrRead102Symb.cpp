// Records that span several lines: symbol definitions and their replay,
// groups, polylines, contour lines and filled areas.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "vxr/pichcal.h"
#include "vxr/vxr102.h"

// ---- symbol definitions ----------------------------------------------------------

int VxrRead102::RealSymbStart() {
    if (!replay_.empty()) return 1;
    // A definition still open is dropped.
    open_def_ = SymbDef{};
    open_def_.number = static_cast<int16_t>(FieldL(1));
    open_def_.start = get_fp();
    first_pass_ = true;
    return 1;
}

int VxrRead102::ReadBPoint() {
    if (first_pass_) open_def_.base = PT(FieldD(1), FieldD(2));
    return 1;
}

int VxrRead102::ReadBRect() {
    if (first_pass_) open_def_.size = FieldD(2);
    return 1;
}

int VxrRead102::RealSymbEnd() {
    if (!replay_.empty() || !first_pass_) return 1;
    first_pass_ = false;
    open_def_.end = get_fp();
    symtbl_.push_back(open_def_);
    // Every replay reads the definition again: it is kept in memory.
    PinRange(open_def_.start, open_def_.end);
    return 1;
}

const VxrRead102::SymbDef* VxrRead102::SymbGet(unsigned short number) const {
    for (const SymbDef& d : symtbl_)
        if (static_cast<unsigned short>(d.number) == number) return &d;
    return nullptr;
}

int VxrRead102::ReadSymb() {
    const auto n = static_cast<unsigned short>(FieldL(1));
    // Without a symbol database the record places nothing: it is left out.
    if (!sdb_) {
        LeaveOutSymbol(n);
        return 1;
    }
    const PT point(FieldD(2), FieldD(3));
    const int m = n != 0 ? ChgrSymNo(n) : 0;
    // Symbol m is the reference code m + 255, the block of database entry
    // m - 1 (0 to 255): that entry's extent sizes it, as the writer sized the
    // record. A mapping beyond has no extent.
    if (m > 0 && m <= static_cast<int>(sdb_->Extents().size())) {
        const SDBEXTENT& ext = sdb_->Extents()[static_cast<size_t>(m - 1)];
        const double w = (static_cast<double>(ext.x2) - ext.x1) * 0.001;
        const double h = (static_cast<double>(ext.y2) - ext.y1) * 0.001;
        if (w != 0 && h != 0) {
            if (!TakeElement()) return 1;
            dem_->Cur().mtrx = mtrx_no_;
            const int made = NewBlk(152);
            if (made < 0) {
                ++truncated_;
                return 1;
            }
            const auto blk = static_cast<uint16_t>(made);
            // Inside a replay the point and size are the definition's.
            dem_->Append(blk, static_cast<uint16_t>(m + 255), rmtrx_.Apply(SymPt(point)),
                         SymLen(attr_.Get_symbsize() / h), attr_.Get_symbangle());
            return 1;
        }
    }
    return ReadSymbTbl(point, n);
}

int VxrRead102::ReadSymbTbl(PT point, unsigned short number) {
    const SymbDef* def = SymbGet(number);
    // Neither the database nor the file defines the number: the reference
    // draws nothing and is left out.
    if (!def) {
        LeaveOutSymbol(number);
        return 1;
    }
    const size_t index = static_cast<size_t>(def - symtbl_.data());
    // A definition already being replayed, a replay nested too deep, or one
    // past the read's budget of replayed lines draws nothing; the read then
    // reports figures left out.
    const bool on_stack =
        std::any_of(replay_.begin(), replay_.end(), [&](const Replay& r) { return r.def == index; });
    if (on_stack || replay_.size() >= kMaxReplayDepth || replay_lines_ >= element_budget_) {
        ++refused_replays_;
        ++truncated_;
        return 1;
    }
    Replay r;
    r.ret = get_fp();
    r.attr = attr_;
    r.sln = sln_;
    r.def = index;
    const double outer_scale = replay_.empty() ? 1.0 : replay_.back().scale;
    const PT outer_offset = replay_.empty() ? PT() : replay_.back().offset;
    r.ins = SymPt(point);
    double k = def->size == 0 ? attr_.Get_symbsize() : attr_.Get_symbsize() / def->size;
    r.scale = outer_scale * k;
    r.offset = PT(outer_scale * (point.x - def->base.x) + outer_offset.x,
                  outer_scale * (point.y - def->base.y) + outer_offset.y);
    const int64_t start = def->start;
    replay_.push_back(r);
    if (!fp_seek(start)) {
        attr_ = replay_.back().attr;
        sln_ = replay_.back().sln;
        replay_.pop_back();
        return 1;
    }
    attr_.Set_mojisize(1.2);
    attr_.Set_mojiangle(0);
    attr_.Set_cmojisize(4.0);
    attr_.Set_cmojiangle(0);
    return 1;
}

void VxrRead102::LeaveOutSymbol(unsigned short number) {
    ++undefined_symbols_;
    if (undefined_numbers_.size() < kToldSymbolNumbers)
        undefined_numbers_.insert(number);
    else
        more_numbers_ = more_numbers_ || undefined_numbers_.count(number) == 0;
}

void VxrRead102::ReportUndefinedSymbols() const {
    if (undefined_symbols_ == 0) return;
    std::string numbers;
    for (unsigned short n : undefined_numbers_) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
    if (more_numbers_) numbers += ", ...";
    vxr::LogEntry("VXR102READFILE: " + std::to_string(undefined_symbols_) +
                  " symbol references are left out: " +
                  (sdb_ ? "neither the file nor the symbol database defines their number"
                        : "the drawing has no symbol database") +
                  " (SYMB " + numbers + ") (result 3)");
}

void VxrRead102::ReplayCheck() {
    if (replay_.empty()) return;
    ++replay_lines_;
    while (!replay_.empty() && get_fp() >= symtbl_[replay_.back().def].end) {
        fp_seek(replay_.back().ret);
        attr_ = replay_.back().attr;
        sln_ = replay_.back().sln;
        replay_.pop_back();
    }
}

// ---- groups ------------------------------------------------------------------------

int VxrRead102::SetStart() {
    group_ = true;
    group_blk_ = -1;
    cont_height_ = 0;
    if (FieldL(1) == 0 && vxr::FindStr("等高線", Field(2)) >= 0) ContStart();
    return 1;
}

int VxrRead102::SetEnd() {
    group_ = false;
    group_blk_ = -1;
    cont_height_ = 0;
    return 1;
}

// ---- polylines -----------------------------------------------------------------------

void VxrRead102::PolyClear() {
    poly_.Clear();
    poly_on_ = false;
}

int VxrRead102::PolyStart() {
    // A filled area cannot be split into elements: it holds every point its
    // edges give (the writers write every one).
    poly_.Reset(fill_on_ ? std::numeric_limits<size_t>::max() : kPolyPoints);
    poly_on_ = true;
    return 1;
}

void VxrRead102::PolyPush(const PT& p) {
    if (fill_on_) {
        // Points past a polyline's count are memory the bound of the read
        // has not seen yet: they count against it as they come.
        if (poly_.Count() >= kPolyPoints && !WithinBound(poly_.Count() * sizeof(PT))) {
            ++dropped_points_;
            return;
        }
        poly_.Add(p);
        return;
    }
    if (poly_.Add(p)) return;
    // An open polyline goes on in a new element from its last stored point.
    const PT last = poly_[poly_.Count() - 1];
    ReadPoly(&poly_);
    poly_.Clear();
    poly_.Add(last);
    poly_.Add(p);
}

int VxrRead102::PolyAdd(const char* x, const char* y) {
    if (poly_on_) PolyPush(SymPt({vxr::AtoD(x), vxr::AtoD(y)}));
    return 1;
}

int VxrRead102::PolyEnd() {
    if (poly_on_) {
        if (poly_.Count() >= 2) ReadPoly(&poly_);
        // The memory of a large filled area is not kept past it: the
        // read's bound no longer counts it.
        if (poly_.Count() > kPolyPoints) poly_ = POLY(kPolyPoints);
        PolyClear();
    }
    fill_on_ = false;
    return 1;
}

namespace {

// The x of a coordinate line: a "P" in front of a number (as pattern
// sections of earlier writers put before contour points) is skipped.
const char* CoordX(const char* field) {
    if (field[0] == 'P' && (std::isdigit(static_cast<unsigned char>(field[1])) || field[1] == '-' ||
                            field[1] == '+' || field[1] == '.'))
        return field + 1;
    return field;
}

}  // namespace

int VxrRead102::ReadCoordLine() {
    if (poly_on_) return PolyAdd(CoordX(Field(0)), Field(1));
    if (cont_on_) return ContAdd();
    return 1;
}

// ---- contour lines ---------------------------------------------------------------------

void VxrRead102::ContClear() {
    cont_.Reset(1000);
    cont_on_ = false;
}

int VxrRead102::ContStart() {
    cont_.Reset(1000);
    cont_on_ = true;
    return 1;
}

int VxrRead102::ContAdd() {
    // A contour line is cut every so many points; the next one starts at the
    // last point of the one before.
    constexpr size_t kCut = 60;
    const double d = FieldD(2);
    const PT p = SymPt({vxr::AtoD(CoordX(Field(0))), FieldD(1)});
    const size_t n = cont_.Count();
    if (n >= kCut) {
        const PT last = cont_[n - 1];
        const double dir = cont_.edir;
        ContEnd();
        ContStart();
        cont_.sdir = dir;
        cont_.Add(last);
        cont_.edir = d;
        cont_.Add(p);
        return 1;
    }
    if (n == 0) {
        cont_.sdir = d;
    } else if (n == 1) {
        cont_.edir = d;
    } else if (n == 2) {
        cont_.sdir2 = cont_.pdir = cont_.edir;
        cont_.edir = d;
    } else {
        cont_.pdir = cont_.edir;
        cont_.edir = d;
    }
    cont_.Add(p);
    return 1;
}

int VxrRead102::ContEnd() {
    if (cont_on_ && cont_.Count() > 1 && TakeElement()) {
        const size_t n = cont_.Count();
        if (cont_[0] == cont_[n - 1]) {
            cont_.Del();
            cont_.closed = true;
        } else {
            cont_.closed = false;
        }
        cont_.height = ext_mode_ ? cont_height_ : 0;
        cont_.CurveSplitAuto(20);
        cont_ *= rmtrx_;
        const int blk = AppendContaBlk();
        if (blk >= 0) dem_->Append(static_cast<uint16_t>(blk), cont_);
    }
    ContClear();
    return 1;
}

int VxrRead102::ReadConta() {
    if (!cont_on_) ContStart();
    return 1;
}

int VxrRead102::ReadContah() {
    cont_height_ = FieldD(1);
    return 1;
}

// ---- filled areas ------------------------------------------------------------------------

int VxrRead102::FillStart() {
    fill_on_ = true;
    fill_start_ = true;
    return PolyStart();
}

int VxrRead102::ReadFillline() {
    if (!poly_on_) return 1;
    if (poly_.Count() == 0) PolyPush(SymPt({FieldD(1), FieldD(2)}));
    PolyPush(SymPt({FieldD(3), FieldD(4)}));
    return 1;
}

int VxrRead102::ReadFillarc() {
    if (!poly_on_) return 1;
    const PT s(FieldD(1), FieldD(2)), m(FieldD(3), FieldD(4)), e(FieldD(5), FieldD(6));
    pich_cal arc;
    const int n = arc.CalArc3(ARC3(s, m, e));
    if (n <= 0) return 1;
    // The list runs counter-clockwise and is closed back to its first point;
    // the edge takes the arc itself, from the record's start to its end, so
    // the boundary goes on from where the arc ends.
    const int count = arc.Closed() ? n - 1 : n;
    PT first, last;
    arc.GetPt(0, first);
    arc.GetPt(count - 1, last);
    const bool reversed = F_LENGTH(first, e) < F_LENGTH(first, s) && F_LENGTH(last, s) < F_LENGTH(last, e);
    for (int i = poly_.Count() == 0 ? 0 : 1; i < count; ++i) {
        PT p;
        arc.GetPt(reversed ? count - 1 - i : i, p);
        PolyPush(SymPt(p));
    }
    // The last step lands on the end within rounding, or short of it.
    const PT end = SymPt(e);
    PT& tail = poly_[poly_.Count() - 1];
    if (F_LENGTH(tail, end) < 1e-9)
        tail = end;
    else
        PolyPush(end);
    return 1;
}

int VxrRead102::ReadFillcrc() {
    if (fill_start_) {
        // The circle right after FILLS is the area's extent, not a figure.
        fill_start_ = false;
        return 1;
    }
    PolyClear();
    return ReadPCir();
}
