// The imaging kit's IKFileType, loaded by name from IK6FILE as its callers do:
// a table of PIL-made TIFF, BMP, PNG and JPEG files checked against fixed
// values, PIL's own reading and tiffinfo; broken, hostile and odd inputs give
// 0 and leave the record (and everything past its 20 bytes) untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "imagekit/ikfileinfo.h"
#include "imagekit/reader.h"
#include "karvo_testing/host_root.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;

// A little-endian TIFF with one directory of (tag, type, value) entries and
// one strip; a rational entry's value is its numerator over 1, stored after
// the directory.
struct TiffEntry {
    // The type is the TIFF field type code. The value is stored inline for short and long entries;
    // for a rational it is the numerator.
    uint16_t tag, type;
    uint32_t value;
};
// A strip offset and byte count are appended so libtiff sees a strip. The stable sort puts the
// entries in ascending tag order, as a TIFF directory requires.
std::string TinyTiff(std::vector<TiffEntry> entries) {
    entries.push_back({273, 4, 8});  // strip offset
    entries.push_back({279, 4, 1});  // strip byte count
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    // Little-endian magic: "II", then 42 as a 16-bit value, which ReadImageInfoFd recognises as
    // TIFF.
    std::string b = "II*";
    b += '\0';
    auto put = [&b](uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The first directory starts at offset 8, right after the 8-byte header.
    put(8, 4);
    put(entries.size(), 2);
    // Offset just past the directory: 8 header bytes, 2 for the count, 12 per entry and 4 for the
    // next-directory offset. With four entries that is 8+2+48+4 = 62, so the first rational's pair
    // sits at 62 and the next at 70.
    uint32_t extra = static_cast<uint32_t>(8 + 2 + entries.size() * 12 + 4);
    std::string tail;
    for (const TiffEntry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(1, 4);
        if (e.type == 5) {
            // A rational points into the tail, where each 8-byte pair is the value followed by a
            // denominator of 1.
            put(extra + tail.size(), 4);
            for (uint32_t v : {e.value, 1u})
                for (int i = 0; i < 4; ++i) tail += static_cast<char>((v >> (8 * i)) & 0xFF);
        } else {
            // A short's value lands in the low two bytes of the field, which is where a
            // little-endian reader looks.
            put(e.value, 4);
        }
    }
    // A next-directory offset of 0 ends the chain after one directory.
    put(0, 4);
    return b + tail + std::string(64, '\0');
}

constexpr uint16_t kShort = 3, kLong = 4, kRational = 5;

class IkFileType : public ::testing::Test {
protected:
    // MakeImages writes the fixtures and returns what PIL read from each one. IK6FILE is then
    // loaded by name and IKFileType looked up as its callers do.
    void SetUp() override {
        images = root.path() / "images";
        pil = imagekit_testing::MakeImages(images);
        kit = win::Module("IK6FILE");
        ASSERT_TRUE(kit.loaded()) << win::ModuleLoadMessage();
        filetype = kit.function<IKFileTypeFn>("IKFileType");
        ASSERT_NE(filetype, nullptr);
    }

    fs::path Write(const std::string& name, const std::string& bytes) {
        fs::path p = images / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    // Calls IKFileType on a 1,064-byte buffer filled with 0xAB; returns its result.
    int Call(const std::string& path, unsigned char (&buf)[1064]) {
        // The 0xAB fill shows any byte written past the 20-byte record, or any write at all on a
        // failed read.
        std::memset(buf, 0xAB, sizeof buf);
        return filetype(path.c_str(), 0, reinterpret_cast<IKFILEINFO*>(buf));
    }

    karvo_testing::TempHostRoot root;
    fs::path images;
    std::map<std::string, imagekit_testing::Seen> pil;
    win::Module kit;
    IKFileTypeFn filetype = nullptr;
};

TEST_F(IkFileType, ReadsEachFormatAsPilAndTiffinfoDo) {
    struct Case {
        const char* name;
        int bits, xdpi, ydpi, width, height;
        bool pil_reads_density;  // PIL 9.4 reads no JFIF density in centimetres
    } cases[] = {
        {"mono400.tif", 1, 400, 400, 2480, 3508, true},
        {"mono300x600.tif", 1, 300, 600, 100, 200, true},
        {"nores.tif", 1, 0, 0, 64, 48, true},
        {"rgb.tif", 24, 72, 72, 30, 20, true},
        {"gray.tif", 8, 150, 150, 40, 30, true},
        {"g4cm.tif", 1, 254, 102, 50, 60, true},  // 100 and 40 dots per centimetre
        {"bmp1.bmp", 1, 200, 200, 33, 17, true},
        {"bmp8.bmp", 8, 150, 300, 20, 10, true},
        {"bmp24.bmp", 24, 96, 96, 21, 11, true},
        {"bmp24nores.bmp", 24, 0, 0, 12, 9, true},
        {"mono.png", 1, 300, 300, 80, 90, true},
        {"rgb.png", 24, 0, 0, 70, 50, true},
        {"pal.png", 8, 72, 72, 25, 35, true},
        {"rgba.png", 32, 600, 600, 16, 16, true},
        {"gray.jpg", 8, 300, 300, 64, 32, true},
        {"rgb.jpg", 24, 72, 144, 48, 40, true},
        {"nodpi.jpg", 24, 0, 0, 40, 30, true},
        {"cm.jpg", 24, 254, 127, 20, 20, false},
        {"exif.jpg", 24, 240, 240, 24, 18, true},
    };
    // Each fixture is checked against fixed values, then against PIL, then against tiffinfo for
    // TIFFs. For g4cm.tif, 100 dots/cm × 2.54 = 254 and 40 × 2.54 = 101.6, which ToDpi rounds to
    // 102.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char buf[1064];
        ASSERT_EQ(Call((images / c.name).string(), buf), 1);
        IKFILEINFO got;
        // Copied out rather than cast, reading the fields at their fixed offsets.
        std::memcpy(&got, buf, sizeof got);
        EXPECT_EQ(got.bits, c.bits);
        EXPECT_EQ(got.xdpi, c.xdpi);
        EXPECT_EQ(got.ydpi, c.ydpi);
        EXPECT_EQ(got.width, c.width);
        EXPECT_EQ(got.height, c.height);
        // Bytes 20 to 1063 must stay 0xAB: IKFileType copies exactly sizeof(IKFILEINFO).
        for (size_t i = sizeof(IKFILEINFO); i < sizeof buf; ++i) ASSERT_EQ(buf[i], 0xAB) << "byte " << i;

        ASSERT_TRUE(pil.count(c.name)) << "PIL could not read the fixture";
        const imagekit_testing::Seen& p = pil[c.name];
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.bits, c.bits);
        if (c.pil_reads_density) {
            EXPECT_EQ(p.xdpi, c.xdpi);
            EXPECT_EQ(p.ydpi, c.ydpi);
        }
        if (fs::path(c.name).extension() == ".tif") {
            imagekit_testing::Seen t = imagekit_testing::TiffInfo(images / c.name);
            EXPECT_EQ(t.width, c.width);
            EXPECT_EQ(t.height, c.height);
            EXPECT_EQ(t.bits, c.bits);
            EXPECT_EQ(t.xdpi, c.xdpi);
            EXPECT_EQ(t.ydpi, c.ydpi);
        }
    }
}

TEST_F(IkFileType, UnreadableFilesGiveZeroAndLeaveTheRecordAlone) {
    fs::path fifo = images / "pipe.tif";
    // A FIFO and a folder named like TIFFs: the non-blocking open cannot hang on the FIFO, and the
    // regular-file check refuses both.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(images / "folder.tif");
    const std::string bmp_core_bad =
        std::string("BM") + std::string(12, '\0') + std::string("\x0c\0\0\0\x10\0\x10\0\x02\0\x08\0", 12);
    // wide.tif's width, 0x80000000, is one above kMaxPixels. bits.tif's 60000 × 3 = 180000 bits
    // exceeds kMaxBits (32767). hugeres.tif's 4294967295 dpi is not below the int32 maximum, so
    // ToDpi refuses it. The empty name is refused before any open.
    const std::string names[] = {
        (images / "missing.tif").string(),
        (images / "text.tif").string(),
        (images / "cut100.tif").string(),
        (images / "cut.png").string(),
        (images / "cut.jpg").string(),
        (images / "cut.bmp").string(),
        (images / "empty.png").string(),
        fifo.string(),
        (images / "folder.tif").string(),
        // Sizes beyond the record's signed fields, a zero size, absurd bit counts.
        Write("wide.tif", TinyTiff({{256, kLong, 0x80000000u}, {257, kLong, 10}})).string(),
        Write("zero.tif", TinyTiff({{256, kLong, 0}, {257, kLong, 10}})).string(),
        Write("bits.tif",
              TinyTiff({{256, kLong, 8}, {257, kLong, 8}, {258, kShort, 60000}, {277, kShort, 3}}))
            .string(),
        Write("planes.bmp", bmp_core_bad).string(),
        // A resolution beyond the record's field, with valid sizes.
        Write("hugeres.tif", TinyTiff({{256, kLong, 10}, {257, kLong, 10}, {282, kRational, 0xFFFFFFFFu}}))
            .string(),
        "",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        unsigned char buf[1064];
        EXPECT_EQ(Call(name, buf), 0);
        // Every byte stays 0xAB, including the first 20.
        for (size_t i = 0; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 0xAB) << "byte " << i;
        // The reader itself leaves its record alone too, even when it got halfway.
        IKFILEINFO probe;
        // Bits is left at 0. The reader fills a local record and copies it only on success.
        probe.width = probe.height = probe.xdpi = probe.ydpi = 7;
        EXPECT_FALSE(imagekit::ReadImageInfo(name.c_str(), probe));
        EXPECT_EQ(probe.width, 7);
        EXPECT_EQ(probe.height, 7);
        EXPECT_EQ(probe.xdpi, 7);
        EXPECT_EQ(probe.ydpi, 7);
    }
    // A null path or a null record each gives 0 before any file is read.
    EXPECT_EQ(filetype(nullptr, 0, nullptr), 0);
    unsigned char buf[1064];
    EXPECT_EQ(filetype((images / "mono.png").c_str(), 0, nullptr), 0);
    (void)buf;
}

TEST_F(IkFileType, LargeSizesThatFitAndOddUnitsAreRead) {
    struct Case {
        const char* name;
        std::string bytes;
        int xdpi, ydpi, width, height, bits;
    } cases[] = {
        // A large scan: only the header is read, so its size costs nothing.
        {"large.tif",
         TinyTiff({{256, kLong, 200000}, {257, kLong, 300000}, {282, kRational, 600}, {283, kRational, 600}}),
         600, 600, 200000, 300000, 1},
        // Without an absolute unit the values are an aspect ratio only.
        {"nounit.tif",
         TinyTiff({{256, kLong, 10},
                   {257, kLong, 20},
                   {282, kRational, 300},
                   {283, kRational, 300},
                   {296, kShort, 1}}),
         0, 0, 10, 20, 1},
        {"onlyx.tif", TinyTiff({{256, kLong, 10}, {257, kLong, 20}, {282, kRational, 300}}), 300, 0, 10, 20,
         1},
        // The core header of OS/2 bitmaps: 16-bit sizes, no resolution.
        {"core.bmp",
         std::string("BM") + std::string(12, '\0') + std::string("\x0c\0\0\0\x10\0\x20\0\x01\0\x08\0", 12), 0,
         0, 16, 32, 8},
    };
    // large.tif passes because each size is under kMaxPixels. In nounit.tif the unit is neither
    // inch nor centimetre, so the factor is 0 and 300 × 0 = 0 dpi. onlyx.tif has no YResolution,
    // so ydpi stays 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char buf[1064];
        ASSERT_EQ(Call(Write(c.name, c.bytes).string(), buf), 1);
        IKFILEINFO got;
        std::memcpy(&got, buf, sizeof got);
        EXPECT_EQ(got.xdpi, c.xdpi);
        EXPECT_EQ(got.ydpi, c.ydpi);
        EXPECT_EQ(got.width, c.width);
        EXPECT_EQ(got.height, c.height);
        EXPECT_EQ(got.bits, c.bits);
    }
}

// The file is created in one case and named in another, so the drive mapping must match names
// regardless of case.
TEST_F(IkFileType, WindowsPathsGoThroughTheDriveMapping) {
    fs::create_directories(root.DriveC() / "Scans");
    fs::copy_file(images / "mono300x600.tif", root.DriveC() / "Scans" / "Sheet1.TIF");
    unsigned char buf[1064];
    ASSERT_EQ(Call("C:\\SCANS\\SHEET1.tif", buf), 1);
    IKFILEINFO got;
    std::memcpy(&got, buf, sizeof got);
    EXPECT_EQ(got.width, 100);
    EXPECT_EQ(got.ydpi, 600);
}

TEST_F(IkFileType, TheImageLibrariesPrintNothing) {
    // Standard error goes to a file while broken files of every kind are read.
    fs::path log = root.path() / "stderr.txt";
    // Standard error is duplicated and redirected to the log; it is restored once the reads are
    // done.
    int saved = ::dup(2);
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 2);
    ::close(fd);
    // Directory entries with odd compression and photometric values, an unknown tag and a zero
    // resolution, so libtiff has warnings or errors to report.
    std::string corrupt = TinyTiff({{256, kLong, 10},
                                    {257, kLong, 10},
                                    {259, kShort, 999},
                                    {262, kShort, 77},
                                    {999, kLong, 1},
                                    {282, kRational, 0}});
    // The length arguments keep the embedded NUL bytes, which a plain C string would cut off.
    std::string bad_png =
        std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0\xde\xad\xbe\xef", 33);
    std::string bad_jpeg =
        std::string("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\x01\0\x48\0\x48\0\0\xff\xc0\0\x03", 24);
    const std::string files[] = {Write("odd.tif", corrupt).string(),  Write("crc.png", bad_png).string(),
                                 Write("bad.jpg", bad_jpeg).string(), (images / "cut100.tif").string(),
                                 (images / "cut.png").string(),       (images / "cut.jpg").string()};
    for (const std::string& f : files) {
        unsigned char buf[1064];
        Call(f, buf);
    }
    // Flushed before restoring, so anything buffered lands in the log rather than on the terminal.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "");
}

TEST_F(IkFileType, TheCommonModuleLoadsAndHoldsNoEntry) {
    // IK6COM must load, yet each lookup finds nothing, as its callers allow.
    win::Module com("IK6COM");
    ASSERT_TRUE(com.loaded()) << win::ModuleLoadMessage();
    for (const char* name : {"IKUseLZW", "IKGetImageType", "IKCopyImage"})
        EXPECT_EQ(com.symbol(name), nullptr);
}

}  // namespace
