// `karvo convert vxr2draft|draft2vxr|dxf2draft|draft2dxf IN OUT`: runs one
// export of the draft converter DraftXchg, loaded by name as the host loads it,
// and prints the result code with its name (draft2dxf first stores the DXF
// version asked for as the output condition); and the demo step converting the
// sample draft, which also reads the VXR file back through `karvo vxr read`;
// and the init step that gives a new root its symbol seats. dxf2draft takes
// the reader's paper, scale, coordinate, pen suffix and font choices (the font
// stored as the input condition first; --dimension-primitives and
// --dimension-blocks store the input conditions with DIMENSIONs read as the
// draft's own dimensions or drawn from their blocks), and its demo step
// prints the new draft's paper, layers and record count. Storing conditions
// keeps every stored choice the run does not give.
// draft2dxf takes --layer-coords too (entity coordinates). The DXF roads keep
// the converter's log for the run and print, per kind, how many elements
// were not written or not read, and the log's messages of a failed run; the
// VXR roads print the same of what their run added to the log.
// Terminal paths are staged through a private work folder; Windows-style
// paths ("C:\...") are handed to the export as they are.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "drfcnv/newdrfmk.h"
#include "drfcnv/seat.h"
#include "drivecheck/drivecheck.h"
#include "filesvc/filesvc.h"
#include "hostenv/control.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/paths.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

using Convert2Fn = void (*)(const char*, const char*, uint8_t, int32_t*);
using DxfInFn = void (*)(const char*, const char*, uint8_t, double, double, int16_t, uint8_t, double, uint8_t,
                         uint8_t, uint8_t, int32_t*);
using DxfOutFn = void (*)(const char*, const char*, int16_t, uint8_t, uint8_t, int32_t*);
using DxfOutJokenFn = void (*)(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int32_t*);
using DxfInJokenFn = void (*)(int16_t, int32_t*);

constexpr int32_t kAbsent = 1600;
// RunExport's answer when it could not run the export at all (its module or
// export missing, the conditions not stored): no result code of a conversion.
constexpr int32_t kNotRun = INT32_MIN;
constexpr const char* kDemoDraft = "C:\\DRAFT\\SAMPLE.DRF";
constexpr const char* kDemoFolder = "C:\\CONVERT";

struct Road {
    const char* name;  // subcommand
    const char* export_name;
    const char* module;  // the conversion module it runs
    const char* in_ext;
    const char* out_ext;
};

constexpr Road kRoads[] = {
    {"vxr2draft", "VXR2NEWDRAFTCONVERT", "VXR reader", "VXR", "DRF"},
    {"draft2vxr", "EXTDRAFT2VXRCONVERT", "VXR writer", "DRF", "VXR"},
    {"dxf2draft", "DXF2NEWDRAFTCONVERT", "DXF reader", "DXF", "DRF"},
    {"draft2dxf", "EXTDRAFT2DXFCONVERT", "DXF writer", "DRF", "DXF"},
};

const char* CodeName(int32_t code) {
    switch (code) {
        case 0:
            return "OK";
        case 1100:
            return "ERROR_DRIVE_NOT_READY";
        case 1101:
            return "ERROR_DRIVE_PROTECT";
        case 1102:
            return "ERROR_DISK_FREE_SIZE";
        case 1103:
            return "ERROR_FILE_NOT_FOUND";
        case 1201:
            return "DXFIN_ERROR_BLOCK_FORMAT";
        case 1202:
            return "DXFIN_ERROR_BLOCK_OVER";
        case 1203:
            return "DXFOUT_ERROR_BREAKDOWN";
        case 1300:
            return "ERROR_OUTOFSUPPORT_VER";
        case 1401:
            return "NURBS_ERROR_DXFDATA_BROKEN";
        case 1500:
            return "ERROR_SRC_WORKFILE_COPY_DENIED";
        case 1501:
            return "ERROR_DST_WORKFILE_COPY_DENIED";
        case kAbsent:
            return "ERROR_CONVERTER_ABSENT";
        default:
            return "file service code";
    }
}

struct Options {
    bool progress = false;
    bool dwg = false;
    int16_t dxf_version = 0;  // 12, 13 or 14: stored as the DXF output condition first
    // dxf2draft: the paper (no automatic size when given), scale, layer
    // coordinates, pen suffixes and the font stored as the input condition;
    // draft2dxf: layer coordinates as its entity coordinates.
    bool paper = false;
    double paper_h = 841.0, paper_w = 1189.0;
    bool auto_scale = false;
    double scale = 1.0;
    bool layer_coords = false, pen_suffix = false;
    bool font_given = false;
    int16_t font = 0;
    // draft2dxf, stored with the version: the texts' placement methods
    // (ordinary, spread or turned) and the font choice. What is not given
    // keeps what the stored conditions say.
    int16_t haiti = 0, kinto = 0, dxf_font = 0, dxf_bfont = 0;
    bool placement_given = false, dxf_font_given = false;
    // draft2dxf, stored with the version: back to style STANDARD with the
    // files TXT and BIGFONT, as without stored conditions.
    bool dxf_font_standard = false;
    // draft2dxf: dimensions exploded into simple entities, or written as
    // DIMENSION entities with their blocks (set in the stored conditions
    // after they are written; neither given keeps the stored choice).
    bool explode_dimensions = false, dimension_entities = false;
    // draft2dxf, stored with the version: DXF layers named as the draft names
    // its layers instead of by their numbers ("LAYER001").
    bool draft_layer_names = false;
    // dxf2draft: DIMENSION entities become the draft's own dimensions, or are
    // drawn from their blocks (set in the stored input conditions after they
    // are written; neither given keeps the stored choice).
    bool dimension_primitives = false, dimension_blocks = false;
};

// The stored output conditions ("DXFOUT.XXX" in the condition folder): the
// place of the DXF version, of the length dimensions' output option (the
// angle dimensions' option follows it when the writer reads the file), and
// the font block: its count, then 32 entries of 111 bytes (font number;
// style, primary and big font file, each a length byte and 32 bytes; text
// placement; even spacing; width ratio).
constexpr const char* kDxfOutConditions = "DXFOUT.XXX";
constexpr size_t kDxfOutConditionSize = 27125;
constexpr size_t kDxfOutVersion = 17;
constexpr size_t kDxfOutLengthDimensionOption = 23551 + 10;
constexpr size_t kDxfOutFontBlock = 23571, kDxfOutFontEntry = 111, kDxfOutFontMax = 32;
constexpr size_t kFontStyl = 2, kFontHan = 35, kFontZen = 68, kFontHaiti = 101, kFontKinto = 102,
                 kFontRitu = 103;

std::string ConditionPath(const char* name) {
    std::string folder;
    DRIVETESTDIRECTORY(8, folder);
    return folder + name;
}

// What was stored before a condition export replaced it: the file's bytes
// and whether there was a file (one that cannot be read counts as none).
struct Stored {
    bool exists = false;
    std::string bytes;
    // The bytes when the file has the size of the kind (a file the converter
    // reads); empty otherwise.
    std::string Conditions(size_t size) const { return bytes.size() == size ? bytes : std::string(); }
};

Stored StoredFile(const char* name) {
    Stored s;
    s.exists = win::ReadWholeFile(ConditionPath(name), s.bytes);
    if (!s.exists) s.bytes.clear();
    return s;
}

size_t FontEntry(size_t i) { return kDxfOutFontBlock + 2 + i * kDxfOutFontEntry; }
size_t FontCount(const std::string& b) {
    const int16_t n = static_cast<int16_t>(static_cast<uint8_t>(b[kDxfOutFontBlock]) |
                                           (static_cast<uint8_t>(b[kDxfOutFontBlock + 1]) << 8));
    return static_cast<size_t>(std::clamp<int>(n, 0, static_cast<int>(kDxfOutFontMax)));
}
// A string field of the condition files: a length byte and `cap` bytes.
void PutName(std::string& b, size_t at, std::string_view name, size_t cap = 32) {
    b[at] = static_cast<char>(name.size());
    b.replace(at + 1, cap, std::string(name) + std::string(cap - name.size(), '\0'));
}
void PutI16(std::string& b, size_t at, int16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void PutF64(std::string& b, size_t at, double v) { std::memcpy(&b[at], &v, sizeof v); }

// The font names of a conversion without stored conditions: text style
// "STANDARD" with the files "TXT" and "BIGFONT".
void StandardFontNames(std::string& b, size_t entry) {
    PutName(b, entry + kFontStyl, "STANDARD");
    PutName(b, entry + kFontHan, "TXT");
    PutName(b, entry + kFontZen, "BIGFONT");
}

// The condition export writes every field from its few arguments, and the
// writer's defaults for the rest, where the host's condition dialog shows
// the stored values and passes every one back: a choice the user did not
// give would be lost with it. So the file just written is replaced by what
// was stored before, with the choices given laid over it: the version, the
// font choice and the text placement in every font entry, and the
// dimensions' option. When nothing was stored the export's file stays, its
// font block with the writer's own defaults (the names above, ordinary
// texts placed from the left, spread texts one TEXT per character, width
// ratio 1) where no choice is given; so too for the run over a stored file
// of another size, which is put back after the run (ForeignConditions).
// False (and a message) when the file is not the writer's condition file or
// cannot be written.
bool KeepStoredOutputConditions(Context& ctx, const std::string& before, const Options& o) {
    const std::string path = ConditionPath(kDxfOutConditions);
    std::string after;
    if (!win::ReadWholeFile(path, after) || after.size() != kDxfOutConditionSize) {
        ctx.err << "karvo convert: the stored DXF output conditions " << TerminalPath(path)
                << " are missing or not " << kDxfOutConditionSize << " bytes long\n";
        return false;
    }
    std::string kept = before.empty() ? after : before;
    kept.replace(kDxfOutVersion, 2, after, kDxfOutVersion, 2);
    const bool font_given = o.dxf_font_given || o.dxf_font_standard || o.placement_given;
    if (before.empty() || (FontCount(before) == 0 && font_given)) {
        // The maker's fonts, as the export lists them, with the defaults.
        const size_t block = kDxfOutFontBlock, block_size = 2 + kDxfOutFontMax * kDxfOutFontEntry;
        kept.replace(block, block_size, after, block, block_size);
        for (size_t i = 0; i < FontCount(kept); ++i) {
            StandardFontNames(kept, FontEntry(i));
            kept[FontEntry(i) + kFontHaiti] = 0;
            kept[FontEntry(i) + kFontKinto] = 5;
            PutF64(kept, FontEntry(i) + kFontRitu, 1.0);
        }
    }
    for (size_t i = 0; i < FontCount(kept); ++i) {
        // The export writes the style of the font choice, without font files,
        // into every entry.
        if (o.dxf_font_given && FontCount(after) > 0)
            for (size_t field : {kFontStyl, kFontHan, kFontZen})
                kept.replace(FontEntry(i) + field, 33, after, FontEntry(0) + field, 33);
        if (o.dxf_font_standard) StandardFontNames(kept, FontEntry(i));
        if (o.placement_given) {
            kept[FontEntry(i) + kFontHaiti] = static_cast<char>(o.haiti);
            kept[FontEntry(i) + kFontKinto] = static_cast<char>(o.kinto);
        }
    }
    if (o.explode_dimensions || o.dimension_entities)
        kept[kDxfOutLengthDimensionOption] = o.explode_dimensions ? 1 : 0;
    if (kept != after && !win::WriteFileAtomic(path, kept)) {
        ctx.err << "karvo convert: cannot write " << TerminalPath(path) << "\n";
        return false;
    }
    return true;
}

// The stored input conditions ("DXFIN.XXX" in the condition folder): the
// places of the line-kind block (a count, then 100 entries of 43 bytes: the
// DXF line type's name in 17 bytes, the draft line kind, three pitches), the
// layer block (a count, then 1,000 entries of 52 bytes: the DXF layer name
// in 33 bytes, the draft layer, its draft name in 17 bytes), the option
// block, whose dimension option 0 makes the draft's own dimensions of
// DIMENSION entities and 1 draws them from their blocks.
constexpr const char* kDxfInConditions = "DXFIN.XXX";
constexpr size_t kDxfInConditionSize = 61576;
constexpr size_t kDxfInLineKinds = 17, kDxfInLineKindEntry = 43;
constexpr size_t kDxfInLayers = 5343;
constexpr size_t kDxfInDimensionOption = 57811 + 7;

// The mode block a new draft of the converter starts from: its mode template
// file, or the built-in values it makes that file of when it is missing.
void NewDraftMode(uint8_t (&block)[2048]) {
    std::string name;
    NEWDRFMK_TEMPLATE_NAME(name);
    if (!filesvc::ReadRecord(name, sizeof block, 0, block)) NEWDRFMK_TEMPLATE(block);
}

int16_t ModeWord(const uint8_t (&block)[2048], size_t at) {
    return static_cast<int16_t>(block[at] | (block[at + 1] << 8));
}

// The input conditions of a conversion without stored conditions, laid into
// the file the condition export wrote (pens as themselves, the hatch and
// entity options of the defaults, no text styles): the line types
// CONTINUOUS, DOT2, DASHED2, CENTER2 and PHANTOM2 as line kinds 0 to 4, the
// last three with the new draft's line pitches, and DXF layer "0" as draft
// layer 1. The reader gives style STANDARD, like every style no conditions
// name, the draft's current font, which it sets to the kept font before it
// reads the conditions: the table stays without styles, so that STANDARD
// follows the kept font as it does without stored conditions.
void DefaultInputConditions(std::string& b) {
    uint8_t mode[2048];
    NewDraftMode(mode);
    static const char* const kStyles[5] = {"CONTINUOUS", "DOT2", "DASHED2", "CENTER2", "PHANTOM2"};
    PutI16(b, kDxfInLineKinds, 5);
    for (int16_t kind = 0; kind < 5; ++kind) {
        const size_t at = kDxfInLineKinds + 2 + static_cast<size_t>(kind) * kDxfInLineKindEntry;
        PutName(b, at, kStyles[kind], 16);
        PutI16(b, at + 17, kind);
        // The pitches in tenths of a millimetre: kind 2 at 576, kinds 3 and 4
        // three each from 580.
        double pitch[3] = {};
        if (kind == 2) {
            pitch[0] = ModeWord(mode, 576) / 10.0;
            pitch[1] = ModeWord(mode, 578) / 10.0;
        } else if (kind >= 3) {
            const size_t base = 580 + static_cast<size_t>(kind - 3) * 6;
            for (size_t i = 0; i < 3; ++i) pitch[i] = ModeWord(mode, base + 2 * i) / 10.0;
        }
        for (size_t i = 0; i < 3; ++i) PutF64(b, at + 19 + 8 * i, pitch[i]);
    }
    PutI16(b, kDxfInLayers, 1);
    PutName(b, kDxfInLayers + 2, "0");
    PutI16(b, kDxfInLayers + 2 + 33, 1);
    PutName(b, kDxfInLayers + 2 + 35, "", 16);
}

// The input condition export, too, writes its defaults (empty tables) for
// every field but the font, which it keeps for the conversions of the
// process. The file just written is replaced by what was stored before, with
// the dimension option laid over it when given. When nothing was stored,
// nothing stays stored (the reader then builds its defaults from the new
// draft), unless --dimension-primitives is given, which stores the defaults
// above with the option. A file of another size, which the reader does not
// read, is put back as it was, unless --dimension-primitives is given: the
// defaults with the option then hold for the run, after which the file is
// put back (ForeignConditions). False (and a message) when the file is not
// the reader's condition file or cannot be written or removed.
bool KeepStoredInputConditions(Context& ctx, const Stored& before, const Options& o) {
    const std::string path = ConditionPath(kDxfInConditions);
    std::string after;
    if (!win::ReadWholeFile(path, after) || after.size() != kDxfInConditionSize) {
        ctx.err << "karvo convert: the stored DXF input conditions " << TerminalPath(path)
                << " are missing or not " << kDxfInConditionSize << " bytes long\n";
        return false;
    }
    std::string kept = before.Conditions(kDxfInConditionSize);
    if (!kept.empty()) {
        if (o.dimension_primitives || o.dimension_blocks)
            kept[kDxfInDimensionOption] = o.dimension_primitives ? 0 : 1;
    } else if (o.dimension_primitives) {
        kept = after;
        DefaultInputConditions(kept);
        kept[kDxfInDimensionOption] = 0;
    } else if (before.exists) {
        kept = before.bytes;
    } else {
        if (DeleteFile(path.c_str()) == FALSE) {
            ctx.err << "karvo convert: cannot remove " << TerminalPath(path) << "\n";
            return false;
        }
        return true;
    }
    if (kept != after && !win::WriteFileAtomic(path, kept)) {
        ctx.err << "karvo convert: cannot write " << TerminalPath(path) << "\n";
        return false;
    }
    return true;
}

// A condition export that failed: the file it could not store, with the
// export's result (the conversion does not run).
void TellConditionsNotStored(Context& ctx, const char* name, int32_t rtn) {
    ctx.err << "karvo convert: the conditions could not be stored in " << TerminalPath(ConditionPath(name))
            << " (result " << rtn << "): nothing was converted\n";
}

// The font of the input conditions, which the export keeps only for the
// conversions of its process: the host keeps the user's choice in its INI
// ([DXFIN] Font) and hands it to the export before every conversion. 0, the
// converter's own default, when none is kept.
constexpr const char* kFontSection = "DXFIN";
constexpr const char* kFontKey = "Font";

int16_t KeptInputFont() {
    const UINT font = GetPrivateProfileInt(kFontSection, kFontKey, 0, hostenv::HostIniPath().c_str());
    return font <= 32767 ? static_cast<int16_t>(font) : int16_t{0};
}

bool KeepInputFont(Context& ctx, int16_t font) {
    const std::string ini = hostenv::HostIniPath();
    if (WritePrivateProfileString(kFontSection, kFontKey, std::to_string(font).c_str(), ini.c_str()) != FALSE)
        return true;
    ctx.err << "karvo convert: cannot keep the font in " << TerminalPath(ini) << "\n";
    return false;
}

// "A,B" of two small non-negative integers, A at most max_a, B at most max_b.
bool ParsePair(const std::string& text, int16_t max_a, int16_t max_b, int16_t& a, int16_t& b) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    auto number = [](const std::string& t, int16_t max, int16_t& v) {
        if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos) return false;
        const int n = std::stoi(t);
        if (n > max) return false;
        v = static_cast<int16_t>(n);
        return true;
    };
    return number(text.substr(0, comma), max_a, a) && number(text.substr(comma + 1), max_b, b);
}

// The lines of a text, each without its line end (LF or CR LF).
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// A path that names the same file whatever the current folder: a relative
// Windows path gets the folder in front, a root-relative one its drive.
std::string Anchored(const std::string& path, const std::string& folder) {
    const bool drive = path.size() >= 2 && path[1] == ':';
    const bool linux = !path.empty() && path[0] == '/' && sjis::Find(path, '\\') == std::string::npos;
    if (drive || linux || folder.empty()) return path;
    if (path[0] == '\\' || path[0] == '/') {
        return folder.size() >= 2 && folder[1] == ':' ? folder.substr(0, 2) + path : path;
    }
    return win::JoinPath(folder, path);
}

std::string CurrentFolder() {
    char buf[4096] = {};
    const DWORD n = GetCurrentDirectory(sizeof buf, buf);
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

// The converter keeps the log of a DXF conversion ("DRFCNV.LOG" in its
// program folder) only when "DEBUG.STD" is in the current folder. For one
// export the current folder is a private one that holds it; afterwards the
// log is read, and removed unless the user's own folder asked to keep it.
class KeptLog {
public:
    KeptLog() : work_("convlog"), folder_(CurrentFolder()) {
        if (work_.path.empty() || folder_.empty()) return;
        std::error_code ec;
        keep_ = fs::exists(win::MapPath(Anchored("DEBUG.STD", folder_)), ec);
        std::ofstream(work_.path / "DEBUG.STD") << "";
        switched_ = SetCurrentDirectory(work_.path.c_str()) != FALSE;
    }
    ~KeptLog() { Restore(); }
    KeptLog(const KeptLog&) = delete;
    KeptLog& operator=(const KeptLog&) = delete;
    // A path of the command line as the export must see it.
    std::string Path(const std::string& p) const { return Anchored(p, folder_); }
    // The log's lines (CP932), read once the export has returned.
    std::vector<std::string> Lines() {
        Restore();
        std::string folder, text;
        DRIVETESTDIRECTORY(44, folder);
        const std::string log = folder + "DRFCNV.LOG";
        if (!switched_ || !win::ReadWholeFile(log, text)) return {};
        if (!keep_) DeleteFile(log.c_str());
        return SplitLines(text);
    }

private:
    void Restore() {
        if (switched_ && !restored_) SetCurrentDirectory(folder_.c_str());
        restored_ = true;
    }
    WorkFolder work_;
    std::string folder_;
    bool keep_ = false, switched_ = false, restored_ = false;
};

// A line "DXF: N x WHAT" of what the reader cut or left out (or "VXR: N x
// WHAT", what the VXR writer cut or could not give): N and WHAT.
bool LossLine(const std::string& line, std::string& n, std::string& what) {
    if (line.rfind("DXF: ", 0) != 0 && line.rfind("VXR: ", 0) != 0) return false;
    const size_t end = line.find_first_not_of("0123456789", 5);
    if (end == 5 || end == std::string::npos || line.compare(end, 3, " x ") != 0) return false;
    n = line.substr(5, end - 5);
    what = line.substr(end + 3);
    return true;
}

// What the log of a DXF conversion tells the user: per kind, how many
// elements were not written (or not read), notes on how the file was read,
// what the reader cut or left out, and the messages and files of a failure.
std::vector<std::string> LogFindings(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        // "DXF: kind K not written: N", "DXF: entity NAME not read: N",
        // "DXF: note: WHAT" (how the reader read the file), "DXF: N x WHAT"
        // (what the reader cut or left out), "VXR: N x WHAT"
        const size_t written = line.find(" not written: "), read = line.find(" not read: ");
        const std::string count = line.substr(line.rfind(' ') + 1);
        if ((line.rfind("DXF: kind ", 0) == 0 || line.rfind("VXR: kind ", 0) == 0) &&
            written != std::string::npos) {
            found.push_back("not written: kind " + line.substr(10, written - 10) + ": " + count);
        } else if (line.rfind("DXF: entity ", 0) == 0 && read != std::string::npos) {
            found.push_back("not read: " + sjis::ToUtf8(line.substr(12, read - 12)) + ": " + count);
        } else if (line.rfind("DXF: note: ", 0) == 0) {
            found.push_back("note: " + sjis::ToUtf8(line.substr(11)));
        } else if (std::string n, what; LossLine(line, n, what)) {
            found.push_back("cut or left out (" + n + "): " + sjis::ToUtf8(what));
        } else if (line.rfind("MSGS,Q915,", 0) == 0) {
            found.push_back("message: " + sjis::ToUtf8(line.substr(10)));
        } else if (line.rfind("DXFN,Q915,", 0) == 0) {
            found.push_back("file: " + sjis::ToUtf8(line.substr(10)));
        }
    }
    return found;
}

// Puts a condition file back as it was stored (or not stored) before; false
// (and a message from `who`) when that cannot be done.
bool PutBack(Context& ctx, const char* who, const char* name, const Stored& before) {
    const std::string path = ConditionPath(name);
    std::string now;
    const bool exists = win::ReadWholeFile(path, now);
    if (before.exists ? exists && now == before.bytes : !exists) return true;
    if (before.exists ? win::WriteFileAtomic(path, before.bytes) : DeleteFile(path.c_str()) != FALSE)
        return true;
    ctx.err << who << ": cannot put back " << TerminalPath(path) << "\n";
    return false;
}

// A stored condition file of another size than the converter's, which the
// converter does not read: its run goes on the defaults (with the choices
// it gives, stored for that run only, since storing them would replace the
// file). The user is told, and the file is put back as it was when the run
// is over, whatever way it ends.
class ForeignConditions {
public:
    ForeignConditions(Context& ctx, const char* name, size_t size) : ctx_(ctx), name_(name), size_(size) {
        if (name_ == nullptr) return;
        stored_ = StoredFile(name_);
        foreign_ = stored_.exists && stored_.bytes.size() != size_;
    }
    ~ForeignConditions() {
        if (foreign_) PutBack(ctx_, "karvo convert", name_, stored_);
    }
    ForeignConditions(const ForeignConditions&) = delete;
    ForeignConditions& operator=(const ForeignConditions&) = delete;
    void Tell(bool choices) const {
        if (!foreign_) return;
        ctx_.err << "karvo convert: " << TerminalPath(ConditionPath(name_)) << " is not a condition file of "
                 << size_ << " bytes (it has " << stored_.bytes.size()
                 << "): it is left as it is, and this run uses the defaults"
                 << (choices ? " with the choices given, which are not stored" : "") << "\n";
    }

private:
    Context& ctx_;
    const char* name_;
    size_t size_;
    Stored stored_;
    bool foreign_ = false;
};

// Runs the export on Windows-style (or already mapped) paths; kNotRun when
// the module or its export is missing. The DXF roads give the log's findings.
int32_t RunExport(Context& ctx, const Road& road, const std::string& in, const std::string& out,
                  const Options& o, std::vector<std::string>* findings = nullptr) {
    const std::string name = road.name;
    if (findings != nullptr && name.find("dxf") != std::string::npos) {
        KeptLog log;
        const int32_t rtn = RunExport(ctx, road, log.Path(in), log.Path(out), o);
        *findings = LogFindings(log.Lines());
        return rtn;
    }
    if (findings != nullptr) {
        // A VXR conversion adds its entries to the end of the log.
        std::string folder, before, after;
        DRIVETESTDIRECTORY(44, folder);
        win::ReadWholeFile(folder + "DRFCNV.LOG", before);
        const int32_t rtn = RunExport(ctx, road, in, out, o);
        win::ReadWholeFile(folder + "DRFCNV.LOG", after);
        if (after.size() > before.size() && after.compare(0, before.size(), before) == 0)
            *findings = LogFindings(SplitLines(after.substr(before.size())));
        return rtn;
    }
    win::Module xchg("DraftXchg");
    void* fn = xchg.symbol(road.export_name);
    if (fn == nullptr) {
        ctx.err << "karvo convert: DraftXchg (or its export " << road.export_name << ") is missing from "
                << win::ModuleFolder().string() << "\n";
        return kNotRun;
    }
    int32_t rtn = -1;
    const bool reads_dxf = name == "dxf2draft", writes_dxf = name == "draft2dxf";
    const ForeignConditions foreign(ctx,
                                    writes_dxf  ? kDxfOutConditions
                                    : reads_dxf ? kDxfInConditions
                                                : nullptr,
                                    writes_dxf ? kDxfOutConditionSize : kDxfInConditionSize);
    foreign.Tell(writes_dxf ? o.dxf_version != 0 : o.dimension_primitives || o.dimension_blocks);
    if (o.dxf_version != 0) {
        // The host stores the output conditions before it converts.
        auto joken = reinterpret_cast<DxfOutJokenFn>(xchg.symbol("EXTDRAFT2DXFJOKEN"));
        if (joken == nullptr) {
            ctx.err << "karvo convert: DraftXchg has no EXTDRAFT2DXFJOKEN\n";
            return kNotRun;
        }
        const std::string before = StoredFile(kDxfOutConditions).Conditions(kDxfOutConditionSize);
        joken(o.dxf_version, o.draft_layer_names ? 1 : 0, o.haiti, o.kinto, o.dxf_font, o.dxf_bfont, &rtn);
        if (rtn != 0) {
            TellConditionsNotStored(ctx, kDxfOutConditions, rtn);
            return rtn;
        }
        if (!KeepStoredOutputConditions(ctx, before, o)) return kNotRun;
    }
    // The host stores the input conditions before it converts, and hands the
    // export the font it keeps whenever it is not the converter's default.
    const int16_t kept_font = name == "dxf2draft" ? KeptInputFont() : int16_t{0};
    const int16_t font = o.font_given ? o.font : kept_font;
    if (name == "dxf2draft" && (font != 0 || o.dimension_primitives || o.dimension_blocks)) {
        auto joken = reinterpret_cast<DxfInJokenFn>(xchg.symbol("DXF2NEWDRAFTJOKEN"));
        if (joken == nullptr) {
            ctx.err << "karvo convert: DraftXchg has no DXF2NEWDRAFTJOKEN\n";
            return kNotRun;
        }
        const Stored before = StoredFile(kDxfInConditions);
        joken(font, &rtn);
        if (rtn != 0) {
            TellConditionsNotStored(ctx, kDxfInConditions, rtn);
            return rtn;
        }
        if (!KeepStoredInputConditions(ctx, before, o)) return kNotRun;
    }
    // The font is kept once the conditions that carry it are stored: a run
    // that could not store them changes nothing.
    if (o.font_given && o.font != kept_font && !KeepInputFont(ctx, o.font)) return kNotRun;
    const uint8_t progress = o.progress ? 1 : 0, dwg = o.dwg ? 1 : 0;
    if (name == "dxf2draft") {
        reinterpret_cast<DxfInFn>(fn)(in.c_str(), out.c_str(), o.paper ? 0 : 1, o.paper_h, o.paper_w,
                                      o.layer_coords ? 1 : 0, o.auto_scale ? 1 : 0, o.scale, dwg, progress,
                                      o.pen_suffix ? 1 : 0, &rtn);
    } else if (name == "draft2dxf") {
        reinterpret_cast<DxfOutFn>(fn)(in.c_str(), out.c_str(), o.layer_coords ? 1 : 0, dwg, progress, &rtn);
    } else {
        reinterpret_cast<Convert2Fn>(fn)(in.c_str(), out.c_str(), progress, &rtn);
    }
    return rtn;
}

void PrintResult(Context& ctx, const Road& road, int32_t rtn, const std::vector<std::string>& findings) {
    ctx.out << "result " << rtn << " " << CodeName(rtn) << "\n";
    for (const std::string& f : findings) ctx.out << f << "\n";
    if (rtn == kAbsent) {
        ctx.out << "the " << road.module << " of DraftXchg has not landed yet: nothing was converted\n";
    }
}

// The draft's paper, layers and record count with the live records per kind,
// as the demo shows them.
void DescribeDraft(Context& ctx, const std::string& path) {
    DBCB cb{};
    if (DB_OPEN_LONG(cb, path) != 0) {
        ctx.out << "  (the new draft cannot be opened)\n";
        return;
    }
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GET_PSIZE(cb, x0, y0, x1, y1);
    ctx.out << "  paper " << (x1 - x0) << " x " << (y1 - y0) << "\n";
    int16_t max = 0;
    MAX_LAYER(cb, max);
    for (int16_t n = 1; n <= max && n <= 999; ++n) {
        std::string name;
        int16_t group = 0, kei = 0, rtn = 1;
        lay_trans t{};
        REP_LAYER(cb, n, name, group, kei, t, rtn);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
        if (rtn == 0) ctx.out << "  layer " << n << " \"" << sjis::ToUtf8(name) << "\"\n";
    }
    DB_EOF(cb);
    int32_t end = 1;
    DB_RTN(cb, end);
    ctx.out << "  records " << (end - 1) << "\n";
    std::map<int16_t, int32_t> kinds;
    for (int32_t i = 1; i < end; ++i) {
        int32_t len = 0;
        uint8_t deleted = 0, work = 0;
        int16_t kind = 0, layer = 0, leaf = 0;
        if (REP_PRM_STATUS(cb, i, len, deleted, work, kind, layer, leaf) == 0 && !deleted) ++kinds[kind];
    }
    for (const auto& [kind, n] : kinds) ctx.out << "    kind " << kind << ": " << n << "\n";
    DB_CLOSE(cb);
}

int Convert(Context& ctx, const Road& road, const std::string& in, const std::string& out, const Options& o) {
    if (!EnsureHostRoot(ctx)) return 1;
    std::vector<std::string> findings;
    if (win::IsWindowsForm(in) && win::IsWindowsForm(out)) {
        int32_t rtn = RunExport(ctx, road, in, out, o, &findings);
        if (rtn == kNotRun) return 1;
        PrintResult(ctx, road, rtn, findings);
        if (rtn == 0 && std::string(road.name) == "dxf2draft") DescribeDraft(ctx, out);
        return rtn == 0 ? 0 : 1;
    }
    // Terminal paths: the export works on copies in a private folder.
    WorkFolder work("convert");
    if (work.path.empty()) {
        ctx.err << "karvo convert: cannot make a private work folder\n";
        return 1;
    }
    std::string win_in = in, win_out = out;
    std::error_code ec;
    if (!win::IsWindowsForm(in)) {
        const fs::path staged = work.path / (std::string("in.") + road.in_ext);
        if (fs::is_regular_file(in, ec)) fs::copy_file(in, staged, ec);
        win_in = staged.string();  // a missing source stays missing: the export says 1103
    }
    const fs::path staged_out = work.path / (std::string("out.") + road.out_ext);
    if (!win::IsWindowsForm(out)) win_out = staged_out.string();
    int32_t rtn = RunExport(ctx, road, win_in, win_out, o, &findings);
    if (rtn == kNotRun) return 1;
    // The log names the staged copies: the user knows the files given.
    for (std::string& f : findings) {
        if (f == "file: " + win_in) f = "file: " + TerminalPath(in);
        if (f == "file: " + win_out) f = "file: " + TerminalPath(out);
    }
    if (rtn == 0 && !win::IsWindowsForm(out)) {
        fs::copy_file(staged_out, out, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            ctx.err << "karvo convert: cannot write " << TerminalPath(out) << ": " << ec.message() << "\n";
            return 1;
        }
    }
    PrintResult(ctx, road, rtn, findings);
    if (rtn == 0) ctx.out << "wrote " << TerminalPath(out) << "\n";
    if (rtn == 0 && std::string(road.name) == "dxf2draft") DescribeDraft(ctx, win_out);
    return rtn == 0 ? 0 : 1;
}

// A finite number text, read without the locale; false for anything else.
bool Number(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// "HxW" in millimetres, both above 0.
bool PaperOption(const std::string& text, Options& o) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    double h = 0, w = 0;
    if (!Number(text.substr(0, x), h) || !Number(text.substr(x + 1), w) || h <= 0 || w <= 0) return false;
    o.paper = true;
    o.paper_h = h;
    o.paper_w = w;
    return true;
}

bool FontOption(const std::string& text, Options& o) {
    double f = 0;
    if (!Number(text, f) || f != std::floor(f) || f < 0 || f > 32767) return false;
    o.font_given = true;
    o.font = static_cast<int16_t>(f);
    return true;
}

constexpr const char* kUsage =
    "convert vxr2draft|draft2vxr|dxf2draft|draft2dxf IN OUT [--progress] [--dwg] [--layer-coords] "
    "[--dxf-version 12|13|14 [--text-placement HAITI,KINTO] [--font FONT,BFONT|STANDARD] "
    "[--explode-dimensions|--dimension-entities] [--draft-layer-names]] "
    "[--paper HxW] [--auto-scale] [--scale S] [--pen-suffix] [--font N] "
    "[--dimension-primitives|--dimension-blocks]";

// What `karvo help convert` says after the summary: every option, which
// choices are stored and kept, and what their values mean.
constexpr const char* kDetails =
    "options:\n"
    "  --progress                   show the converter's progress while it runs\n"
    "  --dwg                        dxf2draft, draft2dxf: read or write DWG through the outside converter\n"
    "  --layer-coords               dxf2draft, draft2dxf: layer coordinates instead of paper coordinates\n"
    "draft2dxf, stored in the DXF output conditions (C:\\KARVO\\DRFCNV\\DXFOUT.XXX):\n"
    "  --dxf-version 12|13|14       the DXF version (AC1009, AC1012, AC1014); stores the conditions with\n"
    "                               the choices below; without it the stored conditions hold as they are\n"
    "                               (version 12 when none are stored)\n"
    "  --text-placement HAITI,KINTO how texts are placed: HAITI ordinary texts, KINTO spread or turned\n"
    "                               ones; 0 from the left, 1 from the right, 2 centred, 3 aligned between\n"
    "                               start and end, 4 fitted between them, 5 one TEXT per character\n"
    "                               (default 0,5)\n"
    "  --font FONT,BFONT            the text style: FONT 0 TXT, 1 MONOTXT, with BFONT 0 their big font\n"
    "                               or 1 their extended font (TXT_BIGFONT, TXT_EXTFONT, MONOTXT_BIGFONT,\n"
    "                               MONOTXT_EXTFONT); FONT 2 MS明朝, 3 MSP明朝, 4 MSゴシック,\n"
    "                               5 MSPゴシック (BFONT 0 or 1, not used)\n"
    "  --font STANDARD              back to style STANDARD with the font files TXT and BIGFONT (the\n"
    "                               default)\n"
    "  --explode-dimensions         dimensions as lines, arcs and texts\n"
    "  --dimension-entities         dimensions as DIMENSION entities with their blocks (the default)\n"
    "  --draft-layer-names          DXF layers named as the draft names them, for this run only\n"
    "                               (otherwise HOJOSO for layer 0 and LAYER001, LAYER002, ...)\n"
    "dxf2draft:\n"
    "  --paper HxW                  the paper, height x width in millimetres (otherwise the drawing's\n"
    "                               extents, else A0)\n"
    "  --auto-scale                 scale the drawing to fit the paper\n"
    "  --scale S                    multiply the coordinates by S (default 1)\n"
    "  --pen-suffix                 draft layer names end in their DXF colour (\",N\")\n"
    "  --font N                     kept (host INI C:\\KARVO\\SYSTEM\\KARVO.INI, [DXFIN] Font): the new\n"
    "                               draft's font for texts whose style the stored input conditions do\n"
    "                               not name, every text while none are named: 0 to 2 the draft's fonts,\n"
    "                               3 and above its extended fonts; 0 the default\n"
    "  --dimension-primitives       stored in the DXF input conditions (C:\\KARVO\\DRFCNV\\DXFIN.XXX):\n"
    "                               DIMENSIONs become the draft's own dimensions\n"
    "  --dimension-blocks           stored likewise: DIMENSIONs drawn from their blocks (the default)\n"
    "A stored choice holds for every later conversion until it is given again; storing one choice\n"
    "keeps every other stored value (the user's pen-to-colour table, line-type names, digits, layer\n"
    "and line-kind tables). The other options hold for their run only. A stored condition file of\n"
    "another size is not read and is left as it is: the run says so and uses the defaults.\n";

int RunConvert(Context& ctx, const std::vector<std::string>& args) {
    const std::string usage = std::string("usage: karvo ") + kUsage + "\n";
    if (args.size() < 3) {
        ctx.err << usage;
        return 2;
    }
    const Road* road = nullptr;
    for (const Road& r : kRoads) {
        if (args[0] == r.name) road = &r;
    }
    Options o;
    bool reader_option = false;
    for (size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--progress") {
            o.progress = true;
        } else if (args[i] == "--dwg") {
            o.dwg = true;
        } else if (args[i] == "--dxf-version" && i + 1 < args.size() &&
                   (args[i + 1] == "12" || args[i + 1] == "13" || args[i + 1] == "14")) {
            o.dxf_version = static_cast<int16_t>(std::stoi(args[++i]));
        } else if (args[i] == "--explode-dimensions" && !o.dimension_entities) {
            o.explode_dimensions = true;
        } else if (args[i] == "--dimension-entities" && !o.explode_dimensions) {
            o.dimension_entities = true;
        } else if (args[i] == "--draft-layer-names") {
            o.draft_layer_names = true;
        } else if (args[i] == "--text-placement" && i + 1 < args.size() &&
                   ParsePair(args[i + 1], 5, 5, o.haiti, o.kinto)) {
            o.placement_given = true;
            ++i;
        } else if (args[i] == "--font" && i + 1 < args.size() && args[i + 1].find(',') != std::string::npos &&
                   ParsePair(args[i + 1], 5, 1, o.dxf_font, o.dxf_bfont) && !o.dxf_font_standard) {
            // "FONT,BFONT" (or STANDARD) is the DXF output's font choice; a
            // single number the font of the input conditions.
            o.dxf_font_given = true;
            ++i;
        } else if (args[i] == "--font" && i + 1 < args.size() && !o.dxf_font_given &&
                   (args[i + 1] == "STANDARD" || args[i + 1] == "standard")) {
            o.dxf_font_standard = true;
            ++i;
        } else if (args[i] == "--paper" && i + 1 < args.size() && PaperOption(args[i + 1], o)) {
            ++i;
            reader_option = true;
        } else if (args[i] == "--scale" && i + 1 < args.size() && Number(args[i + 1], o.scale) &&
                   o.scale > 0) {
            ++i;
            reader_option = true;
        } else if (args[i] == "--font" && i + 1 < args.size() && FontOption(args[i + 1], o)) {
            ++i;
            reader_option = true;
        } else if (args[i] == "--dimension-primitives" && !o.dimension_blocks) {
            o.dimension_primitives = true;
            reader_option = true;
        } else if (args[i] == "--dimension-blocks" && !o.dimension_primitives) {
            o.dimension_blocks = true;
            reader_option = true;
        } else if (args[i] == "--layer-coords") {
            o.layer_coords = true;
        } else if (args[i] == "--auto-scale" || args[i] == "--pen-suffix") {
            (args[i] == "--auto-scale" ? o.auto_scale : o.pen_suffix) = true;
            reader_option = true;
        } else {
            road = nullptr;
        }
    }
    if (road == nullptr) {
        ctx.err << usage;
        return 2;
    }
    if (o.dxf_version != 0 && std::string(road->name) != "draft2dxf") {
        ctx.err << "karvo convert: --dxf-version is for draft2dxf\n";
        return 2;
    }
    if (reader_option && std::string(road->name) != "dxf2draft") {
        ctx.err << "karvo convert: --paper, --auto-scale, --scale, --pen-suffix, --font N, "
                   "--dimension-primitives and --dimension-blocks are for dxf2draft"
                << (std::string(road->name) == "draft2dxf" ? " (draft2dxf takes --font FONT,BFONT|STANDARD)"
                                                           : "")
                << "\n";
        return 2;
    }
    if (o.layer_coords && std::string(road->name).find("dxf") == std::string::npos) {
        ctx.err << "karvo convert: --layer-coords is for dxf2draft and draft2dxf\n";
        return 2;
    }
    const bool writer_option = o.placement_given || o.dxf_font_given || o.dxf_font_standard ||
                               o.explode_dimensions || o.dimension_entities || o.draft_layer_names;
    if (writer_option && std::string(road->name) != "draft2dxf") {
        ctx.err << "karvo convert: --text-placement, --font FONT,BFONT|STANDARD, --explode-dimensions, "
                   "--dimension-entities and --draft-layer-names are for draft2dxf"
                << (std::string(road->name) == "dxf2draft" ? " (dxf2draft takes --font N, one number)" : "")
                << "\n";
        return 2;
    }
    if (writer_option && o.dxf_version == 0) {
        ctx.err << "karvo convert: --text-placement, --font FONT,BFONT|STANDARD, --explode-dimensions, "
                   "--dimension-entities and --draft-layer-names are stored with --dxf-version\n";
        return 2;
    }
    if (o.dwg && std::string(road->name).find("dxf") == std::string::npos) {
        ctx.err << "karvo convert: --dwg is for dxf2draft and draft2dxf\n";
        return 2;
    }
    return Convert(ctx, *road, PathArgument(args[1]), PathArgument(args[2]), o);
}

// Reads a VXR file written by the VXR writer through `karvo vxr read`, in
// mode 0 of the current-generation reader. That reader does not read the
// converter's points, clothoids and background images: a read that tells
// what it left out (result 3) has read the rest.
int ReadBack(Context& ctx, const std::string& vxr) {
    for (const Command& c : Commands()) {
        if (std::string(c.name) != "vxr") continue;
        ctx.out << "  read back through karvo vxr read --mode 0: ";
        std::ostringstream said;
        Context read{ctx.root, said, ctx.err};
        const int rc = c.run(read, {"read", win::MapPath(vxr).string(), "--mode", "0"});
        ctx.out << said.str();
        const bool told = said.str().find(": result 3 (") != std::string::npos &&
                          said.str().find("vxr: left out: ") != std::string::npos;
        return rc == 0 || told ? 0 : rc;
    }
    ctx.out << "  (karvo vxr is not in this program: not read back)\n";
    return 0;
}

// The entity kinds of a DXF file's ENTITIES section with how many of each;
// false when the file cannot be read.
bool EntityKinds(const std::string& path, std::map<std::string, int>& kinds) {
    std::string text;
    if (!win::ReadWholeFile(win::MapPath(path).string(), text)) return false;
    const std::vector<std::string> lines = SplitLines(text);
    auto code = [](std::string c) {
        c.erase(0, c.find_first_not_of(' '));
        return c;
    };
    bool in_entities = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string c = code(lines[i]), &v = lines[i + 1];
        if (c == "2" && i >= 2 && code(lines[i - 2]) == "0" && lines[i - 1] == "SECTION") {
            in_entities = v == "ENTITIES";
        } else if (c == "0" && v == "ENDSEC") {
            in_entities = false;
        } else if (c == "0" && in_entities) {
            ++kinds[v];
        }
    }
    return true;
}

// Compares the entities of the DXF file read with those of the file written
// from the draft it became: kinds and counts, after what the reading makes of
// them: an ELLIPSE becomes a point contour (written as a SPLINE), each
// dimension's text a text of its own (a TEXT beside its DIMENSION), and the
// new draft has its frame polyline. Prints whether they agree.
bool EntitiesAgree(Context& ctx, const std::string& read, const std::string& written) {
    std::map<std::string, int> a, b;
    if (!EntityKinds(read, a) || !EntityKinds(written, b)) {
        ctx.out << "  (the DXF files cannot be read: not compared)\n";
        return false;
    }
    int entities = 0;
    for (const auto& [kind, n] : a) entities += n;
    a["SPLINE"] += a["ELLIPSE"];
    a.erase("ELLIPSE");
    a["TEXT"] += a["DIMENSION"];
    if (b["LWPOLYLINE"] == a["LWPOLYLINE"] + 1) {
        --b["LWPOLYLINE"];
    } else if (b["POLYLINE"] == a["POLYLINE"] + 1) {
        --b["POLYLINE"];
    }
    std::string differ;
    std::map<std::string, int> all = a;
    all.insert(b.begin(), b.end());
    for (const auto& [kind, n] : all) {
        const int na = a.count(kind) ? a[kind] : 0, nb = b.count(kind) ? b[kind] : 0;
        if (na == nb) continue;
        differ +=
            (differ.empty() ? "" : ", ") + kind + " " + std::to_string(na) + " -> " + std::to_string(nb);
    }
    ctx.out << "  entities of " << written << " against " << read << ": ";
    if (differ.empty()) {
        ctx.out << "agree (" << entities << " entities; ellipses as splines, dimension texts apart, one "
                << "frame polyline more)\n";
        return true;
    }
    ctx.out << "differ: " << differ << "\n";
    return false;
}

// Writes the draft read from `dxf` back as DXF of version 14 and compares
// the entities of the two files; 1 when the conversion fails or they differ.
int ReadBackDxf(Context& ctx, const std::string& dxf, const std::string& draft) {
    const std::string back = draft.substr(0, draft.rfind('.')) + ".DXF";
    ctx.out << "  back to DXF " << back << " (version 14): ";
    Options o;
    o.dxf_version = 14;
    const int32_t rtn = RunExport(ctx, kRoads[3], draft, back, o);
    if (rtn == kNotRun) return 1;
    ctx.out << rtn << " " << CodeName(rtn) << "\n";
    if (rtn != 0) return 1;
    return EntitiesAgree(ctx, dxf, back) ? 0 : 1;
}

// The demo's choices (the DXF versions, dimensions read as the draft's own)
// are its own: the conditions the user stored stay for the user's
// conversions, whatever way the demo ends.
class KeptConditions {
public:
    explicit KeptConditions(Context& ctx)
        : ctx_(ctx), out_(StoredFile(kDxfOutConditions)), in_(StoredFile(kDxfInConditions)) {}
    ~KeptConditions() { PutBack(); }
    KeptConditions(const KeptConditions&) = delete;
    KeptConditions& operator=(const KeptConditions&) = delete;
    bool PutBack() {
        if (done_) return ok_;
        done_ = true;
        ok_ = karvo::PutBack(ctx_, "convert demo", kDxfOutConditions, out_);
        ok_ = karvo::PutBack(ctx_, "convert demo", kDxfInConditions, in_) && ok_;
        return ok_;
    }

private:
    Context& ctx_;
    Stored out_, in_;
    bool done_ = false, ok_ = true;
};

int Demo(Context& ctx) {
    KeptConditions kept(ctx);
    std::error_code ec;
    fs::create_directories(win::MapPath(kDemoFolder), ec);
    if (!fs::is_regular_file(win::MapPath(kDemoDraft), ec)) {
        fs::create_directories(win::MapPath("C:\\DRAFT"), ec);
        if (draftdb::WriteSample(kDemoDraft, 0) != 0) {
            ctx.err << "convert demo: cannot write the sample draft " << kDemoDraft << "\n";
            return 1;
        }
    }
    struct Step {
        const Road& road;
        std::string in, out;
        int16_t dxf_version = 0;
    };
    const std::string folder = kDemoFolder;
    // The sample DXF is written in each version; the one read back is of
    // version 14, so its leaders are LEADER entities beside its texts and
    // dimensions. It is read with DIMENSIONs as the draft's own dimensions,
    // and the draft read is written back as DXF to compare the entities.
    const Step steps[] = {
        {kRoads[1], kDemoDraft, folder + "\\SAMPLE.VXR"},
        {kRoads[0], folder + "\\SAMPLE.VXR", folder + "\\FROMVXR.DRF"},
        {kRoads[3], kDemoDraft, folder + "\\SAMPLE12.DXF", 12},
        {kRoads[3], kDemoDraft, folder + "\\SAMPLE13.DXF", 13},
        {kRoads[3], kDemoDraft, folder + "\\SAMPLE.DXF", 14},
        {kRoads[2], folder + "\\SAMPLE.DXF", folder + "\\FROMDXF.DRF"},
    };
    int failures = 0;
    for (const Step& s : steps) {
        ctx.out << "convert " << s.road.name << " " << s.in << " -> " << s.out;
        if (s.dxf_version != 0) ctx.out << " (version " << s.dxf_version << ")";
        ctx.out << ": ";
        Options o;
        o.dxf_version = s.dxf_version;
        o.dimension_primitives = &s.road == &kRoads[2];
        std::vector<std::string> findings;
        int32_t rtn = RunExport(ctx, s.road, s.in, s.out, o, &findings);
        if (rtn == kNotRun) return 1;
        ctx.out << rtn << " " << CodeName(rtn);
        if (rtn == 0) ctx.out << " (" << win::MapPath(s.out).string() << ")";
        for (const std::string& f : findings) ctx.out << "\n  " << f;
        if (rtn == 0 &&
            (std::string(s.road.name) == "dxf2draft" || std::string(s.road.name) == "vxr2draft")) {
            ctx.out << "\n";
            DescribeDraft(ctx, s.out);
            if (&s.road == &kRoads[2] && ReadBackDxf(ctx, s.in, s.out) != 0) ++failures;
            continue;
        }
        if (rtn == kAbsent) ctx.out << " (the " << s.road.module << " has not landed yet)";
        // A source missing because its producing module has not landed is expected.
        const bool waits_for_module = rtn == 1103 && !fs::exists(win::MapPath(s.in), ec);
        if (waits_for_module) ctx.out << " (the step before made no source for it)";
        ctx.out << "\n";
        if (rtn != 0 && rtn != kAbsent && !waits_for_module) ++failures;
        if (rtn == 0 && &s.road == &kRoads[1] && ReadBack(ctx, s.out) != 0) ++failures;
    }
    if (kept.PutBack()) {
        ctx.out << "the stored DXF conditions are as they were before the demo\n";
    } else {
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}

// The symbol seats of a new root (an existing seat is the user's).
int InitSeats(Context& ctx) {
    if (seat::WriteDefaultSeats()) return 0;
    ctx.err << "karvo: cannot write the symbol seats\n";
    return 1;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND_DETAILED("convert", karvo::kUsage,
                       "convert drafts to and from VXR and DXF through DraftXchg, printing the result code",
                       karvo::kDetails, karvo::RunConvert)
KARVO_INIT_STEP(60, "symbol seats", karvo::InitSeats)
KARVO_DEMO_STEP(600, "draft converter: the sample draft to VXR and DXF and back", karvo::Demo)
