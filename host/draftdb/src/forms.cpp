// Conversions between the stored record (attribute ids) and the shape, plain
// and reading forms (attribute values), driven by one recipe per kind. Only
// fixed parts are converted; following elements are the same in every form.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "draftdb/engine.h"

namespace draftdb {
namespace {

// What follows the common pkd, layer, vfno of a stored record, in order.
enum Att : uint8_t { aNone, aPnt, aLine, aFace, aArrow, aText, aCText, aMark, aUSym };

// A kind's recipe: each of a1 and a2 that is not aNone stands for one int16 attribute id in the
// stored record, read and written in that order. The first aNone ends the list, and MakeRecipe
// never sets a2 without a1.
struct Recipe {
    Att a1 = aNone, a2 = aNone;
    bool text_len = false;  // a text length (smblng) follows the body
};

// Kinds absent from the switch get the empty recipe, and both conversions then copy their fixed
// part unchanged. A filled polygon, for example, stores a line id and then a face id after its
// head, and its shape form holds the line type and then the colour and pattern in their place.
constexpr Recipe MakeRecipe(int16_t kind) {
    switch (kind) {
    case PKD_Point: case PKD_INSERT: return {aPnt};
    case PKD_Line: case PKD_Arch: case PKD_Circle: case PKD_CONTA: case PKD_CLOTHOID:
    case PKD_ELLIPSE: case PKD_BEZIER: case PKD_ARCH2: return {aLine};
    case PKD_PNTCRC: case PKD_POLY: case PKD_SPLine: case PKD_FILL: case PKD_FILL2: return {aLine, aFace};
    case PKD_STRING: return {aText, aNone, true};
    case PKD_CSTRING: return {aCText, aNone, true};
    case PKD_MARK: return {aMark};
    case PKD_PCLine: case PKD_SZLine: case PKD_CSZLine: case PKD_ARCDIM2: return {aLine, aArrow};
    case PKD_USymbol: return {aUSym};
    default: return {};
    }
}

// The recipes of kinds 0 to 31, looked up once per record.
constexpr std::array<Recipe, 32> kRecipes = [] {
    // Evaluated at compile time, so each kind from 0 to 31 is answered from the table rather than
    // through the switch.
    std::array<Recipe, 32> r{};
    for (int16_t k = 0; k < 32; ++k) r[k] = MakeRecipe(k);
    return r;
}();

// Kinds below 0 or from 32 up get the empty recipe, so they pass through unconverted.
Recipe RecipeOf(int16_t kind) { return kind >= 0 && kind < 32 ? kRecipes[kind] : Recipe{}; }

// The stored fixed size in bytes of each kind, indexed by kind. The static_assert keeps every
// entry within kMaxStoredFixed, the size of the buffer FormToStored fills.
constexpr size_t kFixed[32] = {2, 24, 40, 56, 32, 34, 10, 50, 34, 24, 10, 42, 58, 60, 54, 28,
                               10, 8, 112, 34, 6, 2, 2, 2, 22, 55, 65, 17, 40, 30, 49, 51};
static_assert(*std::max_element(std::begin(kFixed), std::end(kFixed)) <= kMaxStoredFixed);

// Strips the member offset and the sign, so PKD_Line + PKD_MEMBER_OFFSET and its negation both
// give PKD_Line. C++ % keeps the dividend's sign, hence the negation of a negative remainder.
int16_t KindOf(int16_t pkd) {
    int k = pkd % PKD_MEMBER_OFFSET;
    return static_cast<int16_t>(k < 0 ? -k : k);
}

// An unknown id, or a stored value whose size differs from T, yields a value-initialized T, so
// every field reads as zero rather than failing.
template <typename T>
T Value(const AttrTable& t, int16_t id) {
    T v{};
    if (const std::string* s = t.Get(id); s && s->size() == sizeof v) std::memcpy(&v, s->data(), sizeof v);
    return v;
}

// Appends raw bytes at p_ and counts them. The destination must have room for everything put, and
// size() is the count written so far.
class Writer {
public:
    explicit Writer(uint8_t* p) : p_(p) {}
    template <typename T>
    void put(T v) {
        std::memcpy(p_ + n_, &v, sizeof v);
        n_ += sizeof v;
    }
    void bytes(const void* src, size_t n) {
        std::memcpy(p_ + n_, src, n);
        n_ += n;
    }
    size_t size() const { return n_; }

private:
    uint8_t* p_;
    size_t n_ = 0;
};

// Reads packed values in order. A read that would run past n_ returns a zero T and leaves the
// position at the end, so once the input is used up each further get gives zero and left() is 0.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    template <typename T>
    T get() {
        T v{};
        // i_ never exceeds n_, so n_ - i_ cannot wrap.
        if (n_ - i_ >= sizeof v) std::memcpy(&v, p_ + i_, sizeof v);
        i_ += sizeof v;
        if (i_ > n_) i_ = n_;
        return v;
    }
    const uint8_t* here() const { return p_ + i_; }
    size_t left() const { return n_ - i_; }
    void skip(size_t n) { i_ = n > left() ? n_ : i_ + n; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t i_ = 0;
};

// The bytes of the fixed part after the head and ids: the fixed size less the 6 head bytes (pkd,
// layer, vfno), 2 per attribute id and 2 for a text length. A kind of fixed size 40 with only a
// line id has 40 - 6 - 2 = 32 body bytes. It is only called with a non-empty recipe, so kind is
// below 32.
size_t BodySize(int16_t kind, const Recipe& r) {
    size_t n = kFixed[kind] - 6;
    n -= 2 * ((r.a1 != aNone) + (r.a2 != aNone));
    if (r.text_len) n -= 2;
    return n;
}

}  // namespace

// Member kinds count as their base kind. In the reading view a bitmap ends at image_rec's path
// field, and kinds from 32 up have a 2-byte fixed part, the pkd alone.
size_t StoredFixedSize(int16_t kind, bool reading_view) {
    int16_t k = KindOf(kind);
    if (reading_view && k == PKD_BITMAP) return offsetof(image_rec, path);
    return k < 32 ? kFixed[k] : 2;
}

// Each returns an all-zero value when the id is not in its table.
PntAttr GetPnt(const Draft& d, int16_t id) { return Value<PntAttr>(d.attrs[kPnt], id); }
LineAttr GetLine(const Draft& d, int16_t id) { return Value<LineAttr>(d.attrs[kLine], id); }
ArrowAttr GetArrow(const Draft& d, int16_t id) { return Value<ArrowAttr>(d.attrs[kArrow], id); }
SymbAttr GetSymb(const Draft& d, int16_t id) { return Value<SymbAttr>(d.attrs[kSymb], id); }
MarkAttr GetMark(const Draft& d, int16_t id) { return Value<MarkAttr>(d.attrs[kMark], id); }
FaceAttr GetFace(const Draft& d, int16_t id) { return Value<FaceAttr>(d.attrs[kFace], id); }

// Marks the draft dirty only when interning grew the table. An id found for an existing equal
// value leaves dirty as it was.
int16_t Intern(Draft& d, AttrKind k, const void* value, size_t size) {
    size_t before = d.attrs[k].size();
    int16_t id = d.attrs[k].Intern(value, size);
    if (d.attrs[k].size() != before) d.dirty = true;
    return id;
}

// Works as Intern does, but also files the value under key, so Keyed can later find its id without
// building or comparing the LineAttr.
int16_t InternKeyed(Draft& d, AttrKind k, std::string_view key, const LineAttr& l) {
    size_t before = d.attrs[k].size();
    int16_t id = d.attrs[k].InternKeyed(key, &l, sizeof l);
    if (d.attrs[k].size() != before) d.dirty = true;
    return id;
}

// Expands a stored record into the given form. The head is copied, each attribute id is replaced
// by the fields of its value, and the pen, kept in the attributes, is put back at byte 6. Returns
// the bytes written to out.
size_t StoredToForm(Draft& d, std::string_view stored, Form form, shape_rec& out) {
    // Zeroing first leaves every byte the form does not write at zero.
    std::memset(&out, 0, sizeof out);
    Reader in(reinterpret_cast<const uint8_t*>(stored.data()), stored.size());
    int16_t pkd = in.get<int16_t>();
    int16_t kind = KindOf(pkd);
    Recipe r = RecipeOf(kind);
    // Kinds without attributes are copied as they are, at most the stored length; a reading-form
    // bitmap stops at its path.
    if (r.a1 == aNone) {
        size_t n = std::min(stored.size(), StoredFixedSize(pkd, form == Form::Reading));
        std::memcpy(out.bytes, stored.data(), n);
        return n;
    }
    int16_t layer = in.get<int16_t>(), vfno = in.get<int16_t>();
    Writer w(out.bytes);
    w.put(pkd);
    w.put(layer);
    w.put(vfno);
    w.put(int16_t{0});  // the pen, filled below
    // The pen is taken from the last attribute that carries one. Face and arrow values do not, so
    // a polygon's pen comes from its line value, and the pen stays 0 if no attribute sets it.
    int16_t pen = 0;
    for (Att a : {r.a1, r.a2}) {
        if (a == aNone) break;
        int16_t id = in.get<int16_t>();
        switch (a) {
        case aPnt: pen = GetPnt(d, id).pen; break;
        case aLine: {
            const std::string* stored_line = d.attrs[kLine].Get(id);
            // This path is taken only in shape form, and only when the stored value has exactly
            // LineAttr's size. Otherwise the general path below reads the value through GetLine,
            // which yields zeros for a missing value.
            if (form == Form::Shape && stored_line && stored_line->size() == sizeof(LineAttr)) {
                // The common case, taken field by field from the stored value
                // instead of copying the whole value with its 256-byte name.
                const char* v = stored_line->data();
                ltype lt{};
                std::memcpy(&pen, v + offsetof(LineAttr, pen), sizeof pen);
                std::memcpy(&lt.lno, v + offsetof(LineAttr, kind), sizeof lt.lno);
                std::memcpy(&lt.segcnt, v + offsetof(LineAttr, segcnt), sizeof lt.segcnt);
                std::memcpy(lt.segs, v + offsetof(LineAttr, segs), sizeof lt.segs);
                std::memcpy(&lt.namNo, v + offsetof(LineAttr, namNo), sizeof lt.namNo);
                w.put(lt);
                break;
            }
            LineAttr l = GetLine(d, id);
            pen = l.pen;
            // The reading form carries the name, the plain form the kind and the three values of
            // r, and the shape form the segments and namNo.
            if (form == Form::Reading) {
                ltype_ex2 lt{};
                lt.lno = l.kind;
                lt.segcnt = l.segcnt;
                std::memcpy(lt.segs, l.segs, sizeof lt.segs);
                std::memcpy(lt.name, l.name, sizeof lt.name);
                w.put(lt);
            } else if (form == Form::Plain) {
                w.put(ltype_plain{l.kind, l.r[0], l.r[1], l.r[2]});
            } else {
                ltype lt{};
                lt.lno = l.kind;
                lt.segcnt = l.segcnt;
                std::memcpy(lt.segs, l.segs, sizeof lt.segs);
                lt.namNo = l.namNo;
                w.put(lt);
            }
            break;
        }
        case aFace: {
            FaceAttr f = GetFace(d, id);
            w.put(f.colour);
            w.put(f.pattern);
            break;
        }
        case aArrow: {
            ArrowAttr a2 = GetArrow(d, id);
            w.put(a2.kind);
            w.put(a2.pos);
            w.put(a2.size);
            break;
        }
        case aText: case aCText: {
            SymbAttr s = GetSymb(d, id);
            pen = s.pen;
            w.put(s.font);
            w.put(s.height);
            // The plain form, and the other text kind in any form, carry only font and height.
            if (a == aText && form != Form::Plain) {
                w.put(s.ratio);
                w.put(s.italic);
                w.put(s.bpnt);
            }
            break;
        }
        case aMark: {
            MarkAttr m = GetMark(d, id);
            pen = m.pen;
            w.put(m.mark);
            w.put(m.size);
            break;
        }
        case aUSym: {
            SymbAttr s = GetSymb(d, id);
            pen = s.pen;
            w.put(s.height);
            break;
        }
        case aNone: break;
        }
    }
    // The pen goes over the placeholder at offset 6, right after pkd, layer and vfno.
    std::memcpy(out.bytes + 6, &pen, sizeof pen);
    // The body is copied as stored, but no more than what remains, so a short record gives a short
    // form. The trailing text length is not part of the body and is left out.
    size_t body = std::min(BodySize(kind, r), in.left());
    w.bytes(in.here(), body);
    return w.size();
}

// The reverse conversion: it reads the form's head and attribute fields, interns each value to get
// its id, and writes head, ids and body into buf. Returns the stored size.
size_t FormToStored(Draft& d, const shape_rec& rec, Form form, uint8_t (&buf)[kMaxStoredFixed]) {
    int16_t pkd = rec.head.pkd;
    int16_t kind = KindOf(pkd);
    Recipe r = RecipeOf(kind);
    if (r.a1 == aNone) {
        size_t n = StoredFixedSize(pkd);
        std::memcpy(buf, rec.bytes, n);
        return n;
    }
    Reader in(rec.bytes, sizeof rec.bytes);
    Writer w(buf);
    // pkd, layer and vfno are copied. The pen that follows is not stored in the record but folded
    // into the attribute values.
    w.put(in.get<int16_t>());
    w.put(in.get<int16_t>());
    w.put(in.get<int16_t>());
    int16_t pen = in.get<int16_t>();
    for (Att a : {r.a1, r.a2}) {
        if (a == aNone) break;
        int16_t id = 0;
        switch (a) {
        // A point's attribute is its pen alone.
        case aPnt: id = Intern(d, kPnt, PntAttr{pen}); break;
        case aLine: {
            // The plain form holds the kind and three values, not segments, and is interned by
            // value alone, without a key.
            if (form == Form::Plain) {
                LineAttr l{};
                l.pen = pen;
                auto lt = in.get<ltype_plain>();
                l.kind = lt.lno;
                l.r[0] = lt.L1;
                l.r[1] = lt.L2;
                l.r[2] = lt.L3;
                id = Intern(d, kLine, l);
                break;
            }
            // The value is made of the pen and the line type alone: records
            // written together mostly share them, and then the value (with
            // its 256-byte name) is neither made nor compared.
            const auto lt = in.get<ltype>();
            // The key is the pen's bytes followed by the ltype bytes exactly as they are in the
            // form.
            char key[sizeof pen + sizeof lt];
            std::memcpy(key, &pen, sizeof pen);
            std::memcpy(key + sizeof pen, &lt, sizeof lt);
            id = d.attrs[kLine].Keyed(std::string_view(key, sizeof key));
            // Keyed returning 0 means no entry for this key; any other id is reused without
            // building the value.
            if (id != 0) break;
            LineAttr l{};
            l.pen = pen;
            l.kind = lt.lno;
            // Counts above ten are kept as ten, so a form with 12 is stored as 10.
            l.segcnt = lt.segcnt > 10 ? 10 : lt.segcnt;
            std::memcpy(l.segs, lt.segs, sizeof l.segs);
            l.namNo = lt.namNo;
            // Filed under the key, so the next record with the same pen and line type stops at
            // Keyed.
            id = InternKeyed(d, kLine, std::string_view(key, sizeof key), l);
            break;
        }
        case aFace: {
            FaceAttr f{};
            f.colour = in.get<int16_t>();
            f.pattern = in.get<int16_t>();
            id = Intern(d, kFace, f);
            break;
        }
        case aArrow: {
            ArrowAttr a2{};
            a2.kind = in.get<int16_t>();
            a2.pos = in.get<int16_t>();
            a2.size = in.get<double>();
            id = Intern(d, kArrow, a2);
            break;
        }
        // The ratio defaults to 1.0 where the form omits it, and italic is reduced to 0 or 1, so
        // any nonzero byte reads as 1.
        case aText: case aCText: {
            SymbAttr s{};
            s.pen = pen;
            s.font = in.get<int16_t>();
            s.height = in.get<double>();
            s.ratio = 1.0;
            if (a == aText && form != Form::Plain) {
                s.ratio = in.get<double>();
                s.italic = in.get<uint8_t>() ? 1 : 0;
                s.bpnt = in.get<uint8_t>();
            }
            id = Intern(d, kSymb, s);
            break;
        }
        case aMark: {
            MarkAttr m{};
            m.pen = pen;
            m.mark = in.get<int16_t>();
            m.size = in.get<double>();
            id = Intern(d, kMark, m);
            break;
        }
        case aUSym: {
            SymbAttr s{};
            s.pen = pen;
            // A user symbol's form has no font, so -1 is stored in its place.
            s.font = -1;
            s.height = in.get<double>();
            s.ratio = 1.0;
            id = Intern(d, kSymb, s);
            break;
        }
        case aNone: break;
        }
        // Ids are written in recipe order, the order StoredToForm reads them.
        w.put(id);
    }
    // The body bytes follow the ids unchanged. For text kinds, the length slot after them is
    // written as zero.
    w.bytes(in.here(), BodySize(kind, r));
    if (r.text_len) w.put(int16_t{0});
    return w.size();
}

}  // namespace draftdb
