// The angular dimension sets (DIMARC). Arc pieces along one circle that meet
// end to start with their dimension data are chained, pieces without it are
// merged where they meet, lines become the projection lines and the first
// text the dimension text. A set that can be neither chained nor merged keeps
// every member as an element of its own.
#include <cmath>
#include <cstring>
#include <utility>

#include "draftreader/draftreader.h"
#include "elements/CadDimensions.h"
#include "sxf/SxfConverter.h"
#include "sxf/SxfRecords.h"
#include "sxf/SxfTables.h"

using sxfgeom::Point;

namespace {

// Points count as the same within the tolerance of PairNearlyEqual.
bool Same(const Point& a, const Point& b) { return sxfgeom::PairNearlyEqual(a.x, a.y, b.x, b.y); }

// An element counts as an arc piece only when its kind is 12 and it casts to CadAngularDim; a null
// element gives nullptr. Lines likewise need kind 2.
CadAngularDim* AsArcPiece(const std::unique_ptr<CadElement>& e) {
    return e && e->kind() == 12 ? dynamic_cast<CadAngularDim*>(e.get()) : nullptr;
}
CadLine* AsLine(const std::unique_ptr<CadElement>& e) {
    return e && e->kind() == 2 ? dynamic_cast<CadLine*>(e.get()) : nullptr;
}

// A piece without dimension data is never role zero.
bool RoleZero(const CadAngularDim& p) {
    return p.data.arrows.has_dimension_data && p.data.arrows.dimension_data[0] == 0;
}

// Keeps each role but marks every member unused, so WriteUnused writes all of them as elements of
// their own.
void ClearUse(std::vector<DimMemberUse>& use) {
    for (DimMemberUse& u : use) u.used = 0;
}

// Every numeric field is checked, including both projection lines whether or not their flags are
// set. A NaN radius already fails isfinite, so the final test only rejects zero or negative radii.
bool Finite(const SxfAngularDimFeature& r) {
    for (double d : {r.center_x, r.center_y, r.radius, r.start_angle, r.end_angle, r.arr1.x, r.arr1.y,
                     r.arr1.scale, r.arr2.x, r.arr2.y, r.arr2.scale, r.text.text_x, r.text.text_y,
                     r.text.height, r.text.width, r.text.spc, r.text.angle, r.text.slant}) {
        if (!std::isfinite(d)) return false;
    }
    for (const SxfProjectionLine* l : {&r.ho1, &r.ho2}) {
        for (double d : {l->base_x, l->base_y, l->start_x, l->start_y, l->end_x, l->end_y}) {
            if (!std::isfinite(d)) return false;
        }
    }
    return r.radius > 0;
}

double Degrees(double a) {
    sxfgeom::NormalizeDegrees(a);
    return a;
}
double SignedDegrees(double a) {
    sxfgeom::NormalizeDegreesSigned(a);
    return a;
}
double SignedRadians(double a) {
    sxfgeom::NormalizeRadiansSigned(a);
    return a;
}

// The angles of a piece's start and end point seen from `centre`, in the
// order the piece runs (exchanged for a piece to be reversed).
void PieceEnds(const CadAngularDim& p, bool reversed, const Point& centre, double& start, double& end) {
    if (p.data.centre_form) {
        // The stored angles: the start point lies at angle a whatever the
        // direction flag, which only says which way the arc runs from it.
        start = p.data.angle_a;
        end = p.data.angle_b;
    } else {
        start = sxfgeom::Direction(centre.x, centre.y, p.data.a.x, p.data.a.y);
        end = sxfgeom::Direction(centre.x, centre.y, p.data.b.x, p.data.b.y);
    }
    if (reversed) std::swap(start, end);
}

// One end of a piece at a joint: its arrow type, side value and size.
struct JointEnd {
    int16_t type, side;
    double size;
};

}  // namespace

// ---- classification and chains ----------------------------------------------------------

bool ArcPiecesContinue(const CadAngularDim& piece, const CadAngularDim& next) {
    if (!Same(piece.data.b, next.data.a)) return false;
    Point c1, c2;
    double r1 = 0, r2 = 0, s1 = 0, e1 = 0, s2 = 0, e2 = 0;
    // The spans read the direction flag of the centre form (counter-clockwise
    // from a to b when set, from b to a when clear).
    if (!piece.Span(c1, r1, s1, e1) || !next.Span(c2, r2, s2, e2)) return false;
    return sxfgeom::PairNearlyEqual(c1.x, c1.y, c2.x, c2.y) && sxfgeom::NearlyEqual(r1, r2) &&
           sxfgeom::RadiansNearlyEqual(e1, s2);
}

bool ArcJointArrowsCompatible(const CadAngularDim& piece, const CadAngularDim& next) {
    const LinearDimData& p = piece.data.arrows;
    const LinearDimData& n = next.data.arrows;
    const JointEnd ends[2] = {{p.end_arrow, p.end_side, p.end_size},
                              {n.start_arrow, n.start_side, n.start_size}};
    // Codes and sizes stay 0 for an end without an arrow.
    int codes[2] = {0, 0};
    double sizes[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        if (ends[k].type == 0) continue;
        uint8_t replaced = 0;
        // Nothing is reported here: the arrows are mapped again when written.
        MapArrowType(codes[k], sizes[k], replaced, ends[k].size, ends[k].type);
    }
    const bool has0 = ends[0].type != 0, has1 = ends[1].type != 0;
    // Two arrows at a joint must map to the same code and size. A symmetric arrow fits either way;
    // any other needs one side 1 and the other side 2.
    if (has0 && has1) {
        if (codes[0] != codes[1] || !sxfgeom::NearlyEqual(sizes[0], sizes[1])) return false;
        if (IsSymmetricArrow(codes[0])) return true;
        return (ends[0].side == 1 && ends[1].side == 2) || (ends[0].side == 2 && ends[1].side == 1);
    }
    if (!has0 && !has1) return true;
    // With one arrow at the joint, a blanked box or dot rejects the chain, and a blanked arrow is
    // accepted only on side 1.
    const int k = has0 ? 0 : 1;
    if (IsBlankedBoxOrDotCode(codes[k])) return false;
    if (IsBlankedArrowCode(codes[k])) return ends[k].side == 1;
    return true;
}

bool ClassifyArcMembers(const DimMembers& members, int& pieces, int& lines, std::vector<DimMemberUse>& use) {
    pieces = 0;
    lines = 0;
    // Members that are neither pieces nor lines keep a default use entry. Pieces are recorded with
    // role 1 and lines with role 2, and these roles are what later passes select by.
    use.assign(members.size(), DimMemberUse{});
    std::vector<CadAngularDim*> list;
    for (size_t i = 0; i < members.size(); ++i) {
        if (CadAngularDim* p = AsArcPiece(members[i])) {
            use[i] = DimMemberUse{1, 1};
            ++pieces;
            list.push_back(p);
        } else if (AsLine(members[i])) {
            use[i] = DimMemberUse{2, 1};
            ++lines;
        }
    }
    if (list.empty()) return false;
    if (list.size() == 1) return RoleZero(*list.front());
    // Arrows are counted at the chain's outer ends and once per joint that carries any arrow. The
    // chain needs fewer than 3: arrows at the two outer ends give 2 and pass, while one more at a
    // joint gives 3 and fails.
    int arrows = list.front()->data.arrows.start_arrow != 0 ? 1 : 0;
    for (size_t k = 0; k + 1 < list.size(); ++k) {
        const CadAngularDim& p = *list[k];
        const CadAngularDim& n = *list[k + 1];
        if (!RoleZero(p) || !RoleZero(n) || !ArcPiecesContinue(p, n) || !ArcJointArrowsCompatible(p, n))
            return false;
        if (p.data.arrows.end_arrow != 0 || n.data.arrows.start_arrow != 0) ++arrows;
    }
    if (list.back()->data.arrows.end_arrow != 0) ++arrows;
    return arrows < 3;
}

// Among untaken pieces, finds the one whose end (mode 1) or start (other modes) angle matches
// `angle`, preferring the smallest wrapped gap; −1 if none. `gap` is written only when a piece is
// found. The signed normalisation makes 2π − 1e-9 and 0 count as a gap of 1e-9.
int FindTouchingArcPiece(const std::vector<CadAngularDim*>& pieces, const std::vector<bool>& reversed,
                         const std::vector<bool>& taken, const Point& centre, double angle, int mode,
                         double& gap) {
    int best = -1;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (taken[k]) continue;
        double start = 0, end = 0;
        PieceEnds(*pieces[k], reversed[k], centre, start, end);
        const double at = mode == 1 ? end : start;
        if (!sxfgeom::RadiansNearlyEqual(at, angle)) continue;
        const double g = std::fabs(SignedRadians(at - angle));
        if (best < 0 || g < gap) {
            best = static_cast<int>(k);
            gap = g;
        }
    }
    return best;
}

namespace {

// Grows the chain at either end until no piece touches it.
void GrowArcPieceChain(const std::vector<CadAngularDim*>& pieces, const std::vector<bool>& reversed,
                       const Point& centre, std::vector<size_t>& chain) {
    std::vector<bool> taken(pieces.size(), false);
    for (size_t k : chain) taken[k] = true;
    for (;;) {
        double head_start = 0, head_end = 0, tail_start = 0, tail_end = 0;
        PieceEnds(*pieces[chain.front()], reversed[chain.front()], centre, head_start, head_end);
        PieceEnds(*pieces[chain.back()], reversed[chain.back()], centre, tail_start, tail_end);
        double gap_front = 0, gap_back = 0;
        // Front candidates end where the head starts; back candidates start where the tail ends.
        const int front = FindTouchingArcPiece(pieces, reversed, taken, centre, head_start, 1, gap_front);
        const int back = FindTouchingArcPiece(pieces, reversed, taken, centre, tail_end, 2, gap_back);
        if (front < 0 && back < 0) return;
        // The closer candidate is taken; on equal gaps the back one wins. Each pass takes one
        // piece or returns, so the loop ends.
        if (front >= 0 && (back < 0 || gap_front < gap_back)) {
            chain.insert(chain.begin(), static_cast<size_t>(front));
            taken[static_cast<size_t>(front)] = true;
        } else {
            chain.push_back(static_cast<size_t>(back));
            taken[static_cast<size_t>(back)] = true;
        }
    }
}

}  // namespace

bool ArrangeArcPieceDirections(DimMembers& members) {
    std::vector<size_t> slots;
    std::vector<CadAngularDim*> pieces;
    for (size_t i = 0; i < members.size(); ++i) {
        if (CadAngularDim* p = AsArcPiece(members[i])) {
            slots.push_back(i);
            pieces.push_back(p);
        }
    }
    // At least two pieces are needed to reorder anything.
    if (members.size() < 2 || pieces.size() < 2) return false;
    Point centre;
    double radius = 0, s = 0, e = 0;
    // The first piece's span fixes the reference centre and radius; its angles are not used.
    if (!pieces[0]->Span(centre, radius, s, e)) return false;
    // The senses read the direction flag of the centre form (set:
    // counter-clockwise from a to b).
    std::vector<bool> reversed(pieces.size(), false);
    for (size_t k = 0; k < pieces.size(); ++k) {
        const int sense = pieces[k]->Sense();
        // A piece with sense 0 has no direction to arrange, so the whole set is left as it is.
        if (sense == 0) return false;
        if (k > 0) {
            Point c;
            double r = 0;
            if (!pieces[k]->Span(c, r, s, e) || !sxfgeom::PairNearlyEqual(c.x, c.y, centre.x, centre.y) ||
                !sxfgeom::NearlyEqual(r, radius))
                return false;
        }
        reversed[k] = sense < 0;
    }
    std::vector<size_t> chain{0};
    GrowArcPieceChain(pieces, reversed, centre, chain);
    // If any piece stays outside the chain, false is returned before anything moves, so the
    // members are unchanged.
    if (chain.size() != pieces.size()) return false;
    std::vector<std::unique_ptr<CadElement>> held;
    // Pieces are moved into the piece slots in chain order, reversed where needed; non-piece
    // members keep their slots.
    for (size_t i : slots) held.push_back(std::move(members[i]));
    for (size_t k = 0; k < chain.size(); ++k) {
        if (reversed[chain[k]]) pieces[chain[k]]->Reverse();
        members[slots[k]] = std::move(held[chain[k]]);
    }
    return true;
}

bool BuildChainedArcDimension(const DimMembers& members, int pieces, const std::vector<DimMemberUse>& use,
                              const AffineTransform& figure, const AffineTransform& uniform,
                              SxfAngularDimFeature& r, const ArcBackNote* note) {
    if (members.empty() || pieces <= 0) return false;
    // The main piece, the longest by its two chords, gives the circle.
    const CadAngularDim* main = nullptr;
    double longest = -1;
    // Length is the sum of the chords a–c and c–b. The strict > keeps the first of equally long
    // pieces.
    for (size_t i = 0; i < members.size() && i < use.size(); ++i) {
        const CadAngularDim* p = use[i].role == 1 ? AsArcPiece(members[i]) : nullptr;
        if (!p) continue;
        const double length = sxfgeom::Distance(p->data.a.x, p->data.a.y, p->data.c.x, p->data.c.y) +
                              sxfgeom::Distance(p->data.c.x, p->data.c.y, p->data.b.x, p->data.b.y);
        if (!main || length > longest) {
            main = p;
            longest = length;
        }
    }
    if (!main) return false;
    Point centre;
    double radius = 0, s = 0, e = 0;
    // A piece whose three points lie on one line defines no arc.
    if (!main->Span(centre, radius, s, e)) return false;
    const Point c = sxfgeom::ApplyTransform(figure, centre);
    r.center_x = c.x;
    r.center_y = c.y;
    r.radius = sxfgeom::ScaleUniform(figure, uniform, radius);
    const CadAngularDim* last = nullptr;
    int number = 0;
    // `number` counts pieces in member order. The first piece gives the start angle, and the piece
    // numbered `pieces` gives the end angle.
    for (size_t i = 0; i < members.size() && i < use.size(); ++i) {
        const CadAngularDim* p = use[i].role == 1 ? AsArcPiece(members[i]) : nullptr;
        if (!p) continue;
        ++number;
        last = p;
        Point pc;
        double pr = 0, start = 0, end = 0;
        // The piece's counter-clockwise span: for the centre form the
        // direction flag decides which stored angle it starts at.
        if (!p->Span(pc, pr, start, end)) return false;
        const LinearDimData& d = p->data.arrows;
        if (RoleZero(*p)) {
            struct End {
                int16_t type, side;
                double size;
                uint8_t slot;
                Point at;
                bool own_side;  // slot 1 for the start, slot 2 for the end
            };
            const Point a = sxfgeom::ApplyTransform(figure, p->data.a);
            const Point b = sxfgeom::ApplyTransform(figure, p->data.b);
            for (const End& end_of :
                 {End{d.start_arrow, d.start_side, d.start_size, d.dimension_data[1], a, true},
                  End{d.end_arrow, d.end_side, d.end_size, d.dimension_data[2], b, false}}) {
                // Bytes 1 and 2 of the dimension data name the slot for the piece's start and end
                // arrows. An end without a type, with side 0, or with any other slot value adds no
                // arrow.
                if (end_of.type == 0 || end_of.side == 0 || (end_of.slot != 1 && end_of.slot != 2)) continue;
                SxfArrow& arrow = end_of.slot == 1 ? r.arr1 : r.arr2;
                // The flag is true when an end lands in the slot opposite its own, e.g. a start
                // arrow placed in slot 2. A later piece overwrites an arrow already in the same
                // slot.
                MapDimensionArrow(end_of.type, end_of.side, end_of.size,
                                  (end_of.slot == 1) != end_of.own_side, arrow);
                arrow.x = end_of.at.x;
                arrow.y = end_of.at.y;
            }
        }
        if (number == 1) r.start_angle = sxfgeom::TransformAngle(figure, uniform, start) * sxfgeom::kRadToDeg;
        if (number == pieces)
            r.end_angle = sxfgeom::TransformAngle(figure, uniform, end) * sxfgeom::kRadToDeg;
    }
    sxfgeom::NormalizeDegrees(r.start_angle);
    sxfgeom::NormalizeDegrees(r.end_angle);
    // The note is applied after the angles are normalised, so its angles are compared in that
    // form.
    if (note) ApplyBackNote(r, *note);
    // The layer, colour, line type and width come from the last piece.
    last->Codes(r.layer, r.color, r.type, r.line_width);
    return true;
}

// Note layout: 0–1 centre, 2 radius, 3–4 and 5–6 the two arrow points, 7 start angle, 8 end angle.
// A value matching the draft copy is replaced by the sxf copy.
void ApplyBackNote(SxfAngularDimFeature& r, const ArcBackNote& note) {
    const double* was = note.draft;
    const double* sxf = note.sxf;
    if (sxfgeom::PairNearlyEqual12(r.center_x, r.center_y, was[0], was[1])) {
        r.center_x = sxf[0];
        r.center_y = sxf[1];
    }
    if (sxfgeom::NearlyEqual12(r.radius, was[2])) r.radius = sxf[2];
    SxfArrow* arrows[2] = {&r.arr1, &r.arr2};
    for (int k = 0; k < 2; ++k) {
        SxfArrow& a = *arrows[k];
        // An arrow slot with direction 0 holds no arrow and keeps its point.
        if (a.direction != 0 && sxfgeom::PairNearlyEqual12(a.x, a.y, was[3 + 2 * k], was[4 + 2 * k])) {
            a.x = sxf[3 + 2 * k];
            a.y = sxf[4 + 2 * k];
        }
    }
    if (sxfgeom::DegreesNearlyEqual(r.start_angle, was[7])) r.start_angle = sxf[7];
    if (sxfgeom::DegreesNearlyEqual(r.end_angle, was[8])) r.end_angle = sxf[8];
}

// ---- merging ----------------------------------------------------------------------------------

bool MergeArcDimensionPieces(const DimMembers& members, int pieces, const AffineTransform& figure,
                             const AffineTransform& uniform, SxfAngularDimFeature& r) {
    if (members.empty() || pieces <= 0) return false;
    std::vector<SxfAngularDimFeature> records;
    for (const auto& m : members) {
        const CadAngularDim* p = AsArcPiece(m);
        if (!p) continue;
        SxfAngularDimFeature rec;
        InitAngularDimRecord(rec);
        // A piece that defines no arc cannot be merged: the set is left as
        // its members.
        if (!p->FillArcRecord(figure, uniform, rec)) return false;
        records.push_back(rec);
    }
    if (records.empty()) return false;
    r = records.front();
    std::vector<bool> merged(records.size(), false);
    merged[0] = true;
    for (size_t k = 1; k < records.size();) {
        if (!merged[k] && MergeArcPiece(r, records[k])) {
            merged[k] = true;
            // After each merge the scan restarts, because the grown record may now touch a piece
            // rejected earlier. Example: A 0–30°, B 60–90°, C 30–60°: B fails, C merges, then B
            // merges on the rescan.
            k = 1;
        } else {
            ++k;
        }
    }
    // Any piece left unmerged makes the set fall back to its members.
    for (bool m : merged) {
        if (!m) return false;
    }
    return true;
}

bool MergeArcPiece(SxfAngularDimFeature& r, const SxfAngularDimFeature& p) {
    if (!sxfgeom::NearlyEqual(r.radius, p.radius) ||
        !sxfgeom::PairNearlyEqual(r.center_x, r.center_y, p.center_x, p.center_y))
        return false;
    // d1 is the gap from the record's end to the piece's start, and d2 is the gap from the piece's
    // end to the record's start. The smaller one decides the side, and it must be at most 1e-5
    // degrees.
    const double d1 = SignedDegrees(p.start_angle - r.end_angle);
    const double d2 = SignedDegrees(p.end_angle - r.start_angle);
    if (std::fabs(d2) >= std::fabs(d1)) {
        // The piece goes on at the record's end.
        if (!(std::fabs(d1) <= 1e-5)) return false;
        // The end moves only if the piece reaches farther counter-clockwise from the start.
        // Example: record 0–30°, piece 30–60°: d1 = 0, the piece's end lies 60° from the start,
        // more than 30°, so the end becomes 60.
        if (Degrees(p.end_angle - r.start_angle) > Degrees(r.end_angle - r.start_angle))
            r.end_angle = p.end_angle;
    } else {
        // The piece comes before the record's start.
        if (!(std::fabs(d2) <= 1e-5)) return false;
        if (Degrees(p.start_angle - r.end_angle) < Degrees(r.start_angle - r.end_angle))
            r.start_angle = p.start_angle;
    }
    // The merge also needs both of the piece's arrows to merge into the record's slots.
    return MergePieceArrow(r.arr1, r.arr2, p.arr1, 1) && MergePieceArrow(r.arr1, r.arr2, p.arr2, 2);
}

void ArrangeMergedArcDimension(SxfAngularDimFeature& r) {
    const bool d1 = r.arr1.direction != 0, d2 = r.arr2.direction != 0;
    if (d1 && d2) {
        // Both arrow angles are unwrapped counter-clockwise from just below the start angle; the
        // arrow met first must be in slot 1.
        const double from = r.start_angle * sxfgeom::kDegToRad - 1e-5;
        auto angle = [&](const SxfArrow& a) {
            double v = sxfgeom::Direction(r.center_x, r.center_y, a.x, a.y);
            while (v < from) v += sxfgeom::kTwoPi;
            return v;
        };
        if (angle(r.arr1) - angle(r.arr2) > 1e-5) SwapArrows(r);
    } else if (d1 || d2) {
        // The one arrow goes to the slot of the half of the arc it lies in.
        double middle = (r.start_angle + r.end_angle) / 2;
        // An arc that wraps past 0, such as 300° to 60°, has a mean of 180°. Adding 180 gives 360,
        // its true middle.
        if (r.end_angle - r.start_angle < 1e-5) middle += 180;
        SxfArrow& a = d1 ? r.arr1 : r.arr2;
        double at = sxfgeom::Direction(r.center_x, r.center_y, a.x, a.y) * sxfgeom::kRadToDeg;
        while (at < r.start_angle - 1e-5) at += 360;
        const bool beyond = at - middle > 1e-5;
        // An arrow past the middle belongs in slot 2 and one before it in slot 1. A misplaced
        // arrow moves with its direction swapped between 1 and 2, and its old slot is overwritten
        // with a fixed record at the same point.
        if (beyond == d1) {
            SxfArrow moved = a;
            moved.direction = 3 - moved.direction;
            a = SxfArrow{1, 0, a.x, a.y, 1.0};
            (d1 ? r.arr2 : r.arr1) = moved;
        }
    }
    OrderProjectionLinesByArrows(r);
}

// ---- projection lines -------------------------------------------------------------------------

int CollectArcProjectionLines(const DimMembers& members, int lines, std::vector<DimMemberUse>& use,
                              bool check, const AffineTransform& figure, SxfAngularDimFeature& r) {
    // Returns −1 when no lines were collected and 1 otherwise. Even without lines, the arrow ends
    // are still arranged and stray lines optionally rejected.
    if (members.empty()) return -1;
    int i1 = -1, i2 = -1;
    if (lines <= 0) {
        ArrangeArcDimensionEnds(r, &use, i1, i2);
        if (check) RejectStrayArcProjectionLines(r, &use, i1, i2);
        return -1;
    }
    for (size_t i = 0; i < members.size() && i < use.size(); ++i) {
        if (use[i].role != 2) continue;
        const CadLine* line = AsLine(members[i]);
        if (!line) continue;
        const Point s = sxfgeom::ApplyTransform(figure, line->start);
        const Point e = sxfgeom::ApplyTransform(figure, line->end);
        Point b = s;
        int slot = 0;
        if (line->has_dimension_data) {
            Point base;
            // With dimension data, bytes 1–8 and 9–16 hold the base point and byte 0 picks slot 1
            // or 2. Without data, the base is the line's start and the first free slot is taken.
            std::memcpy(&base.x, line->dimension_data.data() + 1, 8);
            std::memcpy(&base.y, line->dimension_data.data() + 9, 8);
            b = sxfgeom::ApplyTransform(figure, base);
            const uint8_t role = line->dimension_data[0];
            slot = role == 1 || role == 2 ? role : 0;
        } else if (!r.ho1.flag) {
            slot = 1;
        } else if (!r.ho2.flag) {
            slot = 2;
        }
        if (slot == 0) {
            // Not a projection line of this dimension: written as a line.
            use[i].used = 0;
            continue;
        }
        SxfProjectionLine& l = slot == 1 ? r.ho1 : r.ho2;
        int& index = slot == 1 ? i1 : i2;
        // A line that loses its slot to a later one keeps its place in the
        // drawing as a line of its own.
        if (l.flag && index >= 0 && static_cast<size_t>(index) < use.size()) use[index].used = 0;
        // Flag 1 marks the slot as filled, so the next line without data moves on to slot 2.
        l = SxfProjectionLine{1, b.x, b.y, s.x, s.y, e.x, e.y};
        index = static_cast<int>(i);
    }
    ArrangeArcDimensionEnds(r, &use, i1, i2);
    if (check) RejectStrayArcProjectionLines(r, &use, i1, i2);
    return 1;
}

// ---- the set ----------------------------------------------------------------------------------

void CadGroupDimArc::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadGroupDim::Read(h, rec, record, source);
    has_note = false;
    if (!converter_ || !converter_->Settings().back_note) return;
    // The note is taken only when it has exactly its size.
    unsigned char block[kArcBackNoteSize + 1] = {};
    // Accepted only when the returned count equals kArcBackNoteSize; the block holds the sxf
    // values first, then the draft values.
    if (db_get_prim_exdata(h, record, -5, block, sizeof block) != static_cast<int32_t>(kArcBackNoteSize))
        return;
    std::memcpy(note.sxf, block, sizeof note.sxf);
    std::memcpy(note.draft, block + sizeof note.sxf, sizeof note.draft);
    has_note = true;
}

void CadGroupDimArc::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    SxfAngularDimFeature r;
    InitAngularDimRecord(r);
    // Under unequal scales a loose member set is only reported and detached. A set that is not
    // loose is still converted here.
    if (sxfgeom::IsDifferentScale(figure) && converter_->IsLooseGroupMember(record_)) {
        // The sheet phase writes the set on the sheet.
        converter_->Report(ReportText::DiffScaleAngularDimToSheet);
        converter_->DetachFromGroup(record_);
        return;
    }
    if (!ReadMembers()) return;
    const ConvertSettings& s = converter_->Settings();
    // Arranging happens before classification so the chain test sees the pieces in circle order
    // and direction.
    if (s.arrange_dir) ArrangeArcPieceDirections(members_);
    ScopedDimConverter scope(converter_);
    std::vector<DimMemberUse> use;
    int pieces = 0, lines = 0;
    const bool chained = ClassifyArcMembers(members_, pieces, lines, use);
    // A set that passes classification is chained; any other is tried as a merge.
    bool assembled = chained ? BuildChainedArcDimension(members_, pieces, use, figure, uniform, r,
                                                        has_note ? &note : nullptr)
                             : MergeArcDimensionPieces(members_, pieces, figure, uniform, r);
    if (assembled) {
        CollectArcProjectionLines(members_, lines, use, s.errhojo_toline, figure, r);
        TakeDimensionText(use, figure, uniform, r.text);
        // Only merged sets need their arrows sorted into slots; chained sets took their slots from
        // the dimension data.
        if (!chained) ArrangeMergedArcDimension(r);
        sxfgeom::NormalizeDegrees(r.start_angle);
        sxfgeom::NormalizeDegrees(r.end_angle);
        sxfgeom::NormalizeDegrees(r.text.angle);
        sxfgeom::ClampDegrees85(r.text.slant);
        CheckAngularDimRecord(r);
        for (SxfProjectionLine* l : {&r.ho1, &r.ho2})
            NormaliseProjectionLine(s.tolerance, l->flag, l->base_x, l->base_y, l->start_x, l->start_y,
                                    l->end_x, l->end_y);
        // A dimension from damaged numbers is not written: its members are.
        assembled = Finite(r);
    }
    if (assembled) {
        int result = converter_->WriteFeature("ANGULAR_DIMENSION", &r);
        if (result < 0) SxfConverter::CheckLibraryResult(result);
    } else {
        // On failure every member is marked unused, so WriteUnused writes them all individually.
        ClearUse(use);
    }
    // Also runs after a successful write, to emit the members the dimension did not take, such as
    // lines that lost their slot.
    WriteUnused(use, figure, uniform);
}
