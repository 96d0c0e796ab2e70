// The converters of texts and of the sets built around them: single texts
// with their text box (position, height, width, spacing, angle and slant of
// the SXF TEXT), circled texts as small drawing groups, sets of separated
// primitives joined again, leaders and leader sets as LABELs, balloon sets as
// BALLOONs, and the frame that every set of the dimension family shares
// (member reading, member use, arrows and the dimension text).
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "elements/CadElement.h"
#include "sxflib/sxf_records.h"
#include "win/sjis.h"

struct SxfTextFeature;

// A text cut to fit a fixed field of N bytes with its terminator, never
// inside a double-byte character.
template <size_t N>
void CopyFieldText(char (&field)[N], const std::string& text) {
    std::string cut = sjis::Cut(text, N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, cut.data(), cut.size());
}

// The string of a TEXT feature: a text longer than the field is cut as
// above, and the cut is told in the report (once per record).
void CopyTextString(const CadElement& element, char (&field)[kSxfTextSize], const std::string& text);

// ---- texts ----------------------------------------------------------------------------
// The fields of a draft text record that the text box reads.
struct TextRecord {
    int16_t font = 0;
    double height = 0;          // character height
    double ratio = 1;           // character width / height
    double slant = 0;           // radians
    int32_t base_code = 0;      // 0..8: column = code % 3, row = code / 3
    sxfgeom::Point start, end;  // the base line
    double direction = 0;       // a magnitude above 1e-15: vertical writing
};

// What an earlier SXF import noted for a text (the 156-byte block).
struct TextBackNote {
    double sxf_x = 0, sxf_y = 0, sxf_height = 0, sxf_width = 0, sxf_spacing = 0, sxf_angle = 0, sxf_slant = 0;
    int32_t code = 0, direction = 0;
    double exact_ratio = 0, exact_height = 0;
    int32_t chars = 0;
    double x = 0, y = 0, height = 0, width = 0, spacing = 0, angle = 0, slant = 0, ratio = 0, char_height = 0;
};
constexpr size_t kTextBackNoteSize = 156;
// Decodes the block (exactly kTextBackNoteSize bytes).
TextBackNote DecodeTextBackNote(const unsigned char* block);
void EncodeTextBackNote(const TextBackNote& note, unsigned char* block);

// The longest text a text element keeps (its buffer holds 300 bytes with the
// terminator), and the long text kept in extended data.
constexpr size_t kTextBufferBytes = 299;
constexpr size_t kLongTextBlock = 259;
constexpr size_t kLongTextBytes = 257;
// From this record length on the long text is looked for.
constexpr size_t kLongTextFrom = 79;

class CadText;

class TextData {
public:
    explicit TextData(CadText* owner) : owner_(owner) {}
    // Layer, colour and font codes, the back note's exact values, the text
    // box and the restored SXF values into `out`. Returns 1.
    int FillTextRecord(const AffineTransform& figure, const AffineTransform& uniform, SxfTextFeature& out);

    CadText* owner() const { return owner_; }
    // The kept values (for the joining of separated characters).
    sxfgeom::Point start, end;
    double height = 0, ratio = 1, slant = 0;
    double direction = 1;   // 1 horizontal, 2 vertical
    int32_t base_code = 1;  // 1..9
    std::string text;
    bool has_note = false;
    TextRecord record;
    TextBackNote note;

private:
    CadText* owner_;
};

namespace TextBox {
struct Counts {
    int full = 0, half = 0, all = 0;
};
// Full-width: a character whose first byte lies in 0x80-0x9F or 0xE0-0xFD.
Counts CountChars(const std::string& text);
bool IsDraftFont(int font);
}  // namespace TextBox

class CadText : public CadElement {
public:
    CadText() : CadElement(7) {}
    explicit CadText(int16_t kind) : CadElement(kind) {}
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    // The text box of `rec` with `text`, through the figure transform.
    void Layout(const AffineTransform& figure, const AffineTransform& uniform, const TextRecord& rec,
                const std::string& text, SxfTextFeature& out) const;
    bool IsVerticalFont(int font) const;

    int16_t font = 0;
    std::unique_ptr<TextData> data;
};

// Reads a counted text (16-bit length, then the bytes) from a record's rest:
// at most `keep` bytes are kept (cut on a character boundary), every byte the
// length names and the source delivers is consumed.
std::string ReadCountedText(DBCB& h, PointSource source, size_t keep);

// ---- circled texts --------------------------------------------------------------------
// The longest text a circled text keeps.
constexpr size_t kCircledTextBytes = 80;
struct CircledTextData {
    sxfgeom::Point centre;
    double radius = 0;
    sxfgeom::Point ll, lr;
    double height = 0;
    std::string text;
    std::string name;  // the composite definition, empty until written
};

bool FindDraftFont(int font, int& half_width);
bool IsHalfWidthDraftFont(int font);
void CountHalfFullChars(const std::string& text, int& half, int& full);
// Base line corners and character height of a circled text; false (and the
// centre as both corners, height 0) for a text without characters.
bool LayOutCircledText(double cx, double cy, double diameter, double angle, int font, const std::string& text,
                       sxfgeom::Point& ll, sxfgeom::Point& lr, double& height);

class CadCircledText : public CadElement {
public:
    CadCircledText() : CadElement(8) {}
    explicit CadCircledText(int16_t kind) : CadElement(kind) {}
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;
    void WriteSfigOrg(const AffineTransform& figure, const AffineTransform& uniform) override;
    // The TEXT (none for an empty text) and the CIRCLE or ELLIPSE.
    void WriteFeatures(const AffineTransform& figure, const AffineTransform& uniform);

    int16_t font = 0;
    CircledTextData data;
};

// ---- arrows -----------------------------------------------------------------------------
// The converter that the dimension routines without an element at hand
// report through, set for the length of one dimension write.
class ScopedDimConverter {
public:
    explicit ScopedDimConverter(SxfConverter* c);
    ~ScopedDimConverter();
    ScopedDimConverter(const ScopedDimConverter&) = delete;
    ScopedDimConverter& operator=(const ScopedDimConverter&) = delete;
    static SxfConverter* Current();

private:
    SxfConverter* previous_;
};

// An arrow of a dimension record from a draft end's type, side and size
// (no arrow unless both type and side are nonzero); `swapped` when the
// record's arrow sits at the other end than the draft element's. Replaced
// arrows are reported through the current dimension converter.
void MapDimensionArrow(int draft_type, int side, double size, bool swapped, SxfArrow& out);

// ---- leaders ---------------------------------------------------------------------------
class CadLeader : public CadElement {
public:
    CadLeader() : CadElement(10) {}
    explicit CadLeader(int16_t kind) : CadElement(kind) {}
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    // The vertices after the figure transform (order by the side value,
    // repeated points left out).
    void Vertices(const AffineTransform& figure, std::vector<double>& xs, std::vector<double>& ys) const;
    // The terminator code and size (replacements reported).
    void Terminator(int& code, double& size) const;

    std::vector<sxfgeom::Point> points;
    int16_t arrow_type = 0, arrow_side = 0;
    double arrow_size = 0;
};

// Copies a TEXT record's text into a dimension, label or balloon text.
void TakeText(const SxfTextFeature& t, SxfDimText& out);

// ---- the grouped-dimension frame -------------------------------------------------------
struct DimMemberUse {
    int16_t role = 0;
    uint8_t used = 0;
};

class CadGroupDim : public CadElement {
public:
    CadGroupDim(int16_t kind, int set_kind) : CadElement(kind), set_kind_(set_kind) {}
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    int set_kind() const { return set_kind_; }
    const std::vector<int32_t>& member_keys() const { return keys_; }

protected:
    // Reads the members; false (nothing to write) when none could be read.
    bool ReadMembers();
    // Writes every member whose entry is not used, then frees the members.
    void WriteUnused(const std::vector<DimMemberUse>& use, const AffineTransform& figure,
                     const AffineTransform& uniform);
    // A member written by itself.
    void WriteMember(CadElement& e, const AffineTransform& figure, const AffineTransform& uniform);
    void DeleteMembers() { members_.clear(); }
    // The first text member's text into a dimension text, marked used.
    void TakeDimensionText(std::vector<DimMemberUse>& use, const AffineTransform& figure,
                           const AffineTransform& uniform, SxfDimText& out);

    int set_kind_;
    std::vector<int32_t> keys_;
    std::vector<std::unique_ptr<CadElement>> members_;
};

class CadGroupDragLine : public CadGroupDim {
public:
    using CadGroupDim::CadGroupDim;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;
};

class CadGroupBalloon : public CadGroupDim {
public:
    using CadGroupDim::CadGroupDim;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;
};

// ---- separated primitives ------------------------------------------------------------
class CadSeparatedPrim : public CadGroupDim {
public:
    using CadGroupDim::CadGroupDim;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    bool CanJoinTexts(const AffineTransform& figure, const AffineTransform& uniform);
    bool JoinTexts(const AffineTransform& figure, const AffineTransform& uniform, SxfTextFeature& out);
    void JoinPolylines(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
                       int flag);
    void JoinSplines(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer, int flag);

private:
    void WriteEach(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer, int flag);
};
