// The imaging-kit loader: loads "IK6COM.DLL" and "IK6FILE.DLL" by name from
// the module folder for one run and looks up their entry points; only
// IKFileType is ever called. A missing library or entry point stays null.
// Freeing clears every entry point, so nothing calls into an unloaded kit.
#include <cstring>
#include <iterator>

#include "vxr/imagekit.h"
#include "win/winapi.h"

// Set only by LoadImageKit from the file library's table and cleared by FreeImageKit, so a caller
// must check it for null before each call.
IKFileTypeFn IKFileType = nullptr;

namespace {

// The index of a name here is the index of its pointer in g_com_fn (and likewise for the file list
// below), so each list and its pointer array keep one length through std::size.
constexpr const char* kComEntries[] = {
    "IKUseLZW", "IKGetMemorySize", "IKFreeMemory", "IKGetImageType", "IKGetSystemPalette", "IKSetDpi", "IKGetDpi",
    "IKGetErrorStatus", "IKGetPalette", "IKSetPalette", "IKDibFromBitmap", "IKBitmapFromDib",
    "IKDeleteBitmapObject", "IKGetOneBitPalCount", "IKGetFromClipBrd", "IKSetToClipBrd", "IKClearClipBrd",
    "IKIsClipBrdData", "IKCopyImage", "IKCreateImage", "IKCreateVectImage", "IKCreateVectImageEx",
    "IKDrawVectObject", "IKVectToDib", "IKResizeRefine1BitImage",
};
constexpr const char* kFileEntries[] = {
    "IKOpenFileDlg", "IKSaveFileDlg", "IKSaveFileDlgEx", "IKFileType", "IKFileLoad", "IKBmpFileLoad",
    "IKBmpFileSave", "IKJpegFileLoad", "IKJpegFileSave", "IKJpegExifInfo", "IKGifFileLoad", "IKGifFileSave",
    "IKTiffFileLoad", "IKTiffFileSave", "IKPngFileLoad", "IKPngFileSave", "IKFpxFileLoad", "IKFpxFileSave",
    "IKPcxFileLoad", "IKPcxFileSave", "IKWmfFileLoad", "IKWmfFileSave", "IKEmfFileLoad", "IKEmfFileSave",
    "IKDxfFileLoad", "IKDxfFileSave", "IKFTPGetFile", "IKFTPPutFile", "IKFTPDeleteFile", "IKFTPRenameFile",
    "IKHTTPGetFile", "IKHTTPPutFile",
};

// Handles of the two libraries, null while not loaded.
HMODULE g_com = nullptr;
HMODULE g_file = nullptr;
FARPROC g_com_fn[std::size(kComEntries)] = {};
FARPROC g_file_fn[std::size(kFileEntries)] = {};

}  // namespace

// Every pointer is cleared first, so an entry missing from this load is never one left over from
// an earlier one.
void LoadImageKit() {
    for (FARPROC& f : g_com_fn) f = nullptr;
    for (FARPROC& f : g_file_fn) f = nullptr;
    IKFileType = nullptr;
    g_com = LoadLibrary("IK6COM.DLL");
    if (g_com)
        for (size_t i = 0; i < std::size(kComEntries); ++i) g_com_fn[i] = GetProcAddress(g_com, kComEntries[i]);
    g_file = LoadLibrary("IK6FILE.DLL");
    if (g_file)
        for (size_t i = 0; i < std::size(kFileEntries); ++i) g_file_fn[i] = GetProcAddress(g_file, kFileEntries[i]);
    // Taken through the name lookup rather than a fixed index, so reordering kFileEntries keeps it
    // right.
    IKFileType = reinterpret_cast<IKFileTypeFn>(ImageKitEntry("IKFileType"));
}

// After this, ImageKitEntry returns nullptr for every name until the next load.
void FreeImageKit() {
    if (g_com) FreeLibrary(g_com);
    if (g_file) FreeLibrary(g_file);
    g_com = g_file = nullptr;
    for (FARPROC& f : g_com_fn) f = nullptr;
    for (FARPROC& f : g_file_fn) f = nullptr;
    IKFileType = nullptr;
}

// Searches the common names first, then the file names. A null or unknown name gives nullptr, as
// does a known name whose library or entry failed to load, since its slot stays null.
void* ImageKitEntry(const char* name) {
    if (!name) return nullptr;
    for (size_t i = 0; i < std::size(kComEntries); ++i)
        if (std::strcmp(name, kComEntries[i]) == 0) return reinterpret_cast<void*>(g_com_fn[i]);
    for (size_t i = 0; i < std::size(kFileEntries); ++i)
        if (std::strcmp(name, kFileEntries[i]) == 0) return reinterpret_cast<void*>(g_file_fn[i]);
    return nullptr;
}
