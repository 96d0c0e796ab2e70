// ImgInfo: tells a caller the type, pixel sizes and resolutions of an image
// file. It reads nothing itself: each call loads the imaging kit, asks its
// IKFileType for the file's header, converts the values and frees the kit.
#include "imginfo/imginfo.h"

#include <cstdint>

#include "vxr/imagekit.h"

namespace {

// The kit fills at most its 20-byte record; the header handed to it is the
// 1,064 bytes the kit is documented to accept, cleared before every call so
// that no field is ever read from stale memory.
constexpr size_t kHeaderSize = 1064;
struct Header {
    IKFILEINFO info;
    unsigned char rest[kHeaderSize - sizeof(IKFILEINFO)];
};
static_assert(sizeof(Header) == kHeaderSize);

// Dots per inch to dots per metre, as the callers expect it.
constexpr double kInchesPerMillimetre = 0.03937007874015748;
double Resolution(int32_t dpi) { return dpi * kInchesPerMillimetre * 1000; }

// Keeps the kit loaded for one call and frees it on every way out.
struct KitScope {
    KitScope() { LoadImageKit(); }
    ~KitScope() { FreeImageKit(); }
    KitScope(const KitScope&) = delete;
    KitScope& operator=(const KitScope&) = delete;
};

template <typename T>
void Put(T* out, T value) {
    if (out) *out = value;
}

unsigned char GetImageFile(int* type, double* flag, double* first_size, double* second_size,
                           double* first_resolution, double* second_resolution, const char* file) {
    if (file == nullptr) return 0;
    try {
        KitScope kit;
        // An absent kit, or one without the entry, cannot be asked.
        if (IKFileType == nullptr) return 0;
        Header header{};
        if (IKFileType(file, 0, &header.info) == 0) return 0;
        const IKFILEINFO& h = header.info;
        Put(type, static_cast<int>(static_cast<int16_t>(h.bits)));
        Put(first_size, static_cast<double>(h.height));
        Put(second_size, static_cast<double>(h.width));
        Put(first_resolution, Resolution(h.ydpi));
        Put(second_resolution, Resolution(h.xdpi));
        if (h.height < 1 || h.width < 1 || h.ydpi < 1 || h.xdpi < 1) return 0;
        Put(flag, 1.0);
        return 1;
    } catch (...) {
        return 0;
    }
}

}  // namespace

extern "C" unsigned char GETIMAGEFILE2(int* type, double* flag, double* first_size, double* second_size,
                                       double* first_resolution, double* second_resolution,
                                       const char* file) {
    return GetImageFile(type, flag, first_size, second_size, first_resolution, second_resolution, file);
}

extern "C" unsigned char GETIMAGEFILE(double* flag, double* first_size, double* second_size,
                                      double* first_resolution, double* second_resolution, const char* file) {
    return GetImageFile(nullptr, flag, first_size, second_size, first_resolution, second_resolution, file);
}
