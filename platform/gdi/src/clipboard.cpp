// The in-process clipboard: one list of (format, handle) in the order set, an
// open flag and the owner. Metafiles and palettes put on it are freed when it
// is emptied or a format is replaced; other handles belong to their maker.
#include "win/clipboard.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// State shared by every clipboard call, each of which holds `lock` for its whole body. `formats`
// keeps the order in which formats were first set and has at most one entry per format, because
// SetClipboardData replaces an existing entry in place.
struct Clipboard {
    std::mutex lock;
    bool open = false;
    bool fail_empty = false;
    std::vector<std::pair<UINT, HANDLE>> formats;
};

// A function-local static, so the clipboard is built on first use.
Clipboard& C() {
    static Clipboard c;
    return c;
}

// Only enhanced metafiles and palettes are owned by the clipboard and freed here; a null handle or
// any other format is left to its maker.
void Free(UINT format, HANDLE h) {
    if (!h) return;
    if (format == CF_ENHMETAFILE) DeleteEnhMetaFile(static_cast<HENHMETAFILE>(h));
    else if (format == CF_PALETTE) DeleteObject(h);
}

}  // namespace

namespace gdi {
// Arms a one-shot failure: the next EmptyClipboard on an open clipboard returns FALSE, frees
// nothing and clears the flag.
void FailNextEmptyClipboard() {
    std::lock_guard<std::mutex> l(C().lock);
    C().fail_empty = true;
}
}  // namespace gdi

// One open flag serves the whole process, whatever window asks: a second OpenClipboard before
// CloseClipboard fails.
BOOL OpenClipboard(HWND) {
    std::lock_guard<std::mutex> l(C().lock);
    if (C().open) return FALSE;
    C().open = true;
    return TRUE;
}

BOOL CloseClipboard() {
    std::lock_guard<std::mutex> l(C().lock);
    if (!C().open) return FALSE;
    C().open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    std::lock_guard<std::mutex> l(C().lock);
    Clipboard& c = C();
    if (!c.open) return FALSE;
    if (c.fail_empty) {
        c.fail_empty = false;
        return FALSE;
    }
    for (auto& [format, h] : c.formats) Free(format, h);
    c.formats.clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    std::lock_guard<std::mutex> l(C().lock);
    Clipboard& c = C();
    if (!c.open || format == 0) return nullptr;
    auto it = std::find_if(c.formats.begin(), c.formats.end(), [&](const auto& f) { return f.first == format; });
    if (it != c.formats.end()) {
        // Setting the handle that is already stored must not free it, since it stays on the
        // clipboard.
        if (it->second != data) Free(format, it->second);
        it->second = data;
    } else {
        c.formats.emplace_back(format, data);
    }
    return data;
}

HANDLE GetClipboardData(UINT format) {
    std::lock_guard<std::mutex> l(C().lock);
    if (!C().open) return nullptr;
    for (const auto& [f, h] : C().formats)
        if (f == format) return h;
    return nullptr;
}

// Walks the formats in the order set. With 1, 14 and 3 set, 0 gives 1 and 14 gives 3; 3 (the last)
// or an unknown format gives 0.
UINT EnumClipboardFormats(UINT format) {
    std::lock_guard<std::mutex> l(C().lock);
    const auto& fs = C().formats;
    if (!C().open || fs.empty()) return 0;
    if (format == 0) return fs.front().first;
    for (size_t i = 0; i + 1 < fs.size(); ++i)
        if (fs[i].first == format) return fs[i + 1].first;
    return 0;
}

// Unlike GetClipboardData, this and CountClipboardFormats answer whether the clipboard is open or
// not.
BOOL IsClipboardFormatAvailable(UINT format) {
    std::lock_guard<std::mutex> l(C().lock);
    for (const auto& f : C().formats)
        if (f.first == format) return TRUE;
    return FALSE;
}

int CountClipboardFormats() {
    std::lock_guard<std::mutex> l(C().lock);
    return static_cast<int>(C().formats.size());
}
