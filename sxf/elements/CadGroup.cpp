// Plain, group and contour-line sets as drawing groups of their members.
#include <cstdlib>
#include <cstring>

#include "draftreader/draftreader.h"
#include "elements/CadComposite.h"
#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"
#include "win/sjis.h"

namespace {

// FormatContourName writes this marker first in every contour name, and ParseContourName looks for
// it anywhere in a name, ignoring whatever comes before it.
constexpr const char* kContourMarker = "$$CONTOUR$$";
// The byte bound passed to sjis::Cut for every contour name and every extended set name.
constexpr size_t kNameBytes = 256;
// The extended data kinds of a set's long name and of a contour name.
constexpr int16_t kLongName = -3;
constexpr int16_t kContourName = -4;
// The buffer for a name's extended data: a 16-bit length followed by up to 257 bytes of text.
constexpr int32_t kNameBlock = 259;

// Returns true when the two-byte code lies inside one of the inclusive ranges below; it scans them
// in order and stops at the first match.
bool InRanges(unsigned code) {
    static constexpr unsigned kRanges[][2] = {
        {0x8140, 0x81FC}, {0x824F, 0x8258}, {0x8260, 0x8279}, {0x8281, 0x829A}, {0x829F, 0x82F1},
        {0x8340, 0x8396}, {0x839F, 0x83B6}, {0x83BF, 0x83D6}, {0x8440, 0x8460}, {0x8470, 0x8491},
        {0x849F, 0x84BE}, {0x8740, 0x875D}, {0x875F, 0x8775}, {0x877E, 0x878F}, {0x8790, 0x879C},
        {0x888F, 0x988F}, {0x9890, 0xEFFC}, {0xFA40, 0xFCFC},
    };
    for (const auto& r : kRanges) {
        if (code >= r[0] && code <= r[1]) return true;
    }
    return false;
}

}  // namespace

// Walks the name one character at a time and accepts an empty name. A lead byte combines with the
// next byte into one code, with the lead in the high byte, and that code must pass InRanges. Any
// other byte must lie in 0x20–0x7E or 0xA0–0xDF. For example, "A" (0x41) passes, while a lone 0x7F
// fails.
bool IsValidSetName(const std::string& name) {
    for (size_t i = 0; i < name.size();) {
        auto c = static_cast<unsigned char>(name[i]);
        if (sjis::IsLead(c)) {
            // A lead byte with no byte after it is accepted, because a cut name can end in the
            // middle of a character.
            if (i + 1 >= name.size()) return true;  // a lead byte at the end is cut off
            // For example, lead 0x82 followed by 0x60 gives the code 0x8260.
            unsigned code = (static_cast<unsigned>(c) << 8) | static_cast<unsigned char>(name[i + 1]);
            if (!InRanges(code)) return false;
            i += 2;
            continue;
        }
        if (!((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xDF))) return false;
        ++i;
    }
    return true;
}

// Builds the marker, the height in %f form, "$$" and then the part. For example, height 12.5 with
// part "A" gives "$$CONTOUR$$12.500000$$A" before the cut.
std::string FormatContourName(double height, const std::string& part) {
    return sjis::Cut(FormatText("%s%f$$", kContourMarker, height) + part, kNameBytes);
}

bool ParseContourName(const std::string& name, double& height, std::string& part) {
    height = 0;
    part.clear();
    size_t at = name.find(kContourMarker);
    if (at == std::string::npos) return false;
    std::string rest = name.substr(at + std::strlen(kContourMarker));
    // When the marker ends the name, the result is true with height 0 and no part.
    if (rest.empty()) return true;
    size_t sep = rest.find("$$");
    if (sep == std::string::npos) {
        height = std::atof(rest.c_str());
        return true;
    }
    height = std::atof(rest.substr(0, sep).c_str());
    part = rest.substr(sep + 2);
    return true;
}

// ---- SxfConverter: the line for a composite that holds itself ------------------------------

void SxfConverter::ReportSelfContaining(const std::string& what) {
    ReportMessage("DEVELOPER", "RECURSION", what + "が自身を含む為、内側の参照を出力しませんでした。");
}

// Places the named definition at the origin with angle 0 and scale 1, so its own coordinates stand
// unchanged. A negative result from WriteFeature goes to CheckLibraryResult.
void WriteNeutralLocate(SxfConverter* c, int layer_code, const std::string& name) {
    SxfFigureLocateFeature loc;
    InitSfigLocateRecord(loc);
    loc.layer = layer_code;
    CopyDefinitionName(loc.name, name);
    loc.x = loc.y = 0;
    loc.angle = 0;
    sxfgeom::NormalizeDegrees(loc.angle);
    loc.ratio_x = loc.ratio_y = 1.0;
    CheckSfigLocateRecord(loc);
    int r = c->WriteFeature("SFIG_LOCATE", &loc);
    if (r < 0) SxfConverter::CheckLibraryResult(r);
}

// The depth check comes first: at kMaxCompositeDepth or deeper, a message is reported and the
// value from RunningStep is thrown, which ends the conversion. Otherwise a false EnterComposite is
// reported as self-containment, and entered() stays false so callers write nothing.
CompositeScope::CompositeScope(SxfConverter* c, int kind, int32_t key, const std::string& what)
    : c_(c), kind_(kind), key_(key), entered_(false) {
    if (c->CompositeDepth() >= kMaxCompositeDepth) {
        c->ReportMessage("DEVELOPER", "RECURSION",
                         FormatText("%sの入れ子が%d段を超える為、変換を中止しました。", what.c_str(),
                                    static_cast<int>(kMaxCompositeDepth)));
        throw c->RunningStep();
    }
    entered_ = c->EnterComposite(kind, key);
    if (!entered_) c->ReportSelfContaining(what);
}

// LeaveComposite runs only for a scope that entered, so each EnterComposite pairs with exactly one
// LeaveComposite.
CompositeScope::~CompositeScope() {
    if (entered_) c_->LeaveComposite(kind_, key_);
}

// ---- CadGroup -------------------------------------------------------------------------------------

void CadGroup::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource) {
    // Every field is reset here, so nothing from an earlier record carries over into this one.
    if (converter_) converter_->SetCurrentElement(record, &rec, sizeof rec);
    rec_ = rec;
    record_ = record;
    layer_ = 0;
    pen_ = 0;
    line_ = ltype_ex2{};
    set_name_.clear();
    definition_name_.clear();
    extended_name_.clear();
    std::string name = GetSetName(rec);
    const bool contour = converter_ && converter_->IsContourGroup(name, rec);

    // The extended name: a 16-bit length and that many bytes, bounded by
    // what was delivered and by the name field.
    unsigned char block[kNameBlock] = {};
    // The contour decision selects which kind of extended data holds the name. A result of 2 or
    // less leaves the extended name empty.
    int32_t got = db_get_prim_exdata(h, record, contour ? kContourName : kLongName, block, kNameBlock);
    if (got > 2) {
        int16_t length = 0;
        std::memcpy(&length, block, 2);
        size_t n = length > 0 ? static_cast<size_t>(length) : 0;
        // The length is bounded by the bytes delivered, minus the 2 length bytes. For example, a
        // length of 300 with 259 bytes delivered gives 257. A negative length gives 0.
        n = std::min<size_t>(n, static_cast<size_t>(std::min(got, kNameBlock)) - 2);
        std::string text(reinterpret_cast<const char*>(block + 2), n);
        // Stops the text at its first NUL byte.
        text.resize(std::strlen(text.c_str()));
        extended_name_ = sjis::Cut(text, kNameBytes);
    }

    if (contour) {
        // The name part: what follows the contour word in the 16-byte field,
        // up to the first blank.
        std::string field(reinterpret_cast<const char*>(rec.bytes + 4), 16);
        field.resize(std::strlen(field.c_str()));
        std::string part = field.size() > 6 ? field.substr(6) : std::string();
        if (size_t blank = part.find(' '); blank != std::string::npos) part.resize(blank);
        // An empty part becomes the contour number in three digits; for example, 7 gives "007".
        if (part.empty()) part = FormatText("%03d", converter_->ContourNumber(record));
        float height = 0;
        std::memcpy(&height, rec.bytes + 20, 4);
        set_name_ = FormatContourName(height, part);
        // The extended name survives only if it parses as a contour name. When its height differs
        // from the record's height, the record's height replaces it while its noted part is kept.
        if (!extended_name_.empty()) {
            double noted = 0;
            std::string noted_part;
            if (!ParseContourName(extended_name_, noted, noted_part)) {
                extended_name_.clear();  // not a contour name: the record's name stands
            } else if (!sxfgeom::RoundedEqual(noted, height)) {
                extended_name_ = FormatContourName(height, noted_part);
            }
        }
    } else {
        set_name_ = name;
        // The extended name is kept only when it starts with the record's name. For example,
        // "Wall" keeps "Wall-north" but clears "Door". An empty record name keeps any extended
        // name.
        if (extended_name_.compare(0, set_name_.size(), set_name_) != 0) extended_name_.clear();
    }
    members_ = converter_ ? converter_->GetChildIds(record) : std::vector<int32_t>{};
}

// Besides being listed as a child, the member's index entry must name this record as its parent.
bool CadGroup::HoldsMember(int32_t member) const {
    const ElementIndexEntry* e = converter_->Index().Entry(member);
    return e && e->parent == record_;
}

// Only set kinds 1, 2 and 9 with a name get a definition. A definition name stored here makes
// Write place the definition instead of writing the members.
void CadGroup::WriteSfigOrg(const AffineTransform& figure, const AffineTransform& uniform) {
    if (!set_name_.empty() && (set_kind_ == 1 || set_kind_ == 2 || set_kind_ == 9))
        WriteDefinition(figure, uniform, members_);
    if (!definition_name_.empty()) converter_->SetLocName(record_, definition_name_);
}

// The definition reaches the library with its first feature: a set whose
// members write nothing is never defined.
void CadGroup::WriteDefinition(const AffineTransform& figure, const AffineTransform& uniform,
                               const std::vector<int32_t>& members) {
    if (members.empty()) return;
    CompositeScope scope(converter_, 13, record_, FormatText("集合｢%s｣", set_name_.c_str()));
    if (!scope.entered()) return;
    // The members' own definitions are written before this set's definition is opened.
    for (int32_t m : members) {
        if (HoldsMember(m) && converter_->IsWritableEntry(m))
            converter_->WriteElementSfigOrg(m, figure, uniform);
    }
    const std::string as_read = extended_name_.empty() ? set_name_ : extended_name_;
    // A name that fails IsValidSetName is replaced by "Group" before it is made unique. A nonzero
    // result from MakeUniqueAssemblyName abandons the definition.
    const bool bad = !IsValidSetName(as_read);
    std::string name;
    if (converter_->MakeUniqueAssemblyName(bad ? std::string("Group") : as_read, name) != 0) return;
    DeferredFigure definition(converter_, name, 3);
    for (int32_t m : members) {
        if (HoldsMember(m)) converter_->WriteOneElement(m, figure, uniform, 0, 0);
    }
    // Refused, or holding nothing: no definition, and the members are
    // written where the set stands.
    if (definition.End() != SxfConverter::FigureOutcome::Written || converter_->FeaturesInAssembly() == 0)
        return;
    // The name is kept only after a successful definition. A bad name is reported together with
    // its replacement, and a name changed for uniqueness is reported as renamed.
    definition_name_ = definition.name();
    if (bad) {
        converter_->Report(ReportText::BadSetName, as_read.c_str(), definition_name_.c_str());
    } else if (definition_name_ != as_read) {
        converter_->Report(ReportText::SetRenamed, as_read.c_str(), definition_name_.c_str());
    }
}

// When a definition exists, one neutral locate stands in for all the members. Otherwise the
// members are written in place, inside a composite scope.
void CadGroup::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    converter_->SetCurrentElement(record_, &rec_, sizeof rec_);
    std::string name = converter_->GetLocName(record_);
    if (!name.empty()) {
        WriteNeutralLocate(converter_, 0, name);
        return;
    }
    CompositeScope scope(converter_, 13, record_, FormatText("集合｢%s｣", set_name_.c_str()));
    if (!scope.entered()) return;
    for (int32_t m : members_) {
        if (HoldsMember(m)) converter_->WriteOneElement(m, figure, uniform, 0, 0);
    }
}
