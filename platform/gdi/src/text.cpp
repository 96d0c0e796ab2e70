// Text metrics and FreeType glyph drawing. Metrics never depend on the font
// file, so layouts and extents are the same on every machine; only the glyph
// pixels come from FreeType.
#include "gdi/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "win/sjis.h"

namespace gdi {

// Cell height from lfHeight's magnitude whatever its sign: -12 and 12 both give 12, 0 gives 16,
// and anything past 4096 is held at 4096.
int CellHeight(const LOGFONT& f) {
    // Widened first: the most negative height has no positive counterpart.
    const int64_t h = f.lfHeight < 0 ? -static_cast<int64_t>(f.lfHeight) : f.lfHeight;
    return h == 0 ? 16 : static_cast<int>(std::min<int64_t>(h, 4096));
}

// Half-width cell width: lfWidth's magnitude capped at 4096, or, when it is 0, half the cell
// height rounded up, so a 13-pixel cell gives (13 + 1) / 2 = 7.
int CellWidth(const LOGFONT& f) {
    const int64_t w = f.lfWidth < 0 ? -static_cast<int64_t>(f.lfWidth) : f.lfWidth;
    return w == 0 ? (CellHeight(f) + 1) / 2 : static_cast<int>(std::min<int64_t>(w, 4096));
}

// Width is the column count from sjis::HalfWidthCount times the cell width, so extents come from
// the LOGFONT alone and never from a font file.
SIZE TextExtent(const LOGFONT& f, std::string_view s) {
    return SIZE{static_cast<LONG>(sjis::HalfWidthCount(s) * CellWidth(f)), CellHeight(f)};
}

// Seven eighths of the cell height, rounded: a 16-pixel cell gives (112 + 4) / 8 = 14, the
// baseline offset DrawTextRun uses.
int TextAscent(const LOGFONT& f) { return (CellHeight(f) * 7 + 4) / 8; }

namespace {

bool IsMinchoFace(std::string_view face) {
    // "明朝" in CP932 (0x96BE 0x92A9), or the ASCII names.
    static const std::string mincho = "明朝";
    return sjis::Find(face, mincho) != std::string_view::npos || sjis::UpperAscii(face).find("MINCHO") != std::string::npos;
}

// A set, non-empty environment variable naming an existing path wins; otherwise the first listed
// path that exists; an empty string when none does.
std::string FirstExisting(const char* env, std::initializer_list<const char*> paths) {
    if (const char* e = std::getenv(env); e && *e && std::filesystem::exists(e)) return e;
    for (const char* p : paths) {
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p;
    }
    return {};
}

// FreeType library and opened faces shared by every text run; DrawTextRun holds lock while it uses
// them.
struct FontCache {
    std::mutex lock;
    FT_Library lib = nullptr;
    bool init_failed = false;
    std::map<std::string, FT_Face> faces;

    // Opens each file at most once: a failed open is stored as null too, so a missing or broken
    // file is not retried on every run.
    FT_Face Face(const std::string& file) {
        if (file.empty() || init_failed) return nullptr;
        if (!lib && FT_Init_FreeType(&lib) != 0) {
            init_failed = true;
            return nullptr;
        }
        auto it = faces.find(file);
        if (it != faces.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) face = nullptr;
        faces[file] = face;
        return face;
    }
    // Faces are released before the library that created them.
    ~FontCache() {
        for (auto& [_, f] : faces)
            if (f) FT_Done_Face(f);
        if (lib) FT_Done_FreeType(lib);
    }
};

FontCache& Cache() {
    static FontCache cache;
    return cache;
}

// Code point of one CP932 character, or '?' when it has none.
char32_t CodePoint(std::string_view ch) {
    // ASCII bytes are their own code points; others go through UTF-8 and are decoded by lead byte,
    // e.g. E3 81 82 gives (3 << 12) | (1 << 6) | 2 = 0x3042.
    if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x80) return static_cast<unsigned char>(ch[0]);
    const std::string u = sjis::ToUtf8(ch);
    const auto* b = reinterpret_cast<const unsigned char*>(u.data());
    if (u.empty()) return U'?';
    if (b[0] < 0x80) return b[0];
    if ((b[0] & 0xE0) == 0xC0 && u.size() >= 2) return ((b[0] & 0x1F) << 6) | (b[1] & 0x3F);
    if ((b[0] & 0xF0) == 0xE0 && u.size() >= 3) return ((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F);
    if ((b[0] & 0xF8) == 0xF0 && u.size() >= 4)
        return ((b[0] & 0x07) << 18) | ((b[1] & 0x3F) << 12) | ((b[2] & 0x3F) << 6) | (b[3] & 0x3F);
    return U'?';
}

// Mixes each channel by glyph coverage, rounded to nearest by the + 127: alpha 0 keeps dst and
// alpha 255 gives src exactly.
COLORREF Blend(COLORREF dst, COLORREF src, unsigned alpha) {
    auto mix = [&](unsigned d, unsigned s) { return static_cast<BYTE>((d * (255 - alpha) + s * alpha + 127) / 255); };
    return RGB(mix(GetRValue(dst), GetRValue(src)), mix(GetGValue(dst), GetGValue(src)),
               mix(GetBValue(dst), GetBValue(src)));
}

}  // namespace

std::string FontFileFor(const LOGFONT& f) {
    // strnlen keeps the read inside the array when the name fills all LF_FACESIZE bytes without a
    // terminator.
    const std::string_view face(f.lfFaceName, strnlen(f.lfFaceName, LF_FACESIZE));
    if (IsMinchoFace(face)) {
        std::string m = FirstExisting("KARVO_FONT_MINCHO", {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
                                                            "/usr/share/fonts/truetype/fonts-japanese-mincho.ttf"});
        if (!m.empty()) return m;
    }
    // Also the fallback for a Mincho face when no Mincho file exists; an empty result makes Face
    // return null, so only boxes are drawn.
    return FirstExisting("KARVO_FONT_GOTHIC", {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                               "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
                                               "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"});
}

void DrawTextRun(Painter& p, int x, int y, std::string_view s, const LOGFONT& f, COLORREF color) {
    const int h = CellHeight(f), cw = CellWidth(f), ascent = TextAscent(f);
    FontCache& cache = Cache();
    // Held for the whole run: the face's size and glyph slot are shared state that each character
    // overwrites.
    std::lock_guard<std::mutex> guard(cache.lock);
    FT_Face face = cache.Face(FontFileFor(f));
    if (face) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(h));
    // Only cells that meet the raster are drawn: a run placed far off, or a
    // long run of huge characters, costs nothing for its invisible part.
    const int64_t width = p.raster().width(), height = p.raster().height();
    // In 64 bits so y + h cannot overflow when y is near the int limit.
    const bool rows_visible = int64_t{y} + h > 0 && y < height;
    int64_t pen = x;
    // The loop stops once the pen reaches the right edge; cells left of the raster, or on rows it
    // lacks, only advance the pen.
    for (size_t i = 0; i < s.size() && pen < width;) {
        const size_t len = sjis::CharLen(s, i);
        const std::string_view ch = s.substr(i, len);
        i += len;
        const int cell = cw * (len == 2 ? 2 : 1);
        if (!rows_visible || pen + cell <= 0) {
            pen += cell;
            continue;
        }
        const int cx = static_cast<int>(pen);
        const char32_t cp = CodePoint(ch);
        bool drawn = false;
        // ASCII space and U+3000 draw nothing; glyph index 0 means the font lacks the character,
        // which falls through to the box below.
        if (face && cp != U' ' && cp != 0x3000 && FT_Load_Char(face, cp, FT_LOAD_DEFAULT) == 0 &&
            face->glyph->glyph_index != 0) {
            FT_GlyphSlot g = face->glyph;
            // Bold widens the outline; the strength grows with the cell height and is in
            // FreeType's 1/64-pixel units.
            if (f.lfWeight >= FW_SEMIBOLD && g->format == FT_GLYPH_FORMAT_OUTLINE)
                FT_Outline_Embolden(&g->outline, h * 3);
            if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bm = g->bitmap;
                const int advance = static_cast<int>(g->advance.x >> 6);
                // Centres the advance in the cell, so a 16-pixel cell and a 14-pixel advance shift
                // the glyph right by 1; bitmap_top is measured up from the baseline at y + ascent.
                const int ox = cx + (cell - advance) / 2 + g->bitmap_left;
                const int oy = y + ascent - g->bitmap_top;
                for (unsigned row = 0; row < bm.rows; ++row) {
                    for (unsigned col = 0; col < bm.width; ++col) {
                        const unsigned a = bm.buffer[row * bm.pitch + col];
                        if (a == 0) continue;
                        const int px = ox + static_cast<int>(col), py = oy + static_cast<int>(row);
                        const COLORREF under = p.raster().Get(px, py);
                        // Pixels off the raster come back as CLR_INVALID and are skipped; PlotCopy
                        // bypasses the raster op so the blend lands as computed.
                        if (under != CLR_INVALID) p.PlotCopy(px, py, Blend(under, color, a));
                    }
                }
                drawn = true;
            }
        }
        if (!drawn && cp != U' ' && cp != 0x3000) {
            // No glyph: a hollow box keeps the layout visible.
            for (int xx = cx + 1; xx < cx + cell - 1; ++xx) {
                p.PlotCopy(xx, y + 1, color);
                p.PlotCopy(xx, y + h - 2, color);
            }
            for (int yy = y + 1; yy < y + h - 1; ++yy) {
                p.PlotCopy(cx + 1, yy, color);
                p.PlotCopy(cx + cell - 2, yy, color);
            }
        }
        pen += cell;
    }
    // The lines run from the start clamped to 0 to where the pen stopped, clamped to the raster
    // width.
    const int from = static_cast<int>(std::max<int64_t>(x, 0)), to = static_cast<int>(std::min(pen, width));
    // Underline sits one row below the baseline, strike-out at half the cell height.
    if (f.lfUnderline && rows_visible)
        for (int xx = from; xx < to; ++xx) p.PlotCopy(xx, y + ascent + 1, color);
    if (f.lfStrikeOut && rows_visible)
        for (int xx = from; xx < to; ++xx) p.PlotCopy(xx, y + h / 2, color);
}

}  // namespace gdi
