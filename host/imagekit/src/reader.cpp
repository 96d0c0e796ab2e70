// Reads image headers for the kit: TIFF through libtiff, PNG through libpng,
// JPEG through libjpeg (JFIF density, else the EXIF resolution tags) and BMP
// from its own file header. Pixels are never decoded; the libraries' warnings
// and errors are swallowed, never printed.
#include "imagekit/reader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "win/files.h"

// libjpeg's headers need FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace imagekit {
namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr double kCentimetresPerInch = 2.54;
constexpr uint64_t kMaxPixels = std::numeric_limits<int32_t>::max();
// Type values are read as signed 16-bit by the kit's callers.
constexpr uint32_t kMaxBits = std::numeric_limits<int16_t>::max();

// The file being read: a descriptor, its size and a read position.
struct Source {
    int fd = -1;
    uint64_t size = 0;
    uint64_t pos = 0;
};

// Reads up to n bytes at the position; returns the count read (short at the end).
size_t ReadAt(int fd, uint64_t offset, void* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

size_t ReadNext(Source& s, void* buf, size_t n) {
    size_t got = ReadAt(s.fd, s.pos, buf, n);
    s.pos += got;
    return got;
}

// A resolution value converted to whole dots per inch; false when it is not a
// finite value that fits the record (a corrupt header).
bool ToDpi(double value, double dots_per_unit_to_inch, int32_t& dpi) {
    if (!std::isfinite(value) || value < 0) return false;
    double inch = value * dots_per_unit_to_inch;
    if (!(inch < static_cast<double>(std::numeric_limits<int32_t>::max()))) return false;
    dpi = static_cast<int32_t>(std::lround(inch));
    return true;
}

bool SetSizes(uint64_t width, uint64_t height, uint64_t bits, IKFILEINFO& out) {
    if (width < 1 || height < 1 || width > kMaxPixels || height > kMaxPixels) return false;
    if (bits < 1 || bits > kMaxBits) return false;
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.bits = static_cast<uint16_t>(bits);
    return true;
}

// ---- TIFF ---------------------------------------------------------------------

tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) {
    if (n < 0) return -1;
    return static_cast<tmsize_t>(ReadNext(*static_cast<Source*>(h), buf, static_cast<size_t>(n)));
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
    Source& s = *static_cast<Source*>(h);
    uint64_t base = whence == SEEK_CUR ? s.pos : whence == SEEK_END ? s.size : 0;
    if (off > std::numeric_limits<uint64_t>::max() - base) return static_cast<toff_t>(-1);
    s.pos = base + off;
    return s.pos;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<Source*>(h)->size; }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool ReadTiff(Source& src, IKFILEINFO& out) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, TiffQuiet, nullptr);
    // A hostile directory cannot make libtiff allocate much: the header needs little.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, 64 << 20);
    // "O": strip and tile offsets are loaded on demand, never here.
    TIFF* tif = TIFFClientOpenExt("image", "rO", &src, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                                  TiffMap, TiffUnmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif) return false;
    IKFILEINFO got;
    bool ok = false;
    uint32_t width = 0, height = 0;
    uint16_t bps = 1, spp = 1, unit = RESUNIT_INCH;
    float xres = 0, yres = 0;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1 &&
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps) == 1 &&
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp) == 1) {
        ok = SetSizes(width, height, uint64_t{bps} * spp, got);
    }
    if (ok) {
        bool has_x = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) == 1;
        bool has_y = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) == 1;
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        // Without an absolute unit the values are only an aspect ratio: no resolution.
        double factor = unit == RESUNIT_INCH ? 1.0 : unit == RESUNIT_CENTIMETER ? kCentimetresPerInch : 0.0;
        if (has_x && !ToDpi(xres, factor, got.xdpi)) ok = false;
        if (has_y && !ToDpi(yres, factor, got.ydpi)) ok = false;
    }
    TIFFClose(tif);
    if (ok) out = got;
    return ok;
}

// ---- PNG ----------------------------------------------------------------------

void PngRead(png_structp png, png_bytep data, size_t n) {
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    if (ReadNext(*src, data, n) != n) png_error(png, "truncated");
}
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

bool ReadPng(Source& src, IKFILEINFO& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Results go to a plain record filled after the jump point, so a longjmp
    // out of libpng leaves nothing half written in `out`.
    IKFILEINFO got;
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &src, PngRead);
        // Only the header is read, so every size the format allows is accepted,
        // while one ancillary chunk may not make libpng allocate much.
        png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
        png_set_chunk_malloc_max(png, 8 << 20);
        png_read_info(png, info);
        png_uint_32 width = png_get_image_width(png, info);
        png_uint_32 height = png_get_image_height(png, info);
        unsigned bits = png_get_bit_depth(png, info) * png_get_channels(png, info);
        if (SetSizes(width, height, bits, got)) {
            png_uint_32 rx = 0, ry = 0;
            int unit = PNG_RESOLUTION_UNKNOWN;
            ok = true;
            if (png_get_pHYs(png, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER) {
                ok = ToDpi(rx, kMetresPerInch, got.xdpi) && ToDpi(ry, kMetresPerInch, got.ydpi);
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (ok) out = got;
    return ok;
}

// ---- JPEG ---------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void JpegExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void JpegMessage(j_common_ptr) {}
void JpegEmit(j_common_ptr, int) {}

struct JpegSource {
    jpeg_source_mgr mgr;
    Source* src;
    JOCTET buf[4096];
};

void JpegInit(j_decompress_ptr) {}
boolean JpegFill(j_decompress_ptr cinfo) {
    auto* js = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t n = ReadNext(*js->src, js->buf, sizeof js->buf);
    // A file that ends before its header does is refused, not padded.
    if (n == 0) ERREXIT(cinfo, JERR_INPUT_EOF);
    js->mgr.next_input_byte = js->buf;
    js->mgr.bytes_in_buffer = n;
    return TRUE;
}
void JpegSkip(j_decompress_ptr cinfo, long n) {
    auto* js = reinterpret_cast<JpegSource*>(cinfo->src);
    if (n <= 0) return;
    size_t want = static_cast<size_t>(n);
    if (want <= js->mgr.bytes_in_buffer) {
        js->mgr.next_input_byte += want;
        js->mgr.bytes_in_buffer -= want;
        return;
    }
    want -= js->mgr.bytes_in_buffer;
    js->mgr.bytes_in_buffer = 0;
    js->src->pos += want;
}
void JpegTerm(j_decompress_ptr) {}

// An unsigned value of n bytes (at most 4), little- or big-endian.
uint32_t Get(const uint8_t* p, int n, bool le) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = le ? v | uint32_t{p[i]} << (8 * i) : v << 8 | p[i];
    return v;
}

// The resolution tags of the first directory of an EXIF block ("Exif\0\0" and
// a TIFF structure); false when the block holds none in an absolute unit.
bool ExifResolution(const uint8_t* data, size_t size, double& xdpi, double& ydpi) {
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return false;
    const uint8_t* t = data + 6;
    const size_t n = size - 6;
    bool le;
    if (t[0] == 'I' && t[1] == 'I') {
        le = true;
    } else if (t[0] == 'M' && t[1] == 'M') {
        le = false;
    } else {
        return false;
    }
    if (Get(t + 2, 2, le) != 42) return false;
    uint64_t ifd = Get(t + 4, 4, le);
    if (ifd + 2 > n) return false;
    uint32_t count = Get(t + ifd, 2, le);
    double x = -1, y = -1;
    uint32_t unit = 2;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t e = ifd + 2 + uint64_t{i} * 12;
        if (e + 12 > n) return false;
        uint32_t tag = Get(t + e, 2, le), type = Get(t + e + 2, 2, le), cnt = Get(t + e + 4, 4, le);
        if ((tag == 282 || tag == 283) && type == 5 && cnt >= 1) {
            uint64_t at = Get(t + e + 8, 4, le);
            if (at + 8 > n) return false;
            uint32_t num = Get(t + at, 4, le), den = Get(t + at + 4, 4, le);
            double v = den == 0 ? 0.0 : static_cast<double>(num) / den;
            (tag == 282 ? x : y) = v;
        } else if (tag == 296 && type == 3 && cnt >= 1) {
            unit = Get(t + e + 8, 2, le);
        }
    }
    if (x < 0 || y < 0 || (unit != 2 && unit != 3)) return false;
    double f = unit == 3 ? kCentimetresPerInch : 1.0;
    xdpi = x * f;
    ydpi = y * f;
    return true;
}

bool ReadJpeg(Source& src, IKFILEINFO& out) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegSource js;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegExit;
    err.mgr.output_message = JpegMessage;
    err.mgr.emit_message = JpegEmit;
    IKFILEINFO got;
    bool ok = false;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        js.mgr.init_source = JpegInit;
        js.mgr.fill_input_buffer = JpegFill;
        js.mgr.skip_input_data = JpegSkip;
        js.mgr.resync_to_restart = jpeg_resync_to_restart;
        js.mgr.term_source = JpegTerm;
        js.mgr.next_input_byte = nullptr;
        js.mgr.bytes_in_buffer = 0;
        js.src = &src;
        cinfo.src = &js.mgr;
        jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&cinfo, TRUE);
        uint64_t bits = uint64_t(cinfo.data_precision) * unsigned(cinfo.num_components);
        if (SetSizes(cinfo.image_width, cinfo.image_height, bits, got)) {
            ok = true;
            double factor = cinfo.density_unit == 1   ? 1.0
                            : cinfo.density_unit == 2 ? kCentimetresPerInch
                                                      : 0.0;
            double x = 0, y = 0;
            if (cinfo.saw_JFIF_marker && factor > 0) {
                x = cinfo.X_density * factor;
                y = cinfo.Y_density * factor;
            } else {
                for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
                    if (m->marker == JPEG_APP0 + 1 && ExifResolution(m->data, m->data_length, x, y)) break;
                }
            }
            ok = ToDpi(x, 1.0, got.xdpi) && ToDpi(y, 1.0, got.ydpi);
        }
    }
    jpeg_destroy_decompress(&cinfo);
    if (ok) out = got;
    return ok;
}

// ---- BMP ----------------------------------------------------------------------

bool ReadBmp(Source& src, IKFILEINFO& out) {
    uint8_t h[14 + 40] = {};
    size_t got = ReadAt(src.fd, 0, h, sizeof h);
    if (got < 14 + 12) return false;
    const uint32_t header = Get(h + 14, 4, true);
    const uint8_t* d = h + 14;
    int64_t width, height;
    uint32_t planes, bits;
    int32_t xppm = 0, yppm = 0;
    if (header == 12) {  // the core (OS/2 1.x) header: 16-bit sizes, no resolution
        width = Get(d + 4, 2, true);
        height = Get(d + 6, 2, true);
        planes = Get(d + 8, 2, true);
        bits = Get(d + 10, 2, true);
    } else if (header >= 40 && header <= 124) {
        if (got < 14 + 40) return false;
        width = static_cast<int32_t>(Get(d + 4, 4, true));
        height = static_cast<int32_t>(Get(d + 8, 4, true));
        planes = Get(d + 12, 2, true);
        bits = Get(d + 14, 2, true);
        xppm = static_cast<int32_t>(Get(d + 24, 4, true));
        yppm = static_cast<int32_t>(Get(d + 28, 4, true));
    } else {
        return false;
    }
    if (height < 0) height = -height;  // a top-down bitmap
    if (planes != 1) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    IKFILEINFO r;
    if (!SetSizes(width < 0 ? 0 : width, height, bits, r)) return false;
    if (!ToDpi(xppm, kMetresPerInch, r.xdpi) || !ToDpi(yppm, kMetresPerInch, r.ydpi)) return false;
    out = r;
    return true;
}

// The image libraries stay loaded once the kit has been: its callers load and
// free the kit around every call, and reloading libtiff with its codecs each
// time would cost far more than reading a header. The kit's own modules are
// still loaded and freed each time.
__attribute__((constructor)) void PinImageLibraries() {
    for (const void* symbol : {reinterpret_cast<const void*>(&TIFFClientOpenExt),
                               reinterpret_cast<const void*>(&png_create_read_struct),
                               reinterpret_cast<const void*>(&jpeg_std_error)}) {
        Dl_info where;
        if (::dladdr(symbol, &where) != 0 && where.dli_fname != nullptr) {
            ::dlopen(where.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
    }
}

}  // namespace

bool ReadImageInfoFd(int fd, IKFILEINFO& info) {
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    Source src{fd, static_cast<uint64_t>(st.st_size), 0};
    uint8_t magic[8] = {};
    size_t n = ReadAt(fd, 0, magic, sizeof magic);
    if (n >= 4 &&
        ((magic[0] == 'I' && magic[1] == 'I' && (magic[2] == 42 || magic[2] == 43) && magic[3] == 0) ||
         (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && (magic[3] == 42 || magic[3] == 43)))) {
        return ReadTiff(src, info);
    }
    if (n == 8 && std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0) return ReadPng(src, info);
    if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) return ReadJpeg(src, info);
    if (n >= 2 && magic[0] == 'B' && magic[1] == 'M') return ReadBmp(src, info);
    return false;
}

bool ReadImageInfo(const char* path, IKFILEINFO& info) {
    if (path == nullptr || *path == '\0') return false;
    std::string linux_path = win::MapPath(path).string();
    // Non-blocking, so that a FIFO or a device named by the caller cannot hang
    // the open; anything but a regular file is then refused.
    int fd = ::open(linux_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    bool ok = ReadImageInfoFd(fd, info);
    ::close(fd);
    return ok;
}

}  // namespace imagekit
