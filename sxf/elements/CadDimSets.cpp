// The straight dimension sets: DIMLINE, DIMRADIUS and DIMDIAMETAR. Pieces
// that meet end to start with their dimension data are chained, pieces
// without it are merged where they overlap, lines become the projection lines
// and the first text the dimension text. A set that can be neither chained
// nor merged keeps every member as an element of its own.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "elements/CadDimensions.h"
#include "sxf/SxfConverter.h"
#include "sxf/SxfRecords.h"

using sxfgeom::Point;

namespace {

double Dist(const Point& a, const Point& b) { return sxfgeom::Distance(a.x, a.y, b.x, b.y); }
bool Same(const Point& a, const Point& b) { return sxfgeom::PairNearlyEqual(a.x, a.y, b.x, b.y); }
Point Pos(const SxfArrow& a) { return Point{a.x, a.y}; }

// Only elements whose kind is 11 are tried as pieces, the kind the default CadLinearDim
// constructor sets; a CadLinearDim built with another kind is not a piece here.
CadLinearDim* AsPiece(const std::unique_ptr<CadElement>& e) {
    return e && e->kind() == 11 ? dynamic_cast<CadLinearDim*>(e.get()) : nullptr;
}
CadLine* AsLine(const std::unique_ptr<CadElement>& e) {
    return e && e->kind() == 2 ? dynamic_cast<CadLine*>(e.get()) : nullptr;
}

// A piece joins a chain only when it carries dimension data and its first byte (the role) is 0; a
// piece without dimension data never does.
bool RoleZero(const CadLinearDim& p) { return p.data.has_dimension_data && p.data.dimension_data[0] == 0; }

// The angle in radians from s to e, as given by atan2.
double PieceDirection(const Point& s, const Point& e) { return std::atan2(e.y - s.y, e.x - s.x); }

// Only a negative result from WriteFeature goes on to CheckLibraryResult; any other result is
// ignored.
void WriteOrCheck(SxfConverter* c, const char* name, void* record) {
    int r = c->WriteFeature(name, record);
    if (r < 0) SxfConverter::CheckLibraryResult(r);
}

// Used when nothing could be assembled: every member loses its used mark, so WriteUnused has all
// of them to write.
void ClearUse(std::vector<DimMemberUse>& use) {
    for (DimMemberUse& u : use) u.used = 0;
}

// Only role 2 (lines) is freed. The radius and diameter sets call this because they never collect
// projection lines, so their lines are left for WriteUnused.
void ClearLineUse(std::vector<DimMemberUse>& use) {
    for (DimMemberUse& u : use) {
        if (u.role == 2) u.used = 0;
    }
}

// Any NaN or infinity among the seven text values fails the whole text.
bool TextFinite(const SxfDimText& t) {
    for (double d : {t.text_x, t.text_y, t.height, t.width, t.spc, t.angle, t.slant}) {
        if (!std::isfinite(d)) return false;
    }
    return true;
}

// Only the position and the scale are tested; code and direction are not.
bool ArrowFinite(const SxfArrow& a) {
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.scale);
}

// The nearest piece (not yet taken) whose end (mode 1) or start (mode 2)
// touches `at`; -1 when none is within 1e-5.
int FindTouchingPiece(const std::vector<CadLinearDim*>& pieces, const std::vector<bool>& reversed,
                      const std::vector<bool>& taken, const Point& at, int mode, double& distance) {
    int best = -1;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (taken[k]) continue;
        // A reversed piece is read with start and end exchanged, without changing the piece
        // itself.
        const Point& s = reversed[k] ? pieces[k]->data.end : pieces[k]->data.start;
        const Point& e = reversed[k] ? pieces[k]->data.start : pieces[k]->data.end;
        // Mode 1 measures from the piece's end; any other mode measures from its start.
        const double d = Dist(mode == 1 ? e : s, at);
        // The comparison is strict, so on equal distances the lower index wins. The caller's
        // starting `distance` is only read after `best` has been set.
        if (d <= 1e-5 && (best < 0 || d < distance)) {
            best = static_cast<int>(k);
            distance = d;
        }
    }
    return best;
}

}  // namespace

// ---- classification and chains ----------------------------------------------------------

bool PiecesContinue(const CadLinearDim& piece, const CadLinearDim& next) {
    // The end must meet the next start within the point tolerance, and the three points must lie
    // on one line. Direction is not compared, so a next piece running back over the first still
    // passes.
    return Same(piece.data.end, next.data.start) &&
           sxfgeom::Collinear(piece.data.start, next.data.start, next.data.end);
}

bool JointArrowsCompatible(const CadLinearDim& piece, const CadLinearDim& next) {
    // An end without a head (type or side 0) stays as code 1, direction 0, scale 1. The piece's
    // end is compared as slot 2 and the next piece's start as slot 1.
    SxfArrow a{1, 0, 0, 0, 1.0}, b{1, 0, 0, 0, 1.0};
    if (piece.data.end_arrow != 0 && piece.data.end_side != 0)
        MapDimensionArrow(piece.data.end_arrow, piece.data.end_side, piece.data.end_size, false, a);
    if (next.data.start_arrow != 0 && next.data.start_side != 0)
        MapDimensionArrow(next.data.start_arrow, next.data.start_side, next.data.start_size, false, b);
    return ArrowsCompatible(a.code, a.direction, a.scale, 2, b.code, b.direction, b.scale, 1);
}

bool ClassifyDimMembers(int arrow_limit, const DimMembers& members, int& pieces, int& lines,
                        std::vector<DimMemberUse>& use) {
    pieces = 0;
    lines = 0;
    // Pieces become role 1 and lines role 2, both marked used. Members of any other kind keep the
    // default entry.
    use.assign(members.size(), DimMemberUse{});
    std::vector<CadLinearDim*> list;
    for (size_t i = 0; i < members.size(); ++i) {
        if (CadLinearDim* p = AsPiece(members[i])) {
            use[i] = DimMemberUse{1, 1};
            ++pieces;
            list.push_back(p);
        } else if (AsLine(members[i])) {
            use[i] = DimMemberUse{2, 1};
            ++lines;
        }
    }
    // A set without pieces is never chained, even when it has lines. The counts are still
    // returned.
    if (list.empty()) return false;
    if (list.size() == 1) {
        const CadLinearDim& p = *list.front();
        // A single piece needs role 0. With limit 1 (the radius set), a piece with heads at both
        // ends is refused.
        if (!RoleZero(p)) return false;
        if (arrow_limit == 1 && p.data.start_arrow != 0 && p.data.end_arrow != 0) return false;
        return true;
    }
    // Arrows are counted as one for the first start, one per joint where either side has a head,
    // and one for the last end. Example: three pieces, a head at the first start and one at the
    // end of piece 2 give 2, which passes limit 2 and fails limit 1.
    int arrows = list.front()->data.start_arrow != 0 ? 1 : 0;
    // Pairs are taken in member order, so the pieces must already follow each other in the
    // members.
    for (size_t k = 0; k + 1 < list.size(); ++k) {
        const CadLinearDim& p = *list[k];
        const CadLinearDim& n = *list[k + 1];
        if (!RoleZero(p) || !RoleZero(n) || !PiecesContinue(p, n) || !JointArrowsCompatible(p, n))
            return false;
        if (p.data.end_arrow != 0 || n.data.start_arrow != 0) ++arrows;
    }
    if (list.back()->data.end_arrow != 0) ++arrows;
    return arrows <= arrow_limit;
}

bool ArrangePieceDirections(DimMembers& members) {
    std::vector<size_t> slots;
    std::vector<CadLinearDim*> pieces;
    for (size_t i = 0; i < members.size(); ++i) {
        if (CadLinearDim* p = AsPiece(members[i])) {
            slots.push_back(i);
            pieces.push_back(p);
        }
    }
    // Fewer than two pieces: nothing to order, and false is returned.
    if (members.size() < 2 || pieces.size() < 2) return false;
    const double first = PieceDirection(pieces[0]->data.start, pieces[0]->data.end);
    std::vector<bool> reversed(pieces.size(), false);
    for (size_t k = 0; k < pieces.size(); ++k) {
        const double d = PieceDirection(pieces[k]->data.start, pieces[k]->data.end);
        if (sxfgeom::RadiansNearlyEqual(d, first)) continue;
        // A piece that runs neither along nor against the first piece stops everything. Members
        // are only changed after a full chain is found, so a false result leaves them as they
        // were.
        if (!sxfgeom::RadiansNearlyEqual(d + sxfgeom::kPi, first)) return false;
        reversed[k] = true;
    }
    std::vector<bool> taken(pieces.size(), false);
    std::vector<size_t> chain{0};
    taken[0] = true;
    for (;;) {
        const size_t head = chain.front(), tail = chain.back();
        const Point chain_start = reversed[head] ? pieces[head]->data.end : pieces[head]->data.start;
        const Point chain_end = reversed[tail] ? pieces[tail]->data.start : pieces[tail]->data.end;
        double d_front = 0, d_back = 0;
        const int front = FindTouchingPiece(pieces, reversed, taken, chain_start, 1, d_front);
        const int back = FindTouchingPiece(pieces, reversed, taken, chain_end, 2, d_back);
        if (front < 0 && back < 0) break;
        // When both ends find a piece, the back one is taken unless the front one is strictly
        // nearer. Each pass takes one piece, so the loop ends.
        if (back >= 0 && (front < 0 || !(d_front < d_back))) {
            chain.push_back(static_cast<size_t>(back));
            taken[static_cast<size_t>(back)] = true;
        } else {
            chain.insert(chain.begin(), static_cast<size_t>(front));
            taken[static_cast<size_t>(front)] = true;
        }
    }
    // A piece farther than 1e-5 from every end of the growing chain leaves the chain short, and
    // nothing is moved.
    if (chain.size() != pieces.size()) return false;
    std::vector<std::unique_ptr<CadElement>> held;
    // Pieces go back into the slots pieces held, in chain order; other members stay where they
    // were. Example: slots {0,2,3} with chain {2,0,1} put piece 2 at slot 0, piece 0 at slot 2 and
    // piece 1 at slot 3.
    for (size_t i : slots) held.push_back(std::move(members[i]));
    for (size_t k = 0; k < chain.size(); ++k) {
        // Reverse acts on the object, which is kept when its unique_ptr is moved.
        if (reversed[chain[k]]) pieces[chain[k]]->Reverse();
        members[slots[k]] = std::move(held[chain[k]]);
    }
    return true;
}

int BuildChainedDimension(const DimMembers& members, int pieces, const std::vector<DimMemberUse>& use,
                          const AffineTransform& figure, SxfLinearDimFeature& r) {
    // Returns -1 when there is nothing to build, 1 otherwise. Role-1 members are walked in order,
    // so the chain order from ClassifyDimMembers is a precondition.
    if (members.empty() || pieces <= 0) return -1;
    CadLinearDim* first = nullptr;
    CadLinearDim* last = nullptr;
    for (size_t i = 0; i < members.size() && i < use.size(); ++i) {
        if (use[i].role != 1) continue;
        CadLinearDim* p = AsPiece(members[i]);
        if (!p) continue;
        if (!first) first = p;
        last = p;
        // A piece that is not role 0 still sets the first or last end of the line, but gives no
        // arrows.
        if (!RoleZero(*p)) continue;
        const LinearDimData& d = p->data;
        const Point s = sxfgeom::ApplyTransform(figure, d.start);
        const Point e = sxfgeom::ApplyTransform(figure, d.end);
        struct End {
            int16_t type, side;
            double size;
            uint8_t slot;
            Point at;
            bool own_side;  // slot 1 for the start, slot 2 for the end
        };
        for (const End& end : {End{d.start_arrow, d.start_side, d.start_size, d.dimension_data[1], s, true},
                               End{d.end_arrow, d.end_side, d.end_size, d.dimension_data[2], e, false}}) {
            // The slot bytes (dimension data 1 and 2) send each head to record arrow 1 or 2. A
            // head without a valid slot is skipped, so that slot keeps whatever it held; a later
            // head for the same slot overwrites an earlier one.
            if (end.type == 0 || end.side == 0 || (end.slot != 1 && end.slot != 2)) continue;
            SxfArrow& a = end.slot == 1 ? r.arr1 : r.arr2;
            // The head is turned when it lands in the other end's slot. Example: a start head with
            // slot byte 2 gives swapped true.
            const bool swapped = (end.slot == 1) != end.own_side;
            MapDimensionArrow(end.type, end.side, end.size, swapped, a);
            a.x = end.at.x;
            a.y = end.at.y;
        }
    }
    if (!first) return -1;
    // The dimension line runs from the first piece's start to the last piece's end; inner joints
    // are not kept.
    const Point s = sxfgeom::ApplyTransform(figure, first->data.start);
    const Point e = sxfgeom::ApplyTransform(figure, last->data.end);
    r.sun_x1 = s.x;
    r.sun_y1 = s.y;
    r.sun_x2 = e.x;
    r.sun_y2 = e.y;
    // Layer, color, line type and width come from the last piece.
    last->Codes(r.layer, r.color, r.type, r.line_width);
    return 1;
}

// ---- merging ----------------------------------------------------------------------------------

bool MergeDimensionPieces(const DimMembers& members, int pieces, const std::vector<DimMemberUse>&,
                          const AffineTransform& figure, SxfLinearDimFeature& r) {
    if (members.empty() || pieces <= 0) return false;
    // Each piece builds its own record under the same transform, and the first record seeds `r`.
    std::vector<SxfLinearDimFeature> records;
    for (const auto& m : members) {
        CadLinearDim* p = AsPiece(m);
        if (!p) continue;
        SxfLinearDimFeature rec;
        InitLinearDimRecord(rec);
        p->BuildRecord(figure, rec);
        records.push_back(rec);
    }
    if (records.empty()) return false;
    r = records.front();
    std::vector<bool> merged(records.size(), false);
    merged[0] = true;
    // After every merge the scan restarts at 1, so a piece that only overlaps once `r` has grown
    // is still taken. Example: A [0,10], B [20,30], C [8,22]: B fails, C widens r to [0,22], then
    // B extends it to [0,30].
    for (size_t k = 1; k < records.size();) {
        if (!merged[k] && MergePiece(r, records[k])) {
            merged[k] = true;
            k = 1;
        } else {
            ++k;
        }
    }
    // True only when every piece merged; otherwise `r` holds the partial merge and the caller
    // drops it.
    return std::all_of(merged.begin(), merged.end(), [](bool b) { return b; });
}

// `p` is a copy, so the swaps below never reach the caller's record.
bool MergePiece(SxfLinearDimFeature& r, SxfLinearDimFeature p) {
    const double dr = PieceDirection({r.sun_x1, r.sun_y1}, {r.sun_x2, r.sun_y2});
    const double dp = PieceDirection({p.sun_x1, p.sun_y1}, {p.sun_x2, p.sun_y2});
    if (!sxfgeom::RadiansNearlyEqual(dr, dp)) {
        // An opposite piece is turned round, arrows included, so that both records run the same
        // way.
        if (!sxfgeom::RadiansNearlyEqual(dp + sxfgeom::kPi, dr)) return false;
        std::swap(p.sun_x1, p.sun_x2);
        std::swap(p.sun_y1, p.sun_y2);
        std::swap(p.arr1, p.arr2);
    }
    const Point rs{r.sun_x1, r.sun_y1}, re{r.sun_x2, r.sun_y2};
    const Point ps{p.sun_x1, p.sun_y1}, pe{p.sun_x2, p.sun_y2};
    // If the piece's start lies off r, its end must lie on r and r's start moves out to the
    // piece's start. If only the end lies off r, r's end moves out. If both lie on r, the piece is
    // inside and the line is unchanged.
    if (!IsOnSegment(rs, re, ps)) {
        if (!IsOnSegment(rs, re, pe)) return false;
        r.sun_x1 = ps.x;
        r.sun_y1 = ps.y;
    } else if (!IsOnSegment(rs, re, pe)) {
        r.sun_x2 = pe.x;
        r.sun_y2 = pe.y;
    }
    // The piece's arrow 1 is merged as slot 1, then its arrow 2 as slot 2.
    return MergePieceArrow(r.arr1, r.arr2, p.arr1, 1) && MergePieceArrow(r.arr1, r.arr2, p.arr2, 2);
}

bool MergePieceArrow(SxfArrow& a1, SxfArrow& a2, const SxfArrow& piece, int own) {
    // A piece end without a head (direction 0) merges with anything.
    if (piece.direction == 0) return true;
    const Point at = Pos(piece);
    auto agrees = [&](const SxfArrow& a, int slot) {
        return ArrowsCompatible(a.code, a.direction, a.scale, slot, piece.code, piece.direction, piece.scale,
                                own);
    };
    const bool r1 = a1.direction != 0, r2 = a2.direction != 0;
    // With both slots filled, the merged arrow must coincide with the nearer record arrow and
    // agree with it.
    if (r1 && r2) {
        // The nearer of the two (arrow 1 on a tie) must be the same arrow.
        const bool second = Dist(Pos(a2), at) < Dist(Pos(a1), at);
        const SxfArrow& near = second ? a2 : a1;
        return agrees(near, second ? 2 : 1) && Same(Pos(near), at);
    }
    if (r1 || r2) {
        const SxfArrow& held = r1 ? a1 : a2;
        // An arrow at the held arrow's place must agree with it. Anywhere else it takes the free
        // slot.
        if (Same(Pos(held), at)) return agrees(held, r1 ? 1 : 2);
        SxfArrow& free = r1 ? a2 : a1;
        const int free_slot = r1 ? 2 : 1;
        free = piece;
        // Direction 3 - d turns 1 into 2 and 2 into 1, for an arrow stored outside its own slot.
        if (free_slot != own) free.direction = 3 - free.direction;
        return true;
    }
    (own == 1 ? a1 : a2) = piece;
    return true;
}

// ---- projection lines -------------------------------------------------------------------------

int CollectProjectionLines(const DimMembers& members, int lines, std::vector<DimMemberUse>& use, bool check,
                           const AffineTransform& figure, SxfLinearDimFeature& r) {
    if (members.empty()) return -1;
    int i1 = -1, i2 = -1;
    // With no lines, only the ends are arranged (and checked when `check` is set), and -1 is
    // returned.
    if (lines <= 0) {
        ArrangeDimensionEnds(r, &use, i1, i2);
        if (check) RejectStrayProjectionLines(r, &use, i1, i2);
        return -1;
    }
    const Point d1{r.sun_x1, r.sun_y1}, d2{r.sun_x2, r.sun_y2};
    for (size_t i = 0; i < members.size() && i < use.size(); ++i) {
        if (use[i].role != 2) continue;
        CadLine* line = AsLine(members[i]);
        if (!line) continue;
        const Point s = sxfgeom::ApplyTransform(figure, line->start);
        const Point e = sxfgeom::ApplyTransform(figure, line->end);
        // The base point is the line's start unless dimension data is present. Then the bytes
        // after the role byte hold base x and y as raw doubles.
        Point b = s;
        if (line->has_dimension_data) {
            Point base;
            std::memcpy(&base.x, line->dimension_data.data() + 1, 8);
            std::memcpy(&base.y, line->dimension_data.data() + 9, 8);
            b = sxfgeom::ApplyTransform(figure, base);
        }
        if (check) {
            Point at;
            double t1 = 0, t2 = 0;
            // A checked line is refused when it does not cross the dimension line within both
            // segments (1e-6 slack on each parameter), or when its base sits on its end.
            bool refused = !sxfgeom::LineIntersection(d1, d2, s, e, at, t1, t2) || t1 < -1e-6 ||
                           t1 > 1.000001 || t2 < -1e-6 || t2 > 1.000001 ||
                           sxfgeom::PairNearlyEqualStrict(b.x, b.y, e.x, e.y);
            if (!refused && !sxfgeom::PairNearlyEqualStrict(b.x, b.y, s.x, s.y)) {
                double turn = sxfgeom::Direction(b.x, b.y, s.x, s.y) - sxfgeom::Direction(b.x, b.y, e.x, e.y);
                sxfgeom::NormalizeRadiansSigned(turn);
                // When the base differs from the start, the start and end seen from the base must
                // lie within 90 degrees of each other, and the end must be no nearer the base than
                // the start.
                refused = std::fabs(turn) > sxfgeom::kPi / 2 || Dist(b, e) < Dist(b, s);
            }
            if (refused) {
                use[i].used = 0;
                continue;
            }
        }
        // A role byte of 1 or 2 picks the slot; any other role byte frees the line. Without data,
        // the line takes the first empty slot, and with both full it is freed.
        int slot = 0;
        if (line->has_dimension_data) {
            const uint8_t role = line->dimension_data[0];
            slot = role == 1 || role == 2 ? role : 0;
        } else if (!r.ho1.flag) {
            slot = 1;
        } else if (!r.ho2.flag) {
            slot = 2;
        }
        if (slot == 0) {
            use[i].used = 0;
            continue;
        }
        SxfProjectionLine& l = slot == 1 ? r.ho1 : r.ho2;
        int& index = slot == 1 ? i1 : i2;
        // A line that loses its slot to a later one keeps its place in the
        // drawing as a line of its own.
        if (l.flag && index >= 0 && static_cast<size_t>(index) < use.size()) use[index].used = 0;
        // Flag 1 marks the slot filled, with base, start and end stored in that order.
        l = SxfProjectionLine{1, b.x, b.y, s.x, s.y, e.x, e.y};
        index = static_cast<int>(i);
    }
    // The ends are arranged after every line is placed, so the i1 and i2 indexes follow any slot
    // swaps.
    ArrangeDimensionEnds(r, &use, i1, i2);
    if (check) RejectStrayProjectionLines(r, &use, i1, i2);
    return 1;
}

void ArrangeMergedDimension(SxfLinearDimFeature& r) {
    const bool d1 = r.arr1.direction != 0, d2 = r.arr2.direction != 0;
    if (!d1 && !d2) return;
    const Point s1{r.sun_x1, r.sun_y1}, s2{r.sun_x2, r.sun_y2};
    // One arrow is moved to slot 2 when it lies more than 1e-5 nearer the line's end than its
    // start, and to slot 1 otherwise. Example: line (0,0)-(10,0) with only arrow 1 at (10,0): the
    // distances are 10 and 0, so it moves to slot 2 turned, and slot 1 is emptied at its old
    // place.
    if (d1 != d2) {
        SxfArrow& a = d1 ? r.arr1 : r.arr2;
        const Point at = Pos(a);
        const bool to_end = Dist(at, s1) - Dist(at, s2) > 1e-5;
        if ((to_end && d1) || (!to_end && d2)) {
            SxfArrow moved = a;
            moved.direction = 3 - moved.direction;
            if (d1) {
                r.arr2 = moved;
                r.arr1 = SxfArrow{1, 0, r.arr1.x, r.arr1.y, 1.0};
            } else {
                r.arr1 = moved;
                r.arr2 = SxfArrow{1, 0, r.arr2.x, r.arr2.y, 1.0};
            }
        }
    } else if (!sxfgeom::RadiansNearlyEqual(PieceDirection(Pos(r.arr1), Pos(r.arr2)),
                                            PieceDirection(s1, s2))) {
        SwapArrows(r);
    }
    OrderProjectionLinesByArrows(r);
}

// ---- the sets ----------------------------------------------------------------------------------

void CadGroupDimLine::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    SxfLinearDimFeature r;
    InitLinearDimRecord(r);
    if (!ReadMembers()) return;
    ScopedDimConverter scope(converter_);
    const ConvertSettings& s = converter_->Settings();
    // Pieces are put in chain order first because classification reads them in member order. A
    // false result leaves the order as read.
    if (s.arrange_dir) ArrangePieceDirections(members_);
    std::vector<DimMemberUse> use;
    int pieces = 0, lines = 0;
    const bool chained = ClassifyDimMembers(2, members_, pieces, lines, use);
    bool assembled = true;
    if (chained) {
        BuildChainedDimension(members_, pieces, use, figure, r);
    } else if (!MergeDimensionPieces(members_, pieces, use, figure, r)) {
        assembled = false;
        ClearUse(use);
    }
    if (assembled) {
        CollectProjectionLines(members_, lines, use, s.errhojo_toline, figure, r);
        TakeDimensionText(use, figure, uniform, r.text);
        // Only merged records need their arrows sorted; the text is taken first.
        if (!chained) ArrangeMergedDimension(r);
        // A dimension from damaged numbers is not written: its members are.
        if (!FinishLinearDimension(converter_, r)) ClearUse(use);
    }
    // Runs on every path, writing each member still unused.
    WriteUnused(use, figure, uniform);
}

bool RadiusFromLinear(SxfRadiusDimFeature& radius, const SxfLinearDimFeature& linear) {
    // A radius has one arrow, so a record with both arrows is refused.
    if (linear.arr1.direction != 0 && linear.arr2.direction != 0) return false;
    radius.layer = linear.layer;
    radius.color = linear.color;
    radius.type = linear.type;
    radius.line_width = linear.line_width;
    radius.sun_x1 = linear.sun_x1;
    radius.sun_y1 = linear.sun_y1;
    radius.sun_x2 = linear.sun_x2;
    radius.sun_y2 = linear.sun_y2;
    radius.arr = SxfArrow{};
    if (linear.arr1.direction != 0) {
        radius.arr = linear.arr1;
        // An arrow from slot 1 is turned (1 to 2, 2 to 1) because the radius arrow takes the end's
        // sense.
        radius.arr.direction = linear.arr1.direction % 2 + 1;
    } else if (linear.arr2.direction != 0) {
        radius.arr = linear.arr2;
    }
    radius.text = linear.text;
    // An arrow with code 0 is given direction 0.
    if (radius.arr.code == 0) radius.arr.direction = 0;
    return true;
}

void DiameterFromLinear(SxfDiameterDimFeature& diameter, const SxfLinearDimFeature& linear) {
    diameter.layer = linear.layer;
    diameter.color = linear.color;
    diameter.type = linear.type;
    diameter.line_width = linear.line_width;
    diameter.sun_x1 = linear.sun_x1;
    diameter.sun_y1 = linear.sun_y1;
    diameter.sun_x2 = linear.sun_x2;
    diameter.sun_y2 = linear.sun_y2;
    // Only arrows that are present replace the arrows the record was initialised with.
    if (linear.arr1.direction != 0) diameter.arr1 = linear.arr1;
    if (linear.arr2.direction != 0) diameter.arr2 = linear.arr2;
    diameter.text = linear.text;
    for (SxfArrow* a : {&diameter.arr1, &diameter.arr2}) {
        if (a->code == 0) a->direction = 0;
    }
    sxfgeom::NormalizeDegrees(diameter.text.angle);
    sxfgeom::ClampDegrees85(diameter.text.slant);
}

void CadGroupDimRadius::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    SxfRadiusDimFeature r;
    InitRadiusDimRecord(r);
    if (!ReadMembers()) return;
    if (converter_->Settings().arrange_dir) ArrangePieceDirections(members_);
    std::vector<DimMemberUse> use;
    int pieces = 0, lines = 0;
    // Limit 1: a chained radius may carry at most one counted head.
    const bool chained = ClassifyDimMembers(1, members_, pieces, lines, use);
    ClearLineUse(use);
    ScopedDimConverter scope(converter_);
    SxfLinearDimFeature linear;
    InitLinearDimRecord(linear);
    bool assembled = true;
    if (chained) {
        BuildChainedDimension(members_, pieces, use, figure, linear);
        // On the chained path the text goes into `linear` before conversion, because
        // RadiusFromLinear copies it. On the merged path it is taken after, straight into `r`.
        TakeDimensionText(use, figure, uniform, linear.text);
        RadiusFromLinear(r, linear);
    } else if (MergeDimensionPieces(members_, pieces, use, figure, linear) && RadiusFromLinear(r, linear)) {
        TakeDimensionText(use, figure, uniform, r.text);
    } else {
        assembled = false;
        ClearUse(use);
    }
    if (assembled) {
        sxfgeom::NormalizeDegrees(r.text.angle);
        sxfgeom::ClampDegrees85(r.text.slant);
        CheckRadiusDimRecord(r);
        // Non-finite values skip the write, and all members are written alone instead.
        if (std::isfinite(r.sun_x1) && std::isfinite(r.sun_y1) && std::isfinite(r.sun_x2) &&
            std::isfinite(r.sun_y2) && ArrowFinite(r.arr) && TextFinite(r.text))
            WriteOrCheck(converter_, "RADIUS_DIMENSION", &r);
        else
            ClearUse(use);
    }
    WriteUnused(use, figure, uniform);
}

void CadGroupDimDiameter::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    SxfDiameterDimFeature r;
    InitDiameterDimRecord(r);
    SxfLinearDimFeature linear;
    InitLinearDimRecord(linear);
    if (!ReadMembers()) return;
    const ConvertSettings& s = converter_->Settings();
    if (s.arrange_dir) ArrangePieceDirections(members_);
    std::vector<DimMemberUse> use;
    int pieces = 0, lines = 0;
    // Limit 2, as for DIMLINE, but the set's lines are freed rather than collected.
    const bool chained = ClassifyDimMembers(2, members_, pieces, lines, use);
    ClearLineUse(use);
    ScopedDimConverter scope(converter_);
    bool assembled = true;
    if (chained) {
        BuildChainedDimension(members_, pieces, use, figure, linear);
        TakeDimensionText(use, figure, uniform, linear.text);
    } else if (MergeDimensionPieces(members_, pieces, use, figure, linear)) {
        TakeDimensionText(use, figure, uniform, linear.text);
        ArrangeMergedDimension(linear);
    } else {
        assembled = false;
        ClearUse(use);
    }
    if (assembled) {
        int i1 = -1, i2 = -1;
        // The ends are arranged without a use table, since no member index is tracked here.
        ArrangeDimensionEnds(linear, nullptr, i1, i2);
        if (s.errhojo_toline) RejectStrayProjectionLines(linear, nullptr, i1, i2);
        DiameterFromLinear(r, linear);
        CheckDiameterDimRecord(r);
        // The finite check covers both arrows; a failure frees every member.
        if (std::isfinite(r.sun_x1) && std::isfinite(r.sun_y1) && std::isfinite(r.sun_x2) &&
            std::isfinite(r.sun_y2) && ArrowFinite(r.arr1) && ArrowFinite(r.arr2) && TextFinite(r.text))
            WriteOrCheck(converter_, "DIAMETER_DIMENSION", &r);
        else
            ClearUse(use);
    }
    WriteUnused(use, figure, uniform);
}
