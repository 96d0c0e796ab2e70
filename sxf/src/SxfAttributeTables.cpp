// The SXF tables (layers, colours, line widths, line types, fonts) written
// from the registries with their limits and generated names, and the code
// lookups of the element converters.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"
#include "win/sjis.h"

namespace {

constexpr int kMaxLayers = 256;
constexpr int kMaxUserColours = 240;
constexpr int kMaxUserWidths = 6;
constexpr int kMaxUserLineTypes = 16;
constexpr int kMaxFonts = 1024;
constexpr unsigned kGaijiBoxStyle = 0x40 | 0x2000;  // information icon, task-modal
constexpr const char* kGaijiCaption = "外字チェック";

template <size_t N>
void CopyName(char (&field)[N], const std::string& text) {
    // The field is zeroed first, so the copied name is followed by NUL bytes up to N; the text is
    // cut by sjis::Cut to N - 1 bytes, which leaves the last byte zero for the terminator.
    std::string cut = sjis::Cut(text, N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, cut.data(), cut.size());
}

// The line type as the report describes it.
std::string LineTypeDescription(const LineTypeEntry& e, const char* pitch_format) {
    static constexpr const char* kLabels[7] = {"0.実線",     "1.点線",     "2.破線", "3.１点鎖線",
                                               "4.２点鎖線", "5.３点鎖線", "6.拡張"};
    // Numbers 0 to 5 pick their own label, and any other number, negative ones included, takes the
    // last label. A name, when given, follows the label after a colon.
    std::string label = kLabels[e.number >= 0 && e.number <= 5 ? e.number : 6];
    if (!e.name.empty()) return label + ":" + e.name;
    if (e.number == 0 || e.number == 1) return label;
    label += ":";
    // Up to ten pitches, each formatted by pitch_format. For example, number 2 with count 2,
    // pitches 1.0 and 0.5, and "(%.2lf)" gives the label, a colon, then "(1.00)(0.50)". A count of
    // zero or less adds only the colon.
    for (int i = 0; i < std::min<int32_t>(e.count, 10); ++i) label += FormatText(pitch_format, e.pitch[i]);
    return label;
}

// Writes a stand-in record once (`code` is -1 until then); its code, 0 when
// the library refuses it.
int StandInCode(int& code, const std::function<int()>& write) {
    // The code is negative only until the first call, so write() runs at most once per reset. A
    // refusal stores 0, and later calls return that 0 without trying again.
    if (code < 0) {
        int r = write();
        code = r > 0 ? r : 0;
    }
    return code;
}

// The face that font number's draft setting names, compared with the face written to report a
// substitution. For numbers not listed, this is the written face itself, which is then never
// reported.
const char* DraftFaceName(int32_t font, const std::string& written) {
    switch (font) {
        case 0:
            return "標準体";
        case 1:
            return "明朝体";
        case 2:
            return "高品位体";
        case 10:
            return "標準体(半角)";
        case 11:
            return "明朝体(半角)";
        case 12:
            return "高品位体(半角)";
        case 98:
            return "ＲＯＭ(半角)";
        case 99:
            return "ＲＯＭ";
        case 100:
            return "ＭＳ 明朝";
        case 101:
            return "ＭＳ ゴシック";
        default:
            return written.c_str();
    }
}

}  // namespace

int SxfConverter::WriteTableRecord(int type, void* record) {
    // Only accepted records (result 0 or more) are counted in tables_written_. CountRefusal sees
    // every result, refusals included.
    int r = CountRefusal(library_.WriteTable(type, record));
    if (r >= 0) ++tables_written_;
    return r;
}

// A negative result that is not fatal would put a negative code into every
// feature: a record the table holds stands in, with a line for the maker.
// The stand-in is one that was written, so that no feature names a code the
// file does not define.
int SxfConverter::TableCode(int result, int (SxfConverter::*fallback)(), const char* table) {
    // Results that CheckLibraryResult lets through as non-negative are returned as they are. Any
    // other result asks the table's fallback for a code that is already written, and reports both
    // numbers to the maker.
    result = CheckLibraryResult(result);
    if (result >= 0) return result;
    int code = (this->*fallback)();
    ReportMessage(
        "DEVELOPER", "TABLE",
        FormatText("SXFライブラリが%sの登録を拒否しました(%d)。コード%dで出力します。", table, result, code));
    return code;
}

void SxfConverter::ShowGaiji(const char* format, const E_UseGaiji& e) {
    // e.text() is put into the single %s of the format and shown in the gaiji message box.
    ShowMessage(FormatText(format, e.text().c_str()), kGaijiCaption, kGaijiBoxStyle);
}

// ---- layers ------------------------------------------------------------------------------------------

int SxfConverter::WriteLayerRecord(LayerEntry& e) {
    SxfLayerRecord rec;
    InitLayerRecord(rec);
    // An unnamed layer starts from "Layer001". layer_names_.MakeUnique keeps each written layer
    // name distinct, including names that differ only after CopyName cuts them.
    std::string name = layer_names_.MakeUnique(e.name.empty() ? std::string("Layer001") : e.name);
    CopyName(rec.name, name);
    rec.lflag = e.display != 0 ? 1 : 0;
    CheckLayerRecord(rec);
    int result = CheckLibraryResult(WriteTableRecord(SXF_TABLE_LAYER, &rec));
    // Set even when the library refuses the record, so the entry counts as handled either way.
    e.written = true;
    if (result >= 0) {
        // The first accepted layer is remembered. It stands in for refused layers and names the
        // layer that overflowing layers fall back to.
        if (layers_written_++ == 0) {
            first_layer_name_ = rec.name;
            first_layer_code_ = result;
        }
        if (e.name.empty()) {
            ReportMessage("USER", "LAYER",
                          FormatText("名称無し層｢%d｣を｢%s｣の名称で追加しました。", static_cast<int>(e.number),
                                     rec.name));
        }
    }
    // A refused record takes the first layer's code, or the code of a generated one, through
    // FallbackLayerCode.
    return TableCode(result, &SxfConverter::FallbackLayerCode, "レイヤ");
}

// The first layer written; before any, a generated one.
int SxfConverter::FallbackLayerCode() {
    // Once a layer is written, its code is reused and nothing new is written. Otherwise a layer is
    // generated from "Layer001" and written.
    if (layers_written_ > 0) return first_layer_code_;
    SxfLayerRecord rec;
    InitLayerRecord(rec);
    CopyName(rec.name, layer_names_.MakeUnique("Layer001"));
    rec.lflag = 1;
    CheckLayerRecord(rec);
    int result = CheckLibraryResult(WriteTableRecord(SXF_TABLE_LAYER, &rec));
    // Here a result of 0 counts as a refusal as well, and the layer count stays as it was.
    if (result <= 0) return 0;
    ++layers_written_;
    first_layer_name_ = rec.name;
    first_layer_code_ = result;
    return result;
}

int SxfConverter::WriteLayerTable() {
    try {
        layer_codes_.clear();
        for (size_t i = 0; i < layers_.size(); ++i) {
            LayerEntry& e = layers_[i];
            if (!e.used) continue;
            // "SXF_ZERO_LAYER" gets code 0 and no record. It is not put in layer_codes_, where a
            // missing layer also looks up as 0.
            if (e.name == "SXF_ZERO_LAYER") {
                e.code = 0;
                continue;
            }
            // Layers of one name share one SXF layer; unnamed layers get a
            // generated name each.
            const LayerEntry* same = nullptr;
            // The scan keeps the last earlier match. All earlier entries of one name already hold
            // one shared code, so any match would give the same code.
            for (size_t k = 0; k < i && !e.name.empty(); ++k) {
                if (layers_[k].used && layers_[k].name == e.name) same = &layers_[k];
            }
            if (same) {
                e.code = same->code;
            } else if (layers_written_ < kMaxLayers) {
                e.code = WriteLayerRecord(e);
            } else {
                // Past 256 written layers, elements fall back to code 1, which the message gives
                // as the first layer's name.
                e.code = 1;
                ReportMessage("USER", "LAYER",
                              FormatText("レイヤの最大登録件数を超える為、レイヤを登録できません。｢%"
                                         "s｣の層の要素は｢%d.%s｣のレイヤで出力します。",
                                         e.name.c_str(), 1, first_layer_name_.c_str()));
            }
            // Entries skipped above (unused, or the zero layer) get no map entry, so GetLayerCode
            // returns 0 for them.
            layer_codes_[e.number] = e.code;
        }
        // The raster's layer comes from the pasted raster's layer number, or else from the first
        // layer named in the settings.
        if (RasterAccepted()) {
            LayerEntry* r = nullptr;
            if (pasted_raster_accepted_) {
                r = FindLayer(raster_layer_);
            } else {
                for (auto& l : layers_) {
                    if (l.name == settings_.raster_layer) {
                        r = &l;
                        break;
                    }
                }
            }
            // A layer already written for elements is shared by the raster.
            if (r && r->used && r->name != "SXF_ZERO_LAYER") {
                raster_layer_code_ = r->code;
            } else if (layers_written_ >= kMaxLayers) {
                raster_layer_code_ = 1;
                ReportMessage("USER", "LAYER",
                              FormatText("レイヤの最大登録件数を超える為、ラスタ用のレイヤを登録できません。"
                                         "ラスタは｢%d.%s｣のレイヤで出力します。",
                                         1, first_layer_name_.c_str()));
            } else if (r) {
                // A layer found but unused, or one that is the zero layer, is marked used and
                // written now, and its code is recorded for its number too.
                r->used = true;
                r->code = WriteLayerRecord(*r);
                layer_codes_[r->number] = r->code;
                raster_layer_code_ = r->code;
            } else {
                // When no layer matches, a record is written under the settings name as it stands.
                // This name does not pass through layer_names_, unlike those written by
                // WriteLayerRecord.
                SxfLayerRecord rec;
                InitLayerRecord(rec);
                CopyName(rec.name, settings_.raster_layer);
                rec.lflag = 1;
                CheckLayerRecord(rec);
                int result = CheckLibraryResult(WriteTableRecord(SXF_TABLE_LAYER, &rec));
                if (result >= 0 && layers_written_++ == 0) {
                    first_layer_name_ = rec.name;
                    first_layer_code_ = result;
                }
                raster_layer_code_ = TableCode(result, &SxfConverter::FallbackLayerCode, "レイヤ");
            }
        }
        return 0;
    } catch (const E_UseGaiji& e) {
        ShowGaiji("層名称に外字が使用されています「%s」。禁則文字チェックを実行してください。", e);
        return SXF_WRITE_LAYERS;
    } catch (...) {
        return SXF_WRITE_LAYERS;
    }
}

// ---- colours -----------------------------------------------------------------------------------------

int SxfConverter::WriteColourTable() {
    try {
        colour_by_key_.clear();
        colour_by_number_.clear();
        // Reset so that BlackColourCode writes black again for this table, unless a predefined
        // black is written first in the loop.
        black_code_ = -1;
        int user_written = 0;
        bool blue = false;
        // A colour marked as the user's whose RGB is a predefined colour is a
        // user colour of its own, while the file has room for every user
        // colour; when it has not, it is that predefined colour, which keeps
        // the room for colours that have no other form (else written black).
        std::set<uint32_t> wanted;
        // The RGBs that would need user colour records, packed as 0xRRGGBB so that entries of one
        // colour count once. For example, two pens of RGB (10,20,30) add the single key 0x0A141E.
        for (const ColourEntry& e : colours_)
            if (e.used && (e.user || PredefinedColourCode(e.red, e.green, e.blue) == 0))
                wanted.insert(static_cast<uint32_t>(e.red) << 16 | static_cast<uint32_t>(e.green) << 8 |
                              e.blue);
        // With more than 240 distinct RGBs, user-marked colours that have a predefined match give
        // up their user records.
        const bool squeeze = wanted.size() > static_cast<size_t>(kMaxUserColours);
        for (size_t i = 0; i < colours_.size(); ++i) {
            ColourEntry& e = colours_[i];
            if (!e.used) continue;
            int p = PredefinedColourCode(e.red, e.green, e.blue);
            // An entry shares the record of an earlier one that is written
            // the same: the predefined colour of its code, or a user colour
            // of its RGB. Two pens of one colour that is no predefined colour
            // (a palette may hold a colour twice) make one user colour, with
            // or without their user mark: the file holds at most 240.
            const bool predefined = p != 0 && (!e.user || squeeze);
            const ColourEntry* same = nullptr;
            for (size_t k = 0; k < i && !same; ++k) {
                const ColourEntry& o = colours_[k];
                if (!o.used) continue;
                const int po = PredefinedColourCode(o.red, o.green, o.blue);
                if ((po != 0 && (!o.user || squeeze)) != predefined) continue;
                bool equal =
                    predefined ? po == p : (o.red == e.red && o.green == e.green && o.blue == e.blue);
                if (equal) same = &o;
            }
            // The predefined colour p: the record of an earlier entry written
            // as p, else a new one.
            auto predefined_colour = [&]() {
                // Reuses only a positive code from an earlier entry handled as predefined and of
                // the same predefined colour. A refused earlier write (code 0) leads to a new
                // attempt.
                for (size_t k = 0; k < i; ++k) {
                    const ColourEntry& o = colours_[k];
                    if (o.used && (!o.user || squeeze) && o.code > 0 &&
                        PredefinedColourCode(o.red, o.green, o.blue) == p)
                        return o.code;
                }
                SxfPredefColourRecord rec;
                InitPredefColourRecord(rec);
                CopyName(rec.name, PaletteName(p));
                CheckPredefColourRecord(rec);
                const int code = TableCode(WriteTableRecord(SXF_TABLE_PREDEF_COLOUR, &rec),
                                           &SxfConverter::BlackColourCode, "既定義色");
                // Writing predefined colour 1 fills black_code_, so a later BlackColourCode call
                // returns this record instead of writing a second black.
                if (p == 1 && black_code_ < 0 && code > 0) black_code_ = code;
                return code;
            };
            if (same) {
                e.code = same->code;
            } else if (predefined) {
                e.code = predefined_colour();
            } else if (p != 0 && user_written >= kMaxUserColours) {
                // A user colour of a predefined colour's RGB that no longer
                // finds a place among the user colours is that predefined
                // colour: the same colour, not black.
                e.code = predefined_colour();
            } else if (user_written < kMaxUserColours) {
                SxfUserColourRecord rec;
                InitUserColourRecord(rec);
                rec.red = e.red, rec.green = e.green, rec.blue = e.blue;
                CheckNoText(&rec);
                int result = CheckLibraryResult(WriteTableRecord(SXF_TABLE_USER_COLOUR, &rec));
                if (result >= 0) ++user_written;
                e.code = TableCode(result, &SxfConverter::BlackColourCode, "ユーザ定義色");
            } else {
                ReportMessage("USER", "COLOR",
                              FormatText("ユーザ定義色の最大登録件数を超える為、ユーザ定義色を登録できません"
                                         "。｢%d｣｢%d｣｢%d｣の色は｢%d.%s｣の色で出力します。",
                                         e.red, e.green, e.blue, 1, "black"));
                // An RGB with no predefined match and no room left is written as black.
                e.code = BlackColourCode();
            }
            // Any entry whose code is 4 counts as blue being present, and then the raster frame's
            // blue record below is not written.
            if (e.code == 4) blue = true;
            // Entries with key 0 are left out of colour_by_key_. Every used entry is in
            // colour_by_number_, and a later entry of the same number overwrites an earlier one.
            if (e.key != 0) colour_by_key_[e.key] = e.code;
            colour_by_number_[e.number] = e.code;
        }
        // The raster frame is drawn in blue.
        if (RasterAccepted() && !blue) {
            SxfPredefColourRecord rec;
            InitPredefColourRecord(rec);
            CopyName(rec.name, "blue");
            CheckPredefColourRecord(rec);
            TableCode(WriteTableRecord(SXF_TABLE_PREDEF_COLOUR, &rec), &SxfConverter::BlackColourCode,
                      "既定義色");
        }
        // Black is written at the end when some element was found to need it, even if no entry
        // produced it.
        if (black_needed_) BlackColourCode();
        ReportPenColours();
        return 0;
    } catch (...) {
        return SXF_WRITE_COLOURS;
    }
}

namespace {
std::string NumberList(const std::set<int32_t>& numbers) {
    std::string text;
    // Numbers come from the set in ascending order, joined by commas. For example, {3, 7} gives
    // "3,7", and an empty set gives "".
    for (int32_t n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
    return text;
}
}  // namespace

// What the colours of pens and layers without a colour entry became.
void SxfConverter::ReportPenColours() {
    // One message for each non-empty set. Layer colours that are not found are reported once per
    // layer, with colour 0 when the layer itself is not found.
    if (!layer_colour_pens_.empty()) {
        ReportMessage("USER", "COLOR",
                      FormatText("ペンが定義されていない図形は、層の色(層が無い時は｢%d.%s｣)で出力します。", 1,
                                 "black"));
    }
    if (!dxf_colour_pens_.empty()) {
        ReportMessage("USER", "COLOR",
                      "色が定義されていないペン｢" + NumberList(dxf_colour_pens_) +
                          "｣の図形は、ペン番号をDXFの色番号として、その色で出力します。");
    }
    if (!dxf_colour_layers_.empty()) {
        ReportMessage("USER", "COLOR",
                      "色が定義されていない層の色｢" + NumberList(dxf_colour_layers_) +
                          "｣は、色番号をDXFの色番号として、その色で出力します。");
    }
    if (!dxf_colour_paints_.empty()) {
        ReportMessage("USER", "COLOR",
                      "色が定義されていない塗り色｢" + NumberList(dxf_colour_paints_) +
                          "｣は、色番号をDXFの色番号として、その色で出力します。");
    }
    if (!unknown_paints_.empty()) {
        ReportMessage("USER", "COLOR",
                      "色が定義されていない塗り色｢" + NumberList(unknown_paints_) +
                          FormatText("｣は、｢%d.%s｣の色で出力します。", 1, "black"));
    }
    for (int32_t layer : unknown_layer_colours_) {
        const LayerEntry* l = FindLayer(layer);
        ReportMessage(
            "USER", "COLOR",
            FormatText("層｢%d｣の色｢%d｣が定義されていない為、その層の色の図形は｢%d.%s｣の色で出力します。",
                       static_cast<int>(layer), l ? static_cast<int>(l->colour) : 0, 1, "black"));
    }
}

// Predefined black: the colour of elements whose pen and layer give none,
// and of colours the table cannot hold.
int SxfConverter::BlackColourCode() {
    // Writes the predefined "black" record the first time it is needed after each reset of
    // black_code_. A refusal leaves 0, which later calls return without writing again.
    return StandInCode(black_code_, [this] {
        SxfPredefColourRecord rec;
        InitPredefColourRecord(rec);
        CopyName(rec.name, "black");
        CheckPredefColourRecord(rec);
        return CheckLibraryResult(WriteTableRecord(SXF_TABLE_PREDEF_COLOUR, &rec));
    });
}

// ---- line widths ---------------------------------------------------------------------------------------

int SxfConverter::WriteLineWidthTable() {
    try {
        width_by_pen_.clear();
        width_by_index_.clear();
        thinnest_code_ = -1;
        int user_written = 0;
        bool stand_in = thinnest_needed_;
        for (size_t i = 0; i < widths_.size(); ++i) {
            WidthEntry& e = widths_[i];
            if (!e.used) continue;
            const WidthEntry* same = nullptr;
            for (size_t k = 0; k < i && !same; ++k) {
                // Widths within 1e-7 of an earlier used width share its record. For example, 0.35
                // and 0.3500000001 give one record.
                if (widths_[k].used && std::fabs(widths_[k].width - e.width) <= 0.0000001) same = &widths_[k];
            }
            if (same) {
                e.code = same->code;
            } else if (e.user && user_written >= kMaxUserWidths) {
                ReportMessage("USER", "LINEWIDTH",
                              FormatText("ユーザ定義線幅の最大登録件数を超える為、ユーザ定義線幅を登録できま"
                                         "せん。｢%.6lf｣の線幅は｢%d.%s｣の線幅で出力します。",
                                         e.width, 1, "0.13"));
                e.code = ThinnestWidthCode();
            } else {
                int result = WriteWidthRecord(e.width);
                if (result >= 0 && e.user) ++user_written;
                e.code = TableCode(result, &SxfConverter::ThinnestWidthCode, "線幅");
                if (result > 0 && thinnest_code_ < 0 && std::fabs(e.width - kThinnestWidth) <= 0.0000001)
                    thinnest_code_ = result;
            }
            stand_in = stand_in || e.stand_in;
            width_by_pen_[e.pen_key] = e.code;
            width_by_index_[e.index] = e.code;
        }
        // The raster, or elements whose pen is unknown, need the 0.13 width even when no entry
        // used it.
        if (RasterAccepted() || thinnest_needed_) ThinnestWidthCode();
        if (stand_in) {
            ReportMessage(
                "USER", "LINEWIDTH",
                FormatText("線幅が定義されていないペンの線幅は｢%d.%s｣の線幅で出力します。", 1, "0.13"));
        }
        return 0;
    } catch (...) {
        return SXF_WRITE_WIDTHS;
    }
}

int SxfConverter::WriteWidthRecord(double width) {
    SxfLineWidthRecord rec;
    InitLineWidthRecord(rec);
    rec.width = width;
    CheckNoText(&rec);
    return CheckLibraryResult(WriteTableRecord(SXF_TABLE_LINE_WIDTH, &rec));
}

// The 0.13 mm width: for widths the table cannot hold or the draft cannot
// give, written once.
int SxfConverter::ThinnestWidthCode() {
    // Written at most once per reset of thinnest_code_. A refusal leaves 0.
    return StandInCode(thinnest_code_, [this] { return WriteWidthRecord(kThinnestWidth); });
}

// ---- line types ------------------------------------------------------------------------------------------

void SxfConverter::WritePredefinedLineType(int index, const std::string& name) {
    // Each of the 15 predefined types is written once per table pass. Indexes outside 0 to 14 are
    // ignored and keep their code unchanged.
    if (index < 0 || index >= 15 || predefined_line_written_[index]) return;
    SxfPredefLineTypeRecord rec;
    InitPredefLineTypeRecord(rec);
    CopyName(rec.name, name);
    CheckPredefLineTypeRecord(rec);
    // Marked as written before the write. If "continuous" (index 0) is itself refused, its
    // fallback re-enters here, returns at once, and reads the 0 set by WriteLineTypeTable's reset,
    // so the code becomes 0 and does not recurse.
    predefined_line_written_[index] = true;
    // "continuous" stands in for a refused type; when it is refused itself, no type.
    predefined_line_codes_[index] = TableCode(WriteTableRecord(SXF_TABLE_PREDEF_LINETYPE, &rec),
                                              &SxfConverter::ContinuousLineTypeCode, "既定義線種");
}

int SxfConverter::WriteUserLineType(LineTypeEntry& e) {
    SxfUserLineTypeRecord rec;
    InitUserLineTypeRecord(rec);
    // The entry's name is made unique among the user line types written. An unnamed entry reaches
    // here already renamed by WriteLineTypeTable.
    CopyName(rec.name, line_type_names_.MakeUnique(e.name));
    // Type number 1 always gets a fixed two-segment pattern of 0.25 and 1.5. Other types copy up
    // to eight of their pitches.
    if (e.number == 1) {
        rec.segment = 2;
        rec.pitch[0] = 0.25;
        rec.pitch[1] = 1.5;
    } else {
        rec.segment = std::min<int32_t>(e.count, 8);
        for (int i = 0; i < rec.segment; ++i) rec.pitch[i] = e.pitch[i];
    }
    CheckUserLineTypeRecord(rec);
    int result = CheckLibraryResult(WriteTableRecord(SXF_TABLE_USER_LINETYPE, &rec));
    // Only accepted records count toward the limit of 16 user line types.
    if (result >= 0) ++user_line_types_;
    return TableCode(result, &SxfConverter::ContinuousLineTypeCode, "ユーザ定義線種");
}

int SxfConverter::ContinuousLineTypeCode() {
    // Writes "continuous" if it is not yet written and returns its code, 0 when it was refused.
    WritePredefinedLineType(0, kPredefinedLineTypeNames[0]);
    return predefined_line_codes_[0];
}

int SxfConverter::WriteLineTypeTable() {
    try {
        // Both arrays must be reset before any WritePredefinedLineType call in this pass.
        // Otherwise codes from an earlier pass would be reused without being written to this file.
        std::fill(std::begin(predefined_line_codes_), std::end(predefined_line_codes_), 0);
        std::fill(std::begin(predefined_line_written_), std::end(predefined_line_written_), false);
        unnamed_line_types_ = 0;
        user_line_types_ = 0;
        // Past 16 user types, an entry is written as "continuous" and reported with its
        // description.
        auto overflow = [&](LineTypeEntry& e, const std::string& description) {
            WritePredefinedLineType(0, kPredefinedLineTypeNames[0]);
            e.code = predefined_line_codes_[0];
            ReportMessage("USER", "LINETYPE",
                          FormatText("ユーザ定義線種の最大登録件数を超える為、ユーザ定義線種を登録できません"
                                     "。｢%s｣の線種は｢%d.%s｣の線種で出力します。",
                                     description.c_str(), 1, "continuous"));
        };
        for (LineTypeEntry& e : line_types_) {
            if (!e.used) continue;
            if (e.name.empty()) {
                int index = 0;
                std::string name;
                // An unnamed type that matches a predefined type takes that type's name and
                // record.
                if (MatchPredefinedLineType(e, index, name)) {
                    e.name = name;
                    WritePredefinedLineType(index, name);
                    e.code = predefined_line_codes_[index];
                } else if (settings_.easy_mode) {
                    // In easy mode the first [CAD_LINE] mapping of this number decides the
                    // predefined type, by its kind or by the kind of its name. A kind of 0 keeps
                    // EasyModeIndex's choice.
                    index = EasyModeIndex(e.number);
                    for (const LineTypeMapping& m : settings_.line_types) {
                        if (m.number != e.number) continue;
                        int kind = m.kind != 0 ? m.kind : LineTypeKind(m.name);
                        if (kind != 0) index = kind - 1;
                        break;
                    }
                    // The record carries the predefined SXF name of the type
                    // chosen; a [CAD_LINE] name may be a Japanese alias of it.
                    WritePredefinedLineType(index, kPredefinedLineTypeNames[index]);
                    e.code = predefined_line_codes_[index];
                } else if (user_line_types_ < kMaxUserLineTypes) {
                    std::string description = LineTypeDescription(e, "(%.2lf)");
                    // Unnamed user types are named "~type1", "~type2" and so on. The counter
                    // advances even when the record is refused, so a number can be skipped.
                    e.name = FormatText("~type%d", ++unnamed_line_types_);
                    int before = user_line_types_;
                    e.code = WriteUserLineType(e);
                    // Reported only when the record was accepted, which WriteUserLineType shows by
                    // raising the count.
                    if (user_line_types_ > before) {
                        ReportMessage("USER", "LINETYPE",
                                      FormatText("名称無し線種｢%s｣をユーザー線種｢%s｣の名称で追加しました。",
                                                 description.c_str(), e.name.c_str()));
                    }
                } else {
                    overflow(e, LineTypeDescription(e, "(%.2f)"));
                }
            } else if (user_line_types_ < kMaxUserLineTypes) {
                e.code = WriteUserLineType(e);
            } else {
                overflow(e, LineTypeDescription(e, "(%.2f)"));
            }
        }
        // The raster's outline needs "continuous" even if no entry used it.
        if (RasterAccepted()) ContinuousLineTypeCode();
        return 0;
    } catch (const E_UseGaiji& e) {
        ShowGaiji("線種名称に外字が使用されています「%s」。線種を変更してください。", e);
        return SXF_WRITE_LINE_TYPES;
    } catch (...) {
        return SXF_WRITE_LINE_TYPES;
    }
}

// ---- fonts
// -------------------------------------------------------------------------------------------------

int SxfConverter::WriteFontTable() {
    try {
        font_codes_.clear();
        fonts_written_ = 0;
        for (size_t i = 0; i < fonts_.size(); ++i) {
            FontEntry& e = fonts_[i];
            if (!e.used) continue;
            const FontEntry* same = nullptr;
            for (size_t k = 0; k < i && !same; ++k) {
                // Faces equal apart from letter case share one font record.
                if (fonts_[k].used && sjis::EqualsNoCase(fonts_[k].face, e.face)) same = &fonts_[k];
            }
            if (same) {
                e.code = same->code;
            } else if (fonts_written_ < kMaxFonts) {
                SxfTextFontRecord rec;
                InitTextFontRecord(rec);
                CopyName(rec.name, e.face);
                CheckTextFontRecord(rec);
                int result = CheckLibraryResult(WriteTableRecord(SXF_TABLE_TEXT_FONT, &rec));
                // The first accepted font stands in for refused fonts and names the font that
                // overflowing fonts fall back to.
                if (result >= 0 && fonts_written_++ == 0) {
                    first_font_name_ = rec.name;
                    first_font_code_ = result;
                }
                e.code = TableCode(result, &SxfConverter::FallbackFontCode, "フォント");
            } else {
                // Past 1024 written fonts, text falls back to code 1, which the message gives as
                // the first font's name.
                e.code = 1;
                ReportMessage("USER", "FONT",
                              FormatText("フォントの最大登録件数を超える為、フォントを登録できません。｢%"
                                         "s｣のフォントは｢%d.%s｣のフォントで出力します。",
                                         e.face.c_str(), 1, first_font_name_.c_str()));
            }
            font_codes_[e.font] = e.code;
            if (e.code >= 0) {
                const char* draft = DraftFaceName(e.font, e.face);
                // The draft face for that font number differs from the face written, so the
                // substitution is reported. Unlisted numbers compare the face with itself and are
                // never reported.
                if (e.face != draft) {
                    ReportMessage("USER", "FONT",
                                  FormatText("フォント｢%d.%s｣を｢%s｣に置換しました。",
                                             static_cast<int>(e.font), draft, e.face.c_str()));
                }
            }
        }
        return 0;
    } catch (const E_UseGaiji& e) {
        ShowGaiji("フォント名称に外字が使用されています「%s」。フォントを変更してください。", e);
        return SXF_WRITE_FONTS;
    } catch (...) {
        return SXF_WRITE_FONTS;
    }
}

// The first font written; before any, "ＭＳ 明朝".
int SxfConverter::FallbackFontCode() {
    // Once a font is written, its code is reused. Otherwise "ＭＳ 明朝" is written, and a result of 0
    // or less gives 0 without counting a font.
    if (fonts_written_ > 0) return first_font_code_;
    SxfTextFontRecord rec;
    InitTextFontRecord(rec);
    CopyName(rec.name, "ＭＳ 明朝");
    CheckTextFontRecord(rec);
    int result = CheckLibraryResult(WriteTableRecord(SXF_TABLE_TEXT_FONT, &rec));
    if (result <= 0) return 0;
    ++fonts_written_;
    first_font_name_ = rec.name;
    first_font_code_ = result;
    return result;
}

// ---- lookups
// -------------------------------------------------------------------------------------------------

namespace {
int Lookup(const std::map<int32_t, int>& m, int32_t key) {
    auto it = m.find(key);
    // A key that was never written gives 0.
    return it == m.end() ? 0 : it->second;
}
}  // namespace

int SxfConverter::GetLayerCode(int32_t layer) const {
    // Inside a composite curve, every lookup here except the font lookups gives 0.
    if (composite_curve_) return 0;
    return Lookup(layer_codes_, layer);
}

// The overrides apply as in RegisterPen, so that a pen is looked up as it
// was registered; a pen the draft does not know takes its layer's colour.
int SxfConverter::GetColourCode(int16_t pen, int32_t layer) const {
    if (composite_curve_) return 0;
    // Overrides replace the layer and pen before any lookup, as RegisterPen does.
    if (layer_override_ != 0) layer = layer_override_;
    if (pen_override_ != 0) pen = pen_override_;
    const LayerEntry* l = FindLayer(layer);
    if (layer_colour_pens_.count(pen) != 0)
        return l ? Lookup(colour_by_number_, l->colour) : std::max(black_code_, 0);
    // A layer set to by-layer colour gives its colour to every pen on it.
    if (l && l->by_layer != 0) return Lookup(colour_by_number_, l->colour);
    return Lookup(colour_by_key_, pen);
}

int SxfConverter::GetColourCodeByNumber(int32_t key) const {
    // Positive keys are colour numbers. Zero and negative keys look in the key map, where key 0 is
    // never stored and so gives 0.
    return key > 0 ? Lookup(colour_by_number_, key) : Lookup(colour_by_key_, key);
}

int SxfConverter::GetLineWidthCode(int16_t pen) const {
    if (composite_curve_) return 0;
    if (pen_override_ != 0) pen = pen_override_;
    if (unknown_pens_.count(pen) != 0) return std::max(thinnest_code_, 0);
    return Lookup(width_by_pen_, pen);
}

int SxfConverter::GetLineWidthCodeByValue(double width) const {
    // The first used width within 1e-7 decides the code. A value that no entry has gives 0.
    for (const WidthEntry& w : widths_) {
        if (w.used && std::fabs(w.width - width) <= 0.0000001) return w.code;
    }
    return 0;
}

int SxfConverter::GetLineTypeCode(const ltype_ex2& in) const {
    if (composite_curve_) return 0;
    LineTypeEntry e;
    // A copy is taken so that the name can be terminated at its last byte without touching the
    // caller's record.
    ltype_ex2 b = in;
    b.name[sizeof b.name - 1] = '\0';
    // Only a positive lno fills the entry, with up to ten pitches. Pitches that are not finite
    // count as 0, as in registration.
    if (b.lno > 0) {
        e.number = b.lno;
        e.count = std::min<int>(b.segcnt, 10);
        for (int i = 0; i < 10; ++i) e.pitch[i] = std::isfinite(b.segs[i]) ? b.segs[i] : 0;
        e.name = b.name;
    }
    auto same_pitches = [&](const LineTypeEntry& x) {
        if (x.number != e.number || x.count != e.count) return false;
        for (int i = 0; i < e.count; ++i) {
            if (!sxfgeom::RoundedEqual(x.pitch[i], e.pitch[i])) return false;
        }
        return true;
    };
    // A blank name or one starting with "$$SXF" is matched by pitches alone. Registered unnamed
    // types were renamed when written, so only their pitches can find them.
    if (e.name.empty() || e.name.rfind("$$SXF", 0) == 0) {
        e.name.clear();
        int index = 0;
        std::string name;
        // A predefined match gives that type's code, or 0 if it was never written in this pass.
        if (MatchPredefinedLineType(e, index, name)) return predefined_line_codes_[index];
        for (const LineTypeEntry& x : line_types_) {
            if (x.used && same_pitches(x)) return x.code;
        }
        if (settings_.easy_mode) {
            for (const LineTypeEntry& x : line_types_) {
                if (x.used && x.number == e.number) return x.code;
            }
            // Easy mode falls back first to any registered type of the same number, then to the
            // predefined type EasyModeIndex picks for that number.
            return predefined_line_codes_[EasyModeIndex(e.number)];
        }
        return 0;
    }
    for (const LineTypeEntry& x : line_types_) {
        // A named type must match a registered name (ignoring case) and also its number, count and
        // rounded pitches.
        if (x.used && sjis::EqualsNoCase(x.name, e.name) && same_pitches(x)) return x.code;
    }
    return 0;
}

int SxfConverter::GetFontCode(int32_t font) const { return Lookup(font_codes_, font); }

bool SxfConverter::IsVerticalFont(int32_t font) const {
    for (const FontEntry& f : fonts_) {
        // The first entry of this font number with a code decides. A face starting with an ASCII
        // or full-width at sign counts as vertical.
        if (f.font == font && f.code != 0) return f.face.rfind("@", 0) == 0 || f.face.rfind("＠", 0) == 0;
    }
    return false;
}
