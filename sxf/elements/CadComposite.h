// The composite figures: sets (plain, group and contour-line sets) as drawing
// groups of their members, plot marks and sheet symbols as drawing groups of
// their developed strokes (symbols 6000-6006 as point markers), and parts
// placements as drawing parts, one definition per parts definition placed as
// often as the draft places it. Each writes its definition in the definition
// phase and is placed by an SFIG_LOCATE in the sub-figure and sheet phases,
// or written member by member where no definition could be made.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "elements/CadElement.h"
#include "sxflib/sxf_records.h"
#include "win/sjis.h"

// A definition name into a record's name field, cut on a character boundary.
template <size_t N>
void CopyDefinitionName(char (&field)[N], const std::string& text) {
    std::string cut = sjis::Cut(text, N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, cut.data(), cut.size());
}

// A field of a draft record at a byte offset.
template <typename T>
T RecordField(const shape_rec& rec, size_t offset) {
    T v{};
    std::memcpy(&v, rec.bytes + offset, sizeof v);
    return v;
}

// The SFIG_LOCATE of a drawing group whose definition already holds its
// members where they stand: at the origin, not turned, ratios 1.
void WriteNeutralLocate(SxfConverter* c, int layer_code, const std::string& name);

// ---- set names -------------------------------------------------------------------
// Whether every character of a name may stand in a definition name (an empty
// name may; a lead byte at the very end is not counted).
bool IsValidSetName(const std::string& name);
// "$$CONTOUR$$<height, six decimals>$$<name part>", cut to 256 bytes on a
// character boundary.
std::string FormatContourName(double height, const std::string& part);
// The height and name part of a contour name; false (outputs 0 and empty)
// when the name has no contour marker.
bool ParseContourName(const std::string& name, double& height, std::string& part);

// Marks a set (kind 13) or a parts definition (kind 25) as being written
// for the scope's life; not entered when it was being written already, and
// then the line for the maker is written once for this place. Sets and parts
// nested deeper than kMaxCompositeDepth end the step (with a line for the
// maker) instead of running the stack out.
constexpr size_t kMaxCompositeDepth = 200;
class CompositeScope {
public:
    CompositeScope(SxfConverter* c, int kind, int32_t key, const std::string& what);
    ~CompositeScope();
    CompositeScope(const CompositeScope&) = delete;
    CompositeScope& operator=(const CompositeScope&) = delete;
    bool entered() const { return entered_; }

private:
    SxfConverter* c_;
    int kind_;
    int32_t key_;
    bool entered_;
};

class CadGroup : public CadElement {
public:
    CadGroup(int16_t kind, int set_kind) : CadElement(kind), set_kind_(set_kind) {}
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void WriteSfigOrg(const AffineTransform& figure, const AffineTransform& uniform) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    int set_kind() const { return set_kind_; }
    const std::string& set_name() const { return set_name_; }
    const std::string& extended_name() const { return extended_name_; }
    const std::string& definition_name() const { return definition_name_; }
    const std::vector<int32_t>& members() const { return members_; }

private:
    void WriteDefinition(const AffineTransform& figure, const AffineTransform& uniform,
                         const std::vector<int32_t>& members);
    // The members that this set still holds (a member moved to the sheet is
    // written there instead).
    bool HoldsMember(int32_t member) const;

    int set_kind_;
    shape_rec rec_{};
    std::string set_name_, definition_name_, extended_name_;
    std::vector<int32_t> members_;
};

// ---- plot marks ----------------------------------------------------------------------
// One primitive of a mark's development (mark units): kind 1 point, 2 line,
// 3 arc through three points, 4 circle; the values in that order.
struct MarkPrimitive {
    int16_t kind = 0;
    double v[6] = {};
};

class CadMark : public CadElement {
public:
    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void ScanAttributes(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void WriteSfigOrg(const AffineTransform& figure, const AffineTransform& uniform) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    // The draft reader's development of a mark number.
    static std::vector<MarkPrimitive> Develop(int16_t number);
    // The mark's own transform: to its position, scaled by its scale.
    AffineTransform MarkTransform() const;
    // Writes a development under D (a circle of 0.5 mark units when it is empty).
    void WritePrimitives(const std::vector<MarkPrimitive>& prims, const AffineTransform& d);
    void WriteDevelopment(const AffineTransform& figure);

    int16_t number = 0;
    double scale = 1, x = 0, y = 0;
    std::string definition_name;

private:
    void ScanDevelopment();
    shape_rec rec_{};
};

// ---- sheet symbols -----------------------------------------------------------------------
// The point-marker symbols: marker code and size factor of 6000 to 6006;
// false for other numbers.
bool SymbolMarker(int16_t number, int& code, double& factor);

class CadSymbol : public CadElement {
public:
    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void ScanAttributes(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void WriteSfigOrg(const AffineTransform& figure, const AffineTransform& uniform) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;
    void WriteStrokes(const AffineTransform& outer);

    // Scale by the size, turn by the angle, move to the position.
    AffineTransform Placement() const;

    int16_t number = 0;
    double size = 1, x = 0, y = 0, angle = 0;
    std::string definition_name;

private:
    void RegisterStrokes();
    // The strokes of the current sheet symbol (count primitives) under `t`.
    void WriteSheetStrokes(int16_t count, const AffineTransform& t);
    void WriteFallbackCircle(const AffineTransform& t);
    bool SheetMissing();
    shape_rec rec_{};
};

// ---- parts placements ----------------------------------------------------------------------
// The name the host gives the temporary parts it makes on layer groups of
// unequal scales.
extern const char* const kTempPartsName;

class CadParts : public CadElement {
public:
    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void WriteSfigOrg(const AffineTransform& figure, const AffineTransform& uniform) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    // The placement fields from the first bytes of a placement record.
    void SetPlacement(const unsigned char* bytes, size_t n);
    void ComputeLocate(const AffineTransform& figure, const AffineTransform& uniform,
                       SxfFigureLocateFeature& out, bool& irregular) const;
    bool IsRegularLocate(const AffineTransform& figure, const AffineTransform& uniform) const;

    int16_t parts_kind = 0;
    bool keep_pens = false;
    int32_t defid = 0;
    double x = 0, y = 0, angle = 0, scale_x = 1, scale_y = 1;
    std::string definition_name;

private:
    class MemberOverrides;
    void WriteDefinition(const AffineTransform& figure, const AffineTransform& uniform,
                         const std::vector<int32_t>& members);
    // Marks the definition empty and tells the user it was left out.
    void LeaveOut(const std::string& draft_name);
    shape_rec rec_{};
};
