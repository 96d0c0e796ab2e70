// Old-style metafiles: a handle owns a copy of the bytes; the walk checks each
// record's size against what is left of the file, and playing checks each
// count against the record's own size before reading parameters.
#include "win/wmf.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Handle body holding its own copy of the metafile bytes, so the caller's buffer is not needed
// after SetMetaFileBitsEx.
struct HMETAFILE__ {
    std::string bytes;
};

namespace {

std::mutex g_lock;
// Handles created and not yet deleted; EnumMetaFile and DeleteMetaFile refuse any pointer not
// found here.
std::set<HMETAFILE> g_live;

bool Live(HMETAFILE h) {
    std::lock_guard<std::mutex> l(g_lock);
    return g_live.count(h) != 0;
}

// Little-endian 16-bit word at byte at; the caller keeps at + 1 inside b.
WORD W(const std::string& b, size_t at) {
    return static_cast<WORD>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Parameter i of a record as a signed 16-bit value; the caller has checked
// that it lies inside the record.
int P(const METARECORD* r, size_t i) { return static_cast<int16_t>(r->rdParm[i]); }
// rdSize counts words including the 3-word size and function header, so rdSize 5 leaves 2
// parameters; smaller sizes leave none.
size_t Params(const METARECORD* r) { return r->rdSize >= 3 ? r->rdSize - 3 : 0; }

}  // namespace

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
    // 18 bytes is the 9-word header, whose first words must give type 1 or 2 and a header size of
    // 9.
    if (!data || size < 18) return nullptr;
    std::string b(reinterpret_cast<const char*>(data), size);
    const WORD type = W(b, 0), header_words = W(b, 2);
    if ((type != 1 && type != 2) || header_words != 9) return nullptr;
    auto* h = new HMETAFILE__{std::move(b)};
    std::lock_guard<std::mutex> l(g_lock);
    g_live.insert(h);
    return h;
}

BOOL DeleteMetaFile(HMETAFILE mf) {
    {
        std::lock_guard<std::mutex> l(g_lock);
        // An unknown or already deleted handle is refused, so a second delete frees nothing.
        if (!g_live.erase(mf)) return FALSE;
    }
    delete mf;
    return TRUE;
}

BOOL EnumMetaFile(HDC dc, HMETAFILE mf, MFENUMPROC proc, LPARAM data) {
    if (!Live(mf) || !proc) return FALSE;
    const std::string& b = mf->bytes;
    // Object count from the header; the handle table gets at least one slot.
    const WORD objects = W(b, 10);
    std::vector<HGDIOBJ> table(objects ? objects : 1, nullptr);
    std::vector<uint16_t> words;  // an aligned copy of each record
    size_t off = 18;
    BOOL result = TRUE;
    // A record needs 6 bytes for size and function; a size under 3 words or past what is left ends
    // the walk, e.g. 100 bytes at offset 18 allow at most 41 words.
    while (off + 6 <= b.size()) {
        DWORD size_words = 0;
        std::memcpy(&size_words, b.data() + off, 4);
        if (size_words < 3 || size_words > (b.size() - off) / 2) break;
        const size_t bytes = size_words * 2;
        // Two spare zeroed words keep the whole METARECORD struct inside the buffer even for a
        // 3-word record.
        words.assign((bytes + 1) / 2 + 2, 0);
        std::memcpy(words.data(), b.data() + off, bytes);
        const auto* rec = reinterpret_cast<const METARECORD*>(words.data());
        // META_EOF ends the walk without reaching proc; proc returning false makes the result
        // FALSE.
        if (rec->rdFunction == META_EOF) break;
        if (!proc(dc, reinterpret_cast<HANDLETABLE*>(table.data()), rec, static_cast<int>(table.size()),
                  data)) {
            result = FALSE;
            break;
        }
        off += bytes;
    }
    return result;
}

BOOL PlayMetaFileRecord(HDC dc, HANDLETABLE*, const METARECORD* r, UINT) {
    if (!r || !dc) return FALSE;
    const size_t n = Params(r);
    auto need = [&](size_t k) { return n >= k; };
    switch (r->rdFunction) {
        case META_SETMAPMODE:
            return need(1) && SetMapMode(dc, P(r, 0)) != 0;
        case META_SETTEXTALIGN:
            return need(1) && (SetTextAlign(dc, r->rdParm[0]), TRUE);
        case META_SETWINDOWORG:
            // Parameters are stored last first: x is parameter 1, y parameter 0.
            return need(2) && SetWindowOrgEx(dc, P(r, 1), P(r, 0), nullptr);
        case META_SETWINDOWEXT:
            return need(2) && SetWindowExtEx(dc, P(r, 1), P(r, 0), nullptr);
        case META_MOVETO:
            return need(2) && MoveToEx(dc, P(r, 1), P(r, 0), nullptr);
        case META_LINETO:
            return need(2) && LineTo(dc, P(r, 1), P(r, 0));
        case META_POLYLINE:
        case META_POLYGON: {
            if (!need(1)) return FALSE;
            const size_t count = r->rdParm[0];
            // Points follow the count as x, y pairs, so a count of 3 needs 1 + 6 = 7 parameters.
            if (count < 2 || 1 + 2 * count > n) return FALSE;
            std::vector<POINT> pts(count);
            for (size_t i = 0; i < count; ++i) pts[i] = POINT{P(r, 1 + 2 * i), P(r, 2 + 2 * i)};
            return r->rdFunction == META_POLYLINE ? Polyline(dc, pts.data(), static_cast<int>(count))
                                                  : Polygon(dc, pts.data(), static_cast<int>(count));
        }
        case META_RECTANGLE:
        case META_ELLIPSE: {
            if (!need(4)) return FALSE;
            const int bottom = P(r, 0), right = P(r, 1), top = P(r, 2), left = P(r, 3);
            return r->rdFunction == META_RECTANGLE ? Rectangle(dc, left, top, right, bottom)
                                                   : Ellipse(dc, left, top, right, bottom);
        }
        default:
            return FALSE;
    }
}
