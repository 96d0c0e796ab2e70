// The raster converters: the "$$RASTER$$" composite figure with the image's
// frame, its placement, and the copy of the image beside the SXF file.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "draftreader/draftreader.h"
#include "elements/CadRasters.h"
#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

using sxfgeom::ApplyTransform;
using sxfgeom::Point;

namespace {

namespace fs = std::filesystem;

// The only layer number above kMaxRegularLayer that Read keeps as the raster's layer; any other
// number above 999 falls back to layer 0.
constexpr int16_t kExLayer = 32765;
constexpr int32_t kMaxRegularLayer = 999;
constexpr unsigned kYesNoQuestion = 0x4 | 0x40 | 0x2000 | 0x100;  // Yes/No, information, task-modal, No default
constexpr int kAnswerYes = 6;

// Reads a T from the record's bytes at offset by memcpy, so unaligned fields are read byte-wise;
// offset plus sizeof(T) must lie within rec.bytes, as the image_rec offsets passed by Read do.
template <typename T>
T Field(const shape_rec& rec, size_t offset) {
    T v{};
    std::memcpy(&v, rec.bytes + offset, sizeof v);
    return v;
}

// NaN or infinity read from the record becomes 0 before it reaches the geometry; a NaN rotation,
// for example, leaves the frame unrotated.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

// The folder of a path as the file system sees it, for comparing two folders
// that may be written differently (case, "..", links): two distinct folders
// never compare equal, whatever their spelling.
fs::path CanonicalFolder(const std::string& path) {
    std::string dir;
    DirectoryOf(path, dir);
    std::error_code ec;
    // A bare file name has no directory and stands for the current folder.
    fs::path p = win::MapPath(dir.empty() ? std::string(".") : dir);
    // If making the path absolute or canonical fails, the lexically normalised mapped path is
    // compared instead.
    fs::path c = fs::weakly_canonical(fs::absolute(p, ec), ec);
    return ec ? p.lexically_normal() : c;
}

// Places the named figure at `at` on layer 0, unrotated and with unit ratios; snprintf cuts a name
// longer than the record's name field.
void PlaceFigure(SxfConverter& c, const std::string& name, const Point& at) {
    SxfFigureLocateFeature loc;
    InitSfigLocateRecord(loc);
    loc.layer = 0;
    std::snprintf(loc.name, sizeof loc.name, "%s", name.c_str());
    loc.x = at.x;
    loc.y = at.y;
    double angle = 0;
    loc.angle = sxfgeom::NormalizeDegrees(angle);
    loc.ratio_x = 1.0;
    loc.ratio_y = 1.0;
    CheckSfigLocateRecord(loc);
    int r = c.WriteFeature("SFIG_LOCATE", &loc);
    if (r < 0) SxfConverter::CheckLibraryResult(r);
}

}  // namespace

// Steps one Shift JIS character at a time, so a double-byte character whose second byte equals a
// backslash is never taken for a separator; start ends just past the last single-byte separator,
// so a path without one is returned whole and one ending in a separator gives an empty string.
std::string RasterFileName(const std::string& path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); i += sjis::CharLen(path, i)) {
        if ((path[i] == '\\' || path[i] == '/') && sjis::CharLen(path, i) == 1) start = i + 1;
    }
    return path.substr(start);
}

void CopyRasterFile(SxfConverter& c, const std::string& file) {
    const ConvertSettings& s = c.Settings();
    if (!s.raster_copy) return;
    // An image already in the destination's folder would be copied onto itself, so nothing is
    // done.
    if (CanonicalFolder(file) == CanonicalFolder(c.Destination())) return;
    std::string target;
    DirectoryOf(c.Destination(), target);
    AppendBackslash(target);
    target += RasterFileName(file);
    if (FileExists(target)) {
        // COPY_MODE 2 keeps the existing file without a report, mode 3 asks first, and any other
        // mode falls through and overwrites it.
        if (s.copy_mode == 2) return;
        if (s.copy_mode == 3) {
            std::string text = FormatText(
                "ラスタファイルコピー先に既に同名ファイルが存在します。\n\n「%s」\n\n\n上書きしますか？",
                target.c_str());
            // Without an answer the existing file is kept.
            if (c.ShowMessage(text, "ラスタファイル上書き確認", kYesNoQuestion) != kAnswerYes) {
                c.Report(ReportText::RasterNotCopied, file.c_str(), target.c_str());
                return;
            }
        }
    }
    // FALSE lets CopyFile replace an existing target; when the copy fails, a read-only target is
    // reported apart from other failures.
    if (CopyFile(file.c_str(), target.c_str(), FALSE)) {
        c.Report(ReportText::RasterCopied, file.c_str(), target.c_str());
    } else if (IsReadOnlyFile(target)) {
        c.Report(ReportText::RasterCopyReadOnly, file.c_str(), target.c_str());
    } else {
        c.Report(ReportText::RasterCopyFailed, file.c_str(), target.c_str());
    }
}

std::string WriteRasterFigure(SxfConverter& c, const std::string& file) {
    SxfFigureRecord rec;
    InitSfigOrgRecord(rec);
    std::string name;
    // The name field holds at most 256 bytes; a longer file name is cut at a
    // character boundary before the numbering makes it unique.
    c.MakeUniqueAssemblyName(sjis::Cut("$$RASTER$$" + RasterFileName(file), kSxfTextSize - 5), name);
    // The record receives the name exactly as MakeUniqueAssemblyName produced it, cut if needed to
    // the name field.
    std::snprintf(rec.name, sizeof rec.name, "%s", name.c_str());
    rec.flag = 3;
    CheckSfigOrgRecord(rec);
    int r = c.WriteAssembly(SXF_ASSEMBLY_FIGURE, &rec);
    if (r < 0) {
        SxfConverter::CheckLibraryResult(r);
        return {};
    }
    if (c.SeveralRasters()) c.Report(ReportText::MultipleRasters, file.c_str());
    // The name returned is the one in the record, which links the definition to its later
    // SFIG_LOCATE.
    return rec.name;
}

void WriteRasterFrame(SxfConverter& c, const Point corners[4]) {
    double xs[5], ys[5];
    // The fifth point repeats the first (i % 4), so the polyline runs through corners 0, 1, 2, 3
    // and back to 0, closing the frame.
    for (int i = 0; i < 5; ++i) {
        xs[i] = corners[i % 4].x;
        ys[i] = corners[i % 4].y;
    }
    SxfPolylineFeature rec;
    InitPolylineRecord(rec);
    rec.layer = c.RasterLayerCode();
    rec.color = 4;
    rec.type = 1;
    rec.line_width = 1;
    rec.number = 5;
    rec.x = xs;
    rec.y = ys;
    CheckNoText(&rec);
    int r = c.WriteFeature("POLYLINE", &rec);
    if (r < 0) SxfConverter::CheckLibraryResult(r);
}

void CadRaster::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    const int16_t raw = Field<int16_t>(rec, 2);
    // The layer from CadElement::Read stays unless the raw number is out of the regular range and
    // not kExLayer.
    if (raw > kMaxRegularLayer && raw != kExLayer) layer_ = 0;
    // Pen and line type are cleared because the frame's colour and line type are fixed in
    // WriteRasterFrame.
    pen_ = 0;
    line_ = ltype_ex2{};
    dx = Field<int32_t>(rec, offsetof(image_rec, dx));
    dy = Field<int32_t>(rec, offsetof(image_rec, dy));
    scale_y = Finite(Field<double>(rec, offsetof(image_rec, sclh)));
    scale_x = Finite(Field<double>(rec, offsetof(image_rec, sclw)));
    rotation = Finite(Field<double>(rec, offsetof(image_rec, ang)));
    // The name ends within its field, whether or not the record holds a
    // terminator; a double-byte character is never split.
    std::vector<std::string> pieces = ReadPieces(h, source, kNameField);
    file.clear();
    if (!pieces.empty()) file = sjis::Cut(std::string(pieces[0].c_str()), kNameField - 1);
    unsigned char note[kNoteSize + 1] = {};
    // The note counts only when the extended data read returns exactly kNoteSize bytes; with no
    // converter or any other length it stays invalid.
    note_valid = converter_ && db_get_prim_exdata(converter_->Draft(), record, -5, note, sizeof note) ==
                                   static_cast<int32_t>(kNoteSize);
    if (note_valid) {
        // Note layout: two 4-byte offsets, then two doubles at bytes 8 and 16, which must both be
        // finite for the note to be used.
        std::memcpy(&note_dx, note, 4);
        std::memcpy(&note_dy, note + 4, 4);
        std::memcpy(&note_x, note + 8, 8);
        std::memcpy(&note_y, note + 16, 8);
        note_valid = std::isfinite(note_x) && std::isfinite(note_y);
    }
}

void CadRaster::WriteSfigOrg(const AffineTransform& figure, const AffineTransform&) {
    if (file.empty()) return;
    SxfConverter& c = *converter_;
    if (!FileExists(file)) {
        c.Report(ReportText::RasterMissing, file.c_str());
        return;
    }
    ImageInfo info;
    if (!c.QueryImageInfo(file, info)) {
        c.Report(ReportText::RasterNoInfo, file.c_str());
        return;
    }
    // Only images of info type 1 go on; others are reported and dropped before any copy or
    // definition.
    if (info.type != 1) {
        c.Report(ReportText::RasterNotMono, file.c_str());
        return;
    }
    // The copy comes before the definition, so the file is copied even when the definition is then
    // refused.
    CopyRasterFile(c, file);
    std::string name = WriteRasterFigure(c, file);
    if (name.empty()) return;
    // The location name lets the later Write find and place this definition; without it Write
    // places nothing.
    c.SetLocName(record_, name);
    const double rx = info.resolutions[1], ry = info.resolutions[0];
    // Pixels over resolution, times 1000 and the scale, give the frame size: 2000 pixels at 200,
    // scale_x 1, give w = 2000 * 1 * 1000 / 200 = 10000.
    const double w = info.sizes[1] * scale_x * 1000 / rx, h = info.sizes[0] * scale_y * 1000 / ry;
    double x0 = dx * 1000 / rx, y0 = dy * 1000 / ry;
    // When the note's offsets match the record's, its stored origin replaces the one computed from
    // dx and dy.
    if (note_valid && sxfgeom::PairNearlyEqual(note_dx, note_dy, dx, dy)) {
        x0 = note_x;
        y0 = note_y;
    }
    const Point a{x0, y0};
    Point corners[4] = {a, {x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}};
    // Corners 1 to 3 turn about corner 0, so the frame pivots on its origin before the figure
    // transform moves all four.
    for (int i = 1; i < 4; ++i) sxfgeom::RotatePointAbout(a, corners[i], rotation);
    for (Point& p : corners) p = ApplyTransform(figure, p);
    WriteRasterFrame(c, corners);
}

void CadRaster::Write(const AffineTransform& figure, const AffineTransform&, int32_t, int) {
    std::string name = converter_->GetLocName(record_);
    if (name.empty()) return;
    // The placement carries only position: the figure transform's image of the origin, unrotated
    // and at unit ratios.
    PlaceFigure(*converter_, name, ApplyTransform(figure, Point{0, 0}));
}

void CadBackRaster::WriteSfigOrg(const AffineTransform& figure, const AffineTransform&) {
    // Clearing composite first means any early return leaves Write with nothing to place.
    composite.clear();
    if (data.file.empty() || !converter_) return;
    SxfConverter& c = *converter_;
    if (!FileExists(data.file)) {
        c.Report(ReportText::RasterMissing, data.file.c_str());
        return;
    }
    CopyRasterFile(c, data.file);
    composite = WriteRasterFigure(c, data.file);
    if (composite.empty()) return;
    const double rx = data.resolutions[1], ry = data.resolutions[0];
    const double x0 = data.dx * 1000 / rx, y0 = data.dy * 1000 / ry;
    // Unlike CadRaster, no scale, rotation or note applies: the frame spans the image's pixel size
    // at its offset.
    const double x1 = x0 + data.sizes[1] * 1000 / rx, y1 = y0 + data.sizes[0] * 1000 / ry;
    Point corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (Point& p : corners) p = ApplyTransform(figure, p);
    WriteRasterFrame(c, corners);
}

void CadBackRaster::Write(const AffineTransform& figure, const AffineTransform&, int32_t, int) {
    if (composite.empty() || !converter_) return;
    // The frame already lies at the image's offset: the figure is placed
    // untransformed (the SXF library refuses a group placed with a shift).
    PlaceFigure(*converter_, composite, ApplyTransform(figure, Point{0, 0}));
}
