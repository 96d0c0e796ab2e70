// The reader export of Vxr102: one reader per call on the host's drawing, the
// imaging kit loaded for the run, and no exception past the boundary; and the
// half-width rule the reader's texts follow.
#include <cstring>
#include <new>

#include "vxr/vxr102.h"
#include "win/winapi.h"

namespace {

// What the last read of this process left out or refused, for the host's
// report (reads do not overlap: the imaging kit is process-wide).
VXR102READCOUNTS g_counts;

}  // namespace

extern "C" void VXR102LASTREAD(VXR102READCOUNTS* out) {
    if (out) *out = g_counts;
}

extern "C" int VXR102READFILE(ZUMEN* drawing, unsigned short type, PAPERSET* paper, const char* image_folder,
                              int mode, char* message) {
    std::unique_ptr<VxrRead102> reader;
    try {
        reader = std::make_unique<VxrRead102>(drawing, type, paper, image_folder, mode);
    } catch (...) {
        return 11;
    }
    try {
        g_counts = VXR102READCOUNTS{};
        LoadImageKit();
        reader->Run();
        FreeImageKit();
        g_counts.dropped_points = reader->DroppedPoints();
        g_counts.refused_symbols = reader->RefusedReplays();
        g_counts.skipped_images = reader->SkippedImages();
        g_counts.truncated_figures = reader->TruncatedFigures();
        g_counts.non_finite_figures = reader->NonFiniteFigures();
        g_counts.nearest_colour_figures = reader->NearestColourFigures();
        g_counts.nearest_width_figures = reader->NearestWidthFigures();
        for (size_t k = 0; k < VxrRead102::kUnreadKinds; ++k)
            g_counts.unread[k] = reader->Unread(static_cast<VxrRead102::UnreadKind>(k));
        g_counts.undefined_symbols = reader->UndefinedSymbols();
        g_counts.stopped_by_user = reader->StoppedByUser() ? 1 : 0;
        return reader->Get_Error(message);
    } catch (...) {
        FreeImageKit();
        // What was appended stays; the caller is told the run did not finish.
        if (message) std::strcpy(message, vxr::kMsgBasicInfo);
        return 1;
    }
}

bool VxrHankakuRule() { return GlobalFindAtom("HANKAKU_ACTION") != 0 && GlobalFindAtom("HANKAKU_SLEEP") == 0; }
