// Enhanced metafiles: loading and checking the bytes, walking the records with
// a handle table, playing a record on a DC (world transforms included), and a
// byte-by-byte writer. Records whose counts or offsets do not fit their size are
// never handed out. A walk with a bounds rectangle places the picture frame
// there; without one the picture plays at its own size.
#include "win/emf.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

#include "gdi/dc.h"
#include "win/files.h"
#include "win/sjis.h"

// One loaded metafile, reached only through the pointer that Make hands out and registers in
// g_live; the bytes are not changed after Make.
struct HENHMETAFILE__ {
    std::string bytes;  // header first; 4-byte aligned storage
};

namespace {

// Guards g_live only, not the bytes of any metafile.
std::mutex g_lock;
// Every handle made by Make and not yet passed to DeleteEnhMetaFile; the public functions look a
// handle up here first, so a pointer they never issued gets 0, FALSE or null instead of being
// dereferenced.
std::set<HENHMETAFILE> g_live;

// Returns h when it is registered, null otherwise; the lock is held just for the lookup.
HENHMETAFILE Live(HENHMETAFILE h) {
    std::lock_guard<std::mutex> l(g_lock);
    return g_live.count(h) ? h : nullptr;
}

// The first record must be an EMR_HEADER with the signature, and an nSize that holds the whole
// struct, is a multiple of 4 and lies within the bytes. For example, a 100-byte buffer whose
// header claims nSize 108 is refused. memcpy is used because the string data need not be aligned
// for ENHMETAHEADER.
bool HeaderOk(const std::string& b) {
    if (b.size() < sizeof(ENHMETAHEADER)) return false;
    ENHMETAHEADER h;
    std::memcpy(&h, b.data(), sizeof h);
    return h.iType == EMR_HEADER && h.nSize >= sizeof h && h.nSize % 4 == 0 && h.nSize <= b.size() &&
           h.dSignature == ENHMETA_SIGNATURE;
}

// Takes the bytes by value so callers can move them in. Returns null for a bad header. Otherwise
// it may trim the bytes to nBytes and registers a new object. The object is freed only by
// DeleteEnhMetaFile.
HENHMETAFILE Make(std::string bytes) {
    if (!HeaderOk(bytes)) return nullptr;
    ENHMETAHEADER h;
    std::memcpy(&h, bytes.data(), sizeof h);
    // A header that claims less than the file holds ends the metafile there.
    if (h.nBytes >= h.nSize && h.nBytes < bytes.size()) bytes.resize(h.nBytes);
    auto* m = new HENHMETAFILE__{std::move(bytes)};
    std::lock_guard<std::mutex> l(g_lock);
    g_live.insert(m);
    return m;
}

// Objects whose DeleteObject failed because they were still selected; freed
// once the walk has restored the DC.
thread_local std::vector<HGDIOBJ> t_orphans;

}  // namespace

namespace gdi {

// Converts through UTF-8: sjis::ToUtf8 first, then each UTF-8 sequence is decoded by its lead byte
// and pushed as one char16_t. For "é" (C3 A9) the length is 2 and the mask is 0x3F >> 1 = 0x1F, so
// cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
std::u16string Utf16OfCp932(std::string_view cp932) {
    const std::string utf8 = sjis::ToUtf8(std::string(cp932));
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
        // The i + k bound stops a sequence cut short at the end of the string from reading past
        // it; its code point is built from the bytes present.
        for (int k = 1; k < len && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        out.push_back(static_cast<char16_t>(cp));
        i += len;
    }
    return out;
}

// True when the record's nSize is at least 8, a multiple of 4 and within available, and the counts
// and offsets its type carries stay inside nSize. Arithmetic is in uint64_t, so a 32-bit count
// times a point size cannot wrap. Types not listed pass on the size check alone.
bool EmfRecordFits(const ENHMETARECORD* r, size_t available) {
    // Fewer than 8 bytes leave no room for the type and nSize that are read next.
    if (available < 8) return false;
    const uint64_t n = r->nSize;
    if (n < 8 || n % 4 != 0 || n > available) return false;
    // Reads a DWORD at a byte offset from the record start with memcpy, so record alignment does
    // not matter.
    auto word = [&](size_t off) -> uint64_t {  // caller has checked off + 4 <= n
        DWORD v;
        std::memcpy(&v, reinterpret_cast<const char*>(r) + off, 4);
        return v;
    };
    switch (r->iType) {
    case EMR_HEADER: return n >= sizeof(ENHMETAHEADER);
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
        // The count sits at offset 24, after the 8-byte head and the 16-byte bounds rectangle, and
        // the points start at 28. With nSize 44, 28 + 2 * 8 = 44 fits, but a count of 3 does not.
        return n >= 28 && 28 + word(24) * 8 <= n;
    case EMR_POLYDRAW: return n >= 28 && 28 + word(24) * 9 <= n;
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
        return n >= 28 && 28 + word(24) * 4 <= n;
    case EMR_POLYDRAW16: return n >= 28 && 28 + word(24) * 5 <= n;
    // Layout: polygon count at 24, total point count at 28, one DWORD count per polygon from 32,
    // then the points. Example: 2 polygons of 2 and 3 POINTL points need 32 + 8 + 40 = 80 bytes,
    // and the counts sum to 5, which is not more than the total of 5.
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
        if (n < 32) return false;
        const uint64_t polys = word(24), pts = word(28);
        const uint64_t pt_size = (r->iType == EMR_POLYPOLYLINE || r->iType == EMR_POLYPOLYGON) ? 8 : 4;
        if (32 + polys * 4 + pts * pt_size > n) return false;
        uint64_t sum = 0;
        for (uint64_t i = 0; i < polys; ++i) sum += word(32 + i * 4);
        // Bounding the sum by pts keeps the player's PolyPoly walk inside the point array.
        return sum <= pts;
    }
    case EMR_SETWINDOWEXTEX: case EMR_SETWINDOWORGEX: case EMR_SETVIEWPORTEXTEX: case EMR_SETVIEWPORTORGEX:
    case EMR_MOVETOEX: case EMR_LINETO: case EMR_SETBRUSHORGEX:
        return n >= 16;
    case EMR_INTERSECTCLIPRECT: case EMR_EXCLUDECLIPRECT: return n >= sizeof(EMRINTERSECTCLIPRECT);
    case EMR_SETPIXELV: return n >= sizeof(EMRSETPIXELV);
    // word(8) is cbRgnData; the region bytes must fit after the fixed part.
    case EMR_EXTSELECTCLIPRGN: return n >= sizeof(EMREXTSELECTCLIPRGN) && sizeof(EMREXTSELECTCLIPRGN) + word(8) <= n;
    case EMR_SETMAPMODE: case EMR_SETBKMODE: case EMR_SETPOLYFILLMODE: case EMR_SETROP2:
    case EMR_SETSTRETCHBLTMODE: case EMR_SETTEXTALIGN: case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR:
    case EMR_SELECTOBJECT: case EMR_DELETEOBJECT: case EMR_SETARCDIRECTION: case EMR_RESTOREDC:
    case EMR_SETMAPPERFLAGS:
        return n >= 12;
    case EMR_EOF: return n >= 20;
    case EMR_SETWORLDTRANSFORM: return n >= sizeof(EMRSETWORLDTRANSFORM);
    case EMR_MODIFYWORLDTRANSFORM: return n >= sizeof(EMRMODIFYWORLDTRANSFORM);
    case EMR_CREATEPEN: return n >= sizeof(EMRCREATEPEN);
    case EMR_CREATEBRUSHINDIRECT: return n >= sizeof(EMRCREATEBRUSHINDIRECT);
    case EMR_EXTCREATEFONTINDIRECTW: return n >= sizeof(EMREXTCREATEFONTINDIRECTW);
    case EMR_EXTCREATEPEN: return n >= sizeof(EMREXTCREATEPEN);
    case EMR_ANGLEARC: return n >= sizeof(EMRANGLEARC);
    case EMR_ELLIPSE: case EMR_RECTANGLE: return n >= sizeof(EMRELLIPSE);
    case EMR_ROUNDRECT: return n >= sizeof(EMRROUNDRECT);
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_ARCTO: return n >= sizeof(EMRARC);
    case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: {
        if (n < sizeof(EMREXTTEXTOUTA)) return false;
        // nChars at 44, offString at 48 and offDx at 72 are offsets from the record start. An
        // offset below 8 would point into the record head.
        const uint64_t chars = word(44), off = word(48), dx = word(72);
        const uint64_t bytes = chars * (r->iType == EMR_EXTTEXTOUTW ? 2 : 1);
        // Example: a W record with nChars 3, offString 76 and nSize 84 passes, since 76 + 6 = 82
        // <= 84. With no characters the offsets are not looked at.
        if (chars > 0 && (off < 8 || off + bytes > n)) return false;
        // offDx 0 means the record has no spacing array; otherwise the array holds one 4-byte
        // value per character.
        if (chars > 0 && dx != 0 && (dx < 8 || dx + chars * 4 > n)) return false;
        return true;
    }
    default: return true;
    }
}

// Starts the bytes with just the header; nSize is the struct alone. nBytes, nRecords and nHandles
// are filled in only by Finish, and no EOF record is kept in bytes_.
EmfWriter::EmfWriter(RECTL bounds, RECTL frame, SIZEL device, SIZEL millimeters) {
    ENHMETAHEADER h{};
    h.iType = EMR_HEADER;
    h.nSize = sizeof h;
    h.rclBounds = bounds;
    h.rclFrame = frame;
    h.dSignature = ENHMETA_SIGNATURE;
    h.nVersion = 0x10000;
    h.szlDevice = device;
    h.szlMillimeters = millimeters;
    bytes_.assign(reinterpret_cast<const char*>(&h), sizeof h);
}

// Writes the 8-byte head, then the payload padded with zeros to a multiple of 4, and counts the
// record. For example, a 5-byte payload becomes 8 bytes, the record's nSize is 16 and 3 zero bytes
// are added. payload may be null only when size is 0.
EmfWriter& EmfWriter::Record(DWORD type, const void* payload, size_t size) {
    const size_t padded = (size + 3) / 4 * 4;
    const DWORD head[2] = {type, static_cast<DWORD>(8 + padded)};
    bytes_.append(reinterpret_cast<const char*>(head), 8);
    if (size) bytes_.append(static_cast<const char*>(payload), size);
    bytes_.append(padded - size, '\0');
    ++records_;
    return *this;
}

// Each int becomes one 4-byte word of the payload, in the order given.
EmfWriter& EmfWriter::Record(DWORD type, std::initializer_list<int32_t> words) {
    std::vector<int32_t> w(words);
    return Record(type, w.data(), w.size() * 4);
}

// Payload: four zero words for the bounds rectangle, the point count, then 8 bytes per point. The
// count thus lands at offset 24, where EmfRecordFits and the player look for it. Example: 3 points
// make a 44-byte payload and a 52-byte record.
EmfWriter& EmfWriter::Poly(DWORD type, std::initializer_list<POINTL> points) {
    std::vector<int32_t> w = {0, 0, 0, 0, static_cast<int32_t>(points.size())};
    for (const POINTL& p : points) w.insert(w.end(), {p.x, p.y});
    return Record(type, w.data(), w.size() * 4);
}

// Same layout as Poly, but each coordinate is cast to int16_t, so values outside the 16-bit range
// do not keep their value. The type passed should be one of the 16-bit record types.
EmfWriter& EmfWriter::Poly16(DWORD type, std::initializer_list<POINTL> points) {
    std::string b(16, '\0');
    const DWORD n = static_cast<DWORD>(points.size());
    b.append(reinterpret_cast<const char*>(&n), 4);
    for (const POINTL& p : points) {
        const POINTS s{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
        b.append(reinterpret_cast<const char*>(&s), 4);
    }
    return Record(type, b.data(), b.size());
}

// Payload: zero bounds, polygon count, total points, one count per list, then every point in list
// order. Example: lists of 2 and 3 points write 2, 5, 2, 3. small writes 4-byte POINTS and must be
// paired with a 16-bit record type.
EmfWriter& EmfWriter::PolyPoly(DWORD type, std::initializer_list<std::initializer_list<POINTL>> lists,
                               bool small) {
    std::string b(16, '\0');
    DWORD polys = static_cast<DWORD>(lists.size()), total = 0;
    for (const auto& l : lists) total += static_cast<DWORD>(l.size());
    b.append(reinterpret_cast<const char*>(&polys), 4);
    b.append(reinterpret_cast<const char*>(&total), 4);
    for (const auto& l : lists) {
        const DWORD c = static_cast<DWORD>(l.size());
        b.append(reinterpret_cast<const char*>(&c), 4);
    }
    for (const auto& l : lists)
        for (const POINTL& p : l) {
            if (small) {
                const POINTS s{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
                b.append(reinterpret_cast<const char*>(&s), 4);
            } else {
                b.append(reinterpret_cast<const char*>(&p), 8);
            }
        }
    return Record(type, b.data(), b.size());
}

// Copies the LOGFONT fields into the wide form. The face name is converted from CP932 to UTF-16
// and capped at LF_FACESIZE - 1 units, so the zero from r{} still ends it. The player reads back
// neither the precision fields nor the quality.
EmfWriter& EmfWriter::Font(DWORD index, const LOGFONT& f) {
    EMREXTCREATEFONTINDIRECTW r{};
    r.ihFont = index;
    auto& w = r.elfw;
    w.lfHeight = f.lfHeight;
    w.lfWidth = f.lfWidth;
    w.lfEscapement = f.lfEscapement;
    w.lfOrientation = f.lfOrientation;
    w.lfWeight = f.lfWeight;
    w.lfItalic = f.lfItalic;
    w.lfUnderline = f.lfUnderline;
    w.lfStrikeOut = f.lfStrikeOut;
    w.lfCharSet = f.lfCharSet;
    w.lfOutPrecision = f.lfOutPrecision;
    w.lfClipPrecision = f.lfClipPrecision;
    w.lfQuality = f.lfQuality;
    w.lfPitchAndFamily = f.lfPitchAndFamily;
    const std::u16string face = Utf16OfCp932(std::string_view(f.lfFaceName, strnlen(f.lfFaceName, LF_FACESIZE)));
    std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), w.lfFaceName);
    // The font goes out with the zeroed full-name, style and panose fields after
    // it (320 bytes in all), the size readers of the format expect.
    std::string b(reinterpret_cast<const char*>(&r) + 8, sizeof r - 8);
    b.append(320 - sizeof(LOGFONTW32), '\0');
    // The payload starts 8 bytes into r because Record writes the type and size itself.
    return Record(EMR_EXTCREATEFONTINDIRECTW, b.data(), b.size());
}

// Builds an EXTTEXTOUT record with the text straight after the fixed struct. offString is
// therefore sizeof r, counted from the record start, as the player reads it. nChars counts UTF-16
// units when wide is set and bytes otherwise. offDx stays 0, so no spacing array is written. cp932
// must be a non-null, NUL-terminated string.
EmfWriter& EmfWriter::Text(POINTL ref, const char* cp932, bool wide) {
    EMREXTTEXTOUTA r{};
    r.iGraphicsMode = 1;
    r.emrtext.ptlReference = ref;
    std::string payload;
    if (wide) {
        for (char16_t u : Utf16OfCp932(cp932)) payload.append(reinterpret_cast<const char*>(&u), 2);
        r.emrtext.nChars = static_cast<DWORD>(payload.size() / 2);
    } else {
        payload = cp932;
        r.emrtext.nChars = static_cast<DWORD>(payload.size());
    }
    r.emrtext.offString = sizeof r;
    std::string b(reinterpret_cast<const char*>(&r) + 8, sizeof r - 8);
    b += payload;
    return Record(wide ? EMR_EXTTEXTOUTW : EMR_EXTTEXTOUTA, b.data(), b.size());
}

// Only ever raises the count. Slot 0 of a walk's table holds the metafile itself and Store refuses
// index 0, so pass the highest object index plus one: objects at 1 and 2 need Handles(3).
EmfWriter& EmfWriter::Handles(WORD n) {
    handles_ = std::max(handles_, n);
    return *this;
}

// Acts only while records_ is 1, no description is set yet and the text is not empty; otherwise it
// does nothing. The text goes straight after the header and nSize grows to cover it. Example: 5
// characters take 10 bytes, padded to 12; nDescription becomes 5 (characters, not bytes),
// offDescription the old nSize, and nSize grows by 12.
EmfWriter& EmfWriter::Description(std::u16string text) {
    ENHMETAHEADER h;
    std::memcpy(&h, bytes_.data(), sizeof h);
    if (records_ != 1 || h.nDescription != 0 || text.empty()) return *this;
    std::string b(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    b.append((4 - b.size() % 4) % 4, '\0');
    h.nDescription = static_cast<DWORD>(text.size());
    h.offDescription = h.nSize;
    h.nSize += static_cast<DWORD>(b.size());
    std::memcpy(bytes_.data(), &h, sizeof h);
    bytes_ += b;
    return *this;
}

// Overwrites both rectangles in the stored header; it can be called at any point before Finish.
EmfWriter& EmfWriter::Bounds(RECTL bounds, RECTL frame) {
    ENHMETAHEADER h;
    std::memcpy(&h, bytes_.data(), sizeof h);
    h.rclBounds = bounds;
    h.rclFrame = frame;
    std::memcpy(bytes_.data(), &h, sizeof h);
    return *this;
}

// Works on a copy, so the writer can go on and Finish can be called again. A 20-byte EOF record is
// appended: type, size 20, no palette entries, palette offset 0, and a trailing size of 20. The
// header then gets the final byte count, records_ + 1 records and the handle count.
std::string EmfWriter::Finish() const {
    std::string out = bytes_;
    const DWORD eof[5] = {EMR_EOF, 20, 0, 0, 20};
    out.append(reinterpret_cast<const char*>(eof), sizeof eof);
    ENHMETAHEADER h;
    std::memcpy(&h, out.data(), sizeof h);
    h.nBytes = static_cast<DWORD>(out.size());
    h.nRecords = records_ + 1;
    h.nHandles = handles_;
    std::memcpy(out.data(), &h, sizeof h);
    return out;
}

}  // namespace gdi

// The code page and flags are ignored. UTF-16 is encoded as UTF-8, then converted by
// sjis::FromUtf8. A high surrogate followed by a low one makes one code point: D83D DE00 gives
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner is encoded as a 3-byte
// sequence. count must be given; a negative count returns 0.
int WideCharToMultiByte(UINT, DWORD, const uint16_t* wide, int count, LPSTR out, int size, LPCSTR, BOOL* used) {
    if (!wide || count < 0) return 0;
    std::string utf8;
    for (int i = 0; i < count; ++i) {
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < count && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            utf8 += static_cast<char>(cp);
        } else if (cp < 0x800) {
            utf8 += static_cast<char>(0xC0 | (cp >> 6));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (cp >> 12));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (cp >> 18));
            utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    const std::string a = sjis::FromUtf8(utf8);
    if (used) *used = FALSE;
    // A null buffer or a size of 0 asks for the length. A buffer that is too small gets nothing
    // and 0. No terminator is written, and *used is always set to FALSE.
    if (!out || size == 0) return static_cast<int>(a.size());
    if (size < static_cast<int>(a.size())) return 0;
    std::memcpy(out, a.data(), a.size());
    return static_cast<int>(a.size());
}

// Reads the whole file at the mapped path. Returns null for a null path, a file that cannot be
// opened, or bytes whose header fails HeaderOk.
HENHMETAFILE GetEnhMetaFile(LPCSTR path) {
    if (!path) return nullptr;
    std::ifstream in(win::MapPath(path), std::ios::binary);
    if (!in) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Make(std::move(bytes));
}

// Copies the caller's bytes, so the buffer can be freed after the call.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
    if (!data) return nullptr;
    return Make(std::string(reinterpret_cast<const char*>(data), size));
}

// With null data this returns the stored size (after any trim in Make). Otherwise it copies at
// most size bytes and returns how many it copied.
UINT GetEnhMetaFileBits(HENHMETAFILE emf, UINT size, BYTE* data) {
    if (!Live(emf)) return 0;
    const UINT total = static_cast<UINT>(emf->bytes.size());
    if (!data) return total;
    const UINT n = std::min(size, total);
    std::memcpy(data, emf->bytes.data(), n);
    return n;
}

UINT GetEnhMetaFileHeader(HENHMETAFILE emf, UINT size, ENHMETAHEADER* header) {
    if (!Live(emf)) return 0;
    // At most the fixed header is copied, never the description after it, and the return value is
    // sizeof(ENHMETAHEADER) whatever size is. Make guarantees that many bytes exist.
    if (header) std::memcpy(header, emf->bytes.data(), std::min<size_t>(size, sizeof(ENHMETAHEADER)));
    return sizeof(ENHMETAHEADER);
}

// A null path copies in memory only. The new handle has its own bytes and must be deleted on its
// own.
HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE emf, LPCSTR path) {
    if (!Live(emf)) return nullptr;
    // Through a temporary file and a rename, so a failed write leaves the old file whole.
    if (path && !win::WriteFileAtomic(path, emf->bytes)) return nullptr;
    return Make(emf->bytes);
}

BOOL DeleteEnhMetaFile(HENHMETAFILE emf) {
    {
        std::lock_guard<std::mutex> l(g_lock);
        // The erase is done under the lock, so when two callers delete the same handle only one
        // gets TRUE and frees it.
        if (!g_live.erase(emf)) return FALSE;
    }
    delete emf;
    return TRUE;
}

namespace {

// The transform that takes the picture frame (0.01 mm, turned into the
// reference device's pixels by its size in pixels and millimetres) onto the
// bounds rectangle; false when the header gives no frame or no device size
// to go by, and the picture then plays at its own size.
bool FrameOntoBounds(const ENHMETAHEADER& h, const RECT& bounds, XFORM& out) {
    const double fw = static_cast<double>(h.rclFrame.right) - h.rclFrame.left;
    const double fh = static_cast<double>(h.rclFrame.bottom) - h.rclFrame.top;
    // A zero-width or zero-height frame, or a missing device size, would divide by zero below.
    if (fw == 0 || fh == 0 || h.szlDevice.cx <= 0 || h.szlDevice.cy <= 0 || h.szlMillimeters.cx <= 0 ||
        h.szlMillimeters.cy <= 0)
        return false;
    const double bw = static_cast<double>(bounds.right) - bounds.left;
    const double bh = static_cast<double>(bounds.bottom) - bounds.top;
    // 0.01 mm per device pixel
    const double ux = h.szlMillimeters.cx * 100.0 / h.szlDevice.cx, uy = h.szlMillimeters.cy * 100.0 / h.szlDevice.cy;
    // Example: device 1000 x 1414 px on 210 x 297 mm gives ux = 21. With a frame 21000 wide and
    // bounds 500 wide, sx = 21 * 500 / 21000 = 0.5, so a record point at x = 1000 px lands at 500.
    const double sx = ux * bw / fw, sy = uy * bh / fh;
    // The offsets move the frame's top-left, first converted into bounds units by bw / fw, onto
    // the bounds' top-left.
    out = XFORM{static_cast<float>(sx), 0, 0, static_cast<float>(sy),
                static_cast<float>(bounds.left - h.rclFrame.left * bw / fw),
                static_cast<float>(bounds.top - h.rclFrame.top * bh / fh)};
    return true;
}

}  // namespace

// Calls proc for each record that passes EmfRecordFits. Records that fail are skipped but still
// stepped over. The walk ends after EOF, at a record whose size cannot be stepped over, or when
// proc returns 0, which makes the result FALSE. Objects the records create live in the shared
// table for the whole walk.
BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE emf, ENHMFENUMPROC proc, LPVOID data, const RECT* bounds) {
    if (!Live(emf) || !proc) return FALSE;
    ENHMETAHEADER h;
    std::memcpy(&h, emf->bytes.data(), sizeof h);
    // Even an nHandles of 0 gets slot 0, which holds the metafile handle; record objects go in
    // slots 1 and up.
    const int handles = std::max<int>(1, h.nHandles);
    std::vector<HGDIOBJ> table(static_cast<size_t>(handles), nullptr);
    table[0] = emf;
    // The DC is saved before placement, so the RestoreDC at the end undoes the placement and every
    // state change the records made. A saved level of 0 (no DC, or SaveDC failed) means nothing is
    // restored.
    const int saved = dc ? SaveDC(dc) : 0;
    XFORM place;
    if (dc && bounds && FrameOntoBounds(h, *bounds, place)) gdi::BeginPicturePlacement(dc, place);
    t_orphans.clear();
    BOOL result = TRUE;
    const std::string& b = emf->bytes;
    size_t off = 0;
    while (off + 8 <= b.size()) {
        const auto* rec = reinterpret_cast<const ENHMETARECORD*>(b.data() + off);
        const size_t n = rec->nSize;
        // The subtraction cannot wrap because the loop condition keeps at least 8 bytes after off.
        if (n < 8 || n % 4 != 0 || n > b.size() - off) break;  // the walk cannot go on safely
        if (gdi::EmfRecordFits(rec, b.size() - off)) {
            if (!proc(dc, reinterpret_cast<HANDLETABLE*>(table.data()), rec, handles,
                      reinterpret_cast<LPARAM>(data))) {
                result = FALSE;
                break;
            }
        }
        off += n;
        if (rec->iType == EMR_EOF) break;
    }
    // The DC is restored first so that objects selected by the records are deselected; only then
    // can the table entries and orphans be deleted.
    if (dc && saved) RestoreDC(dc, saved);
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i]) DeleteObject(table[i]);
    for (HGDIOBJ o : t_orphans) DeleteObject(o);
    t_orphans.clear();
    return result;
}

namespace {

template <class P>
std::vector<POINT> Points(const P* pts, DWORD n) {
    std::vector<POINT> out(n);
    for (DWORD i = 0; i < n; ++i) out[i] = POINT{pts[i].x, pts[i].y};
    return out;
}

// An index of 0 or one at or past handles cannot be stored, so the new object is deleted at once.
// Example: with handles 3, index 3 is refused. An old object in the slot is deleted. If that
// fails, it waits in t_orphans until the walk ends.
void Store(HGDIOBJ* table, DWORD index, UINT handles, HGDIOBJ obj) {
    if (index == 0 || index >= handles) {
        DeleteObject(obj);
        return;
    }
    if (table[index] && !DeleteObject(table[index])) t_orphans.push_back(table[index]);
    table[index] = obj;
}

template <class R, class P>
void PolyPoly(HDC dc, const R* r, const P* pts, bool closed) {
    const DWORD* counts = r->aPolyCounts;
    size_t at = 0;
    for (DWORD i = 0; i < r->nPolys; ++i) {
        std::vector<POINT> p = Points(pts + at, counts[i]);
        at += counts[i];
        if (closed) Polygon(dc, p.data(), static_cast<int>(p.size()));
        else Polyline(dc, p.data(), static_cast<int>(p.size()));
    }
}

}  // namespace

BOOL PlayEnhMetaFileRecord(HDC dc, HANDLETABLE* ht, const ENHMETARECORD* r, UINT handles) {
    // The record is checked against its own nSize, so the caller must supply at least that many
    // bytes. Records that do not fit return FALSE. Types with no case return TRUE and draw
    // nothing, including the bezier and polydraw records.
    if (!r || !gdi::EmfRecordFits(r, r->nSize)) return FALSE;
    HGDIOBJ* table = ht ? ht->objectHandle : nullptr;
    // Reinterprets r as the pointer type of the argument; the null pointer passed in only carries
    // the type.
    auto as = [&](auto* type) { return reinterpret_cast<decltype(type)>(r); };
    switch (r->iType) {
    case EMR_CREATEPEN: {
        const auto* p = as((const EMRCREATEPEN*)nullptr);
        // CreatePen is evaluated only when there is a table, so with no table nothing is created.
        if (table) Store(table, p->ihPen, handles, CreatePen(static_cast<int>(p->lopn.lopnStyle), p->lopn.lopnWidth.x, p->lopn.lopnColor));
        return TRUE;
    }
    case EMR_EXTCREATEPEN: {
        const auto* p = as((const EMREXTCREATEPEN*)nullptr);
        if (table)
            Store(table, p->ihPen, handles,
                  CreatePen(static_cast<int>(p->elp.elpPenStyle & 0xF), static_cast<int>(p->elp.elpWidth), p->elp.elpColor));
        return TRUE;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        const auto* p = as((const EMRCREATEBRUSHINDIRECT*)nullptr);
        const LOGBRUSH lb{p->lb.lbStyle, p->lb.lbColor, p->lb.lbHatch};
        if (table) Store(table, p->ihBrush, handles, CreateBrushIndirect(&lb));
        return TRUE;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        const auto* p = as((const EMREXTCREATEFONTINDIRECTW*)nullptr);
        const LOGFONTW32& w = p->elfw;
        LOGFONT f{};
        f.lfHeight = w.lfHeight;
        f.lfWidth = w.lfWidth;
        f.lfEscapement = w.lfEscapement;
        f.lfOrientation = w.lfOrientation;
        f.lfWeight = w.lfWeight;
        f.lfItalic = w.lfItalic;
        f.lfUnderline = w.lfUnderline;
        f.lfStrikeOut = w.lfStrikeOut;
        f.lfCharSet = w.lfCharSet;
        f.lfPitchAndFamily = w.lfPitchAndFamily;
        int len = 0;
        while (len < LF_FACESIZE && w.lfFaceName[len]) ++len;
        const int n = WideCharToMultiByte(CP_ACP, 0, w.lfFaceName, len, nullptr, 0, nullptr, nullptr);
        std::string face(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, 0, w.lfFaceName, len, face.data(), n, nullptr, nullptr);
        // f{} zeroed the face field, and the name is cut to LF_FACESIZE - 1 bytes, so it stays
        // terminated after the copy.
        face = sjis::Cut(face, LF_FACESIZE - 1);
        std::memcpy(f.lfFaceName, face.data(), face.size());
        if (table) Store(table, p->ihFont, handles, CreateFontIndirect(&f));
        return TRUE;
    }
    case EMR_SELECTOBJECT: {
        const DWORD i = as((const EMRSELECTOBJECT*)nullptr)->ihObject;
        HGDIOBJ o = nullptr;
        // The high bit marks a stock object, and the low 31 bits are its stock index. FALSE is
        // returned when no object is found or selecting it fails.
        if (i & ENHMETA_STOCK_OBJECT) o = GetStockObject(static_cast<int>(i & 0x7FFFFFFF));
        else if (table && i > 0 && i < handles) o = table[i];
        return o && SelectObject(dc, o) ? TRUE : FALSE;
    }
    case EMR_DELETEOBJECT: {
        // Read through EMRSELECTOBJECT because both records hold just one index after the head. An
        // empty or out-of-range slot returns FALSE.
        const DWORD i = as((const EMRSELECTOBJECT*)nullptr)->ihObject;
        if (!table || i == 0 || i >= handles || !table[i]) return FALSE;
        if (!DeleteObject(table[i])) t_orphans.push_back(table[i]);
        table[i] = nullptr;
        return TRUE;
    }
    // Each record here carries one DWORD after the head, which EMRSETMAPMODE's iMode reads.
    // EmfRecordFits checked the 12 bytes this needs. These setters return TRUE whether or not the
    // DC call succeeds.
    case EMR_SETMAPMODE: SetMapMode(dc, static_cast<int>(as((const EMRSETMAPMODE*)nullptr)->iMode)); return TRUE;
    case EMR_SETTEXTALIGN: SetTextAlign(dc, as((const EMRSETMAPMODE*)nullptr)->iMode); return TRUE;
    case EMR_SETBKMODE: SetBkMode(dc, static_cast<int>(as((const EMRSETMAPMODE*)nullptr)->iMode)); return TRUE;
    case EMR_SETROP2: SetROP2(dc, static_cast<int>(as((const EMRSETMAPMODE*)nullptr)->iMode)); return TRUE;
    case EMR_SETTEXTCOLOR: SetTextColor(dc, as((const EMRSETMAPMODE*)nullptr)->iMode); return TRUE;
    case EMR_SETBKCOLOR: SetBkColor(dc, as((const EMRSETMAPMODE*)nullptr)->iMode); return TRUE;
    // EMR_SAVEDC has no case in EmfRecordFits, so the 8-byte head alone is enough.
    case EMR_SAVEDC: SaveDC(dc); return TRUE;
    case EMR_RESTOREDC: RestoreDC(dc, static_cast<int>(as((const EMRSETMAPMODE*)nullptr)->iMode)); return TRUE;
    case EMR_SETWINDOWORGEX: {
        const POINTL& p = as((const EMRSETVIEWPORTORGEX*)nullptr)->ptlOrigin;
        return SetWindowOrgEx(dc, p.x, p.y, nullptr);
    }
    case EMR_SETVIEWPORTORGEX: {
        const POINTL& p = as((const EMRSETVIEWPORTORGEX*)nullptr)->ptlOrigin;
        return SetViewportOrgEx(dc, p.x, p.y, nullptr);
    }
    case EMR_SETWINDOWEXTEX: {
        const SIZEL& s = as((const EMRSETVIEWPORTEXTEX*)nullptr)->szlExtent;
        return SetWindowExtEx(dc, s.cx, s.cy, nullptr);
    }
    case EMR_SETVIEWPORTEXTEX: {
        const SIZEL& s = as((const EMRSETVIEWPORTEXTEX*)nullptr)->szlExtent;
        return SetViewportExtEx(dc, s.cx, s.cy, nullptr);
    }
    case EMR_MOVETOEX: {
        const POINTL& p = as((const EMRMOVETOEX*)nullptr)->ptl;
        return MoveToEx(dc, p.x, p.y, nullptr);
    }
    // A metafile's world transform needs the advanced mode on the DC it plays
    // on; the walk's SaveDC/RestoreDC puts the caller's mode back afterwards.
    case EMR_SETWORLDTRANSFORM:
        SetGraphicsMode(dc, GM_ADVANCED);
        return SetWorldTransform(dc, &as((const EMRSETWORLDTRANSFORM*)nullptr)->xform);
    case EMR_MODIFYWORLDTRANSFORM: {
        const auto* p = as((const EMRMODIFYWORLDTRANSFORM*)nullptr);
        SetGraphicsMode(dc, GM_ADVANCED);
        return ModifyWorldTransform(dc, &p->xform, p->iMode);
    }
    case EMR_INTERSECTCLIPRECT: case EMR_EXCLUDECLIPRECT: {
        const RECTL& c = as((const EMRINTERSECTCLIPRECT*)nullptr)->rclClip;
        const int result = r->iType == EMR_INTERSECTCLIPRECT ? IntersectClipRect(dc, c.left, c.top, c.right, c.bottom)
                                                             : ExcludeClipRect(dc, c.left, c.top, c.right, c.bottom);
        // ERROR from either call becomes FALSE.
        return result != ERROR;
    }
    case EMR_EXTSELECTCLIPRGN: {
        // Only the removal of the clip (no region, copy) is played: regions are not kept.
        const auto* p = as((const EMREXTSELECTCLIPRGN*)nullptr);
        if (p->cbRgnData != 0 || p->iMode != RGN_COPY) return FALSE;
        return SelectClipRgn(dc, nullptr) != ERROR;
    }
    case EMR_SETPIXELV: {
        const auto* p = as((const EMRSETPIXELV*)nullptr);
        SetPixel(dc, p->ptlPixel.x, p->ptlPixel.y, p->crColor);
        return TRUE;
    }
    case EMR_LINETO: {
        // EMR_LINETO shares EMRMOVETOEX's layout: one point after the head.
        const POINTL& p = as((const EMRMOVETOEX*)nullptr)->ptl;
        return LineTo(dc, p.x, p.y);
    }
    case EMR_POLYLINE: case EMR_POLYGON: case EMR_POLYLINETO: {
        const auto* p = as((const EMRPOLYLINE*)nullptr);
        std::vector<POINT> pts = Points(p->aptl, p->cptl);
        if (r->iType == EMR_POLYLINETO) {
            // POLYLINETO draws from the current position and moves it with each point, which
            // Polyline does not do.
            for (const POINT& q : pts) LineTo(dc, q.x, q.y);
            return TRUE;
        }
        return r->iType == EMR_POLYGON ? Polygon(dc, pts.data(), static_cast<int>(pts.size()))
                                       : Polyline(dc, pts.data(), static_cast<int>(pts.size()));
    }
    case EMR_POLYLINE16: case EMR_POLYGON16: case EMR_POLYLINETO16: {
        const auto* p = as((const EMRPOLYLINE16*)nullptr);
        std::vector<POINT> pts = Points(p->apts, p->cpts);
        if (r->iType == EMR_POLYLINETO16) {
            for (const POINT& q : pts) LineTo(dc, q.x, q.y);
            return TRUE;
        }
        return r->iType == EMR_POLYGON16 ? Polygon(dc, pts.data(), static_cast<int>(pts.size()))
                                         : Polyline(dc, pts.data(), static_cast<int>(pts.size()));
    }
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: {
        const auto* p = as((const EMRPOLYPOLYLINE*)nullptr);
        // The points start right after the nPolys counts.
        PolyPoly(dc, p, reinterpret_cast<const POINTL*>(p->aPolyCounts + p->nPolys), r->iType == EMR_POLYPOLYGON);
        return TRUE;
    }
    case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
        const auto* p = as((const EMRPOLYPOLYLINE16*)nullptr);
        PolyPoly(dc, p, reinterpret_cast<const POINTS*>(p->aPolyCounts + p->nPolys), r->iType == EMR_POLYPOLYGON16);
        return TRUE;
    }
    case EMR_RECTANGLE: {
        const RECTL& b = as((const EMRELLIPSE*)nullptr)->rclBox;
        return Rectangle(dc, b.left, b.top, b.right, b.bottom);
    }
    case EMR_ELLIPSE: {
        const RECTL& b = as((const EMRELLIPSE*)nullptr)->rclBox;
        return Ellipse(dc, b.left, b.top, b.right, b.bottom);
    }
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_ARCTO: {
        const auto* p = as((const EMRARC*)nullptr);
        const RECTL& b = p->rclBox;
        if (r->iType == EMR_CHORD)
            return Chord(dc, b.left, b.top, b.right, b.bottom, p->ptlStart.x, p->ptlStart.y, p->ptlEnd.x, p->ptlEnd.y);
        if (r->iType == EMR_PIE)
            return Pie(dc, b.left, b.top, b.right, b.bottom, p->ptlStart.x, p->ptlStart.y, p->ptlEnd.x, p->ptlEnd.y);
        return Arc(dc, b.left, b.top, b.right, b.bottom, p->ptlStart.x, p->ptlStart.y, p->ptlEnd.x, p->ptlEnd.y);
    }
    case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: {
        const auto* p = as((const EMREXTTEXTOUTA*)nullptr);
        const EMRTEXT& t = p->emrtext;
        // offString was checked by EmfRecordFits to lie within the record together with its
        // characters.
        const char* s = reinterpret_cast<const char*>(r) + t.offString;
        std::string text;
        if (r->iType == EMR_EXTTEXTOUTA) {
            // ANSI text is taken as CP932 bytes, exactly nChars of them.
            text.assign(s, t.nChars);
        } else {
            // An empty text leaves the vector without storage: nothing to copy.
            std::vector<uint16_t> w(t.nChars);
            // Copied into a vector of uint16_t because offString need not be 2-byte aligned.
            if (!w.empty()) std::memcpy(w.data(), s, w.size() * 2);
            const int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
            text.resize(static_cast<size_t>(n));
            WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), text.data(), n, nullptr, nullptr);
        }
        // The options, clip rectangle and any spacing array in the record are not used.
        return ExtTextOut(dc, t.ptlReference.x, t.ptlReference.y, 0, nullptr, text.data(),
                          static_cast<UINT>(text.size()), nullptr);
    }
    // Unknown records count as played, so a walk that passes every record on does not stop at
    // them.
    default: return TRUE;
    }
}
