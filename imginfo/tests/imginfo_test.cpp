// ImgInfo's exports, loaded by name with the imaging kit beside them: a table
// of PIL-made images (values checked against PIL's reading too), the result,
// flag and output rules, the kit absent or without IKFileType, and that
// repeated calls load and free the kit without leaving anything behind.
#include "imginfo/imginfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "image_fixtures.h"
#include "karvo_testing/host_root.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;

constexpr double kUnset = -7.5;  // a value no output can take
constexpr int kUnsetType = -99;
double PerMetre(int dpi) { return dpi * 0.03937007874015748 * 1000; }

struct Outputs {
    int type = kUnsetType;
    double flag = kUnset, size1 = kUnset, size2 = kUnset, res1 = kUnset, res2 = kUnset;
};

class ImgInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        images = root.path() / "images";
        pil = imagekit_testing::MakeImages(images);
        Bind();
    }

    // Loads ImgInfo from the module folder in use and fetches both exports.
    void Bind() {
        lib = win::Module("ImgInfo");
        ASSERT_TRUE(lib.loaded()) << win::ModuleLoadMessage();
        get2 = lib.function<GETIMAGEFILE2Fn>("GETIMAGEFILE2");
        get1 = lib.function<GETIMAGEFILEFn>("GETIMAGEFILE");
        ASSERT_NE(get2, nullptr);
        ASSERT_NE(get1, nullptr);
    }

    // A module folder of the root holding ImgInfo and the given kit files.
    void UseModuleFolder(const std::vector<fs::path>& kit_files) {
        fs::path folder = root.path() / "mods";
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::create_symlink(karvo_testing::BuildModuleDir() / "ImgInfo.so", folder / "ImgInfo.so");
        for (const fs::path& f : kit_files) fs::create_symlink(f, folder / f.filename());
        root.SetConfig("folders", "modules", folder.string());
        lib = win::Module();
        Bind();
    }

    unsigned char Call2(const fs::path& file, Outputs& o) {
        return get2(&o.type, &o.flag, &o.size1, &o.size2, &o.res1, &o.res2, file.c_str());
    }
    unsigned char Call1(const fs::path& file, Outputs& o) {
        return get1(&o.flag, &o.size1, &o.size2, &o.res1, &o.res2, file.c_str());
    }

    karvo_testing::TempHostRoot root;
    fs::path images;
    std::map<std::string, imagekit_testing::Seen> pil;
    win::Module lib;
    GETIMAGEFILE2Fn get2 = nullptr;
    GETIMAGEFILEFn get1 = nullptr;
};

TEST_F(ImgInfoTest, ReportsTypeSizesAndResolutionsOfEachImage) {
    struct Case {
        const char* name;
        unsigned char result;
        int type;
        double size1, size2;  // y, x
        int ydpi, xdpi;
    } cases[] = {
        {"mono400.tif", 1, 1, 3508, 2480, 400, 400}, {"mono300x600.tif", 1, 1, 200, 100, 600, 300},
        {"nores.tif", 0, 1, 48, 64, 0, 0},  // header read, no resolution: false, flag untouched
        {"rgb.tif", 1, 24, 20, 30, 72, 72},          {"g4cm.tif", 1, 1, 60, 50, 102, 254},
        {"bmp1.bmp", 1, 1, 17, 33, 200, 200},        {"bmp8.bmp", 1, 8, 10, 20, 300, 150},
        {"bmp24.bmp", 1, 24, 11, 21, 96, 96},        {"bmp24nores.bmp", 0, 24, 9, 12, 0, 0},
        {"mono.png", 1, 1, 90, 80, 300, 300},        {"rgb.png", 0, 24, 50, 70, 0, 0},
        {"gray.jpg", 1, 8, 32, 64, 300, 300},        {"rgb.jpg", 1, 24, 40, 48, 144, 72},
        {"nodpi.jpg", 0, 24, 30, 40, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outputs o;
        ASSERT_EQ(Call2(images / c.name, o), c.result);
        EXPECT_EQ(o.type, c.type);
        EXPECT_EQ(o.flag, c.result ? 1.0 : kUnset);
        EXPECT_EQ(o.size1, c.size1);
        EXPECT_EQ(o.size2, c.size2);
        EXPECT_EQ(o.res1, PerMetre(c.ydpi));
        EXPECT_EQ(o.res2, PerMetre(c.xdpi));

        // What PIL reads from the same file.
        ASSERT_TRUE(pil.count(c.name));
        const imagekit_testing::Seen& p = pil[c.name];
        EXPECT_EQ(o.type, p.bits);
        EXPECT_EQ(o.size1, p.height);
        EXPECT_EQ(o.size2, p.width);
        EXPECT_EQ(o.res1, PerMetre(p.ydpi));
        EXPECT_EQ(o.res2, PerMetre(p.xdpi));

        // GETIMAGEFILE: the same values and result, without the type.
        Outputs one;
        EXPECT_EQ(Call1(images / c.name, one), c.result);
        EXPECT_EQ(one.type, kUnsetType);
        EXPECT_EQ(one.flag, o.flag);
        EXPECT_EQ(one.size1, o.size1);
        EXPECT_EQ(one.size2, o.size2);
        EXPECT_EQ(one.res1, o.res1);
        EXPECT_EQ(one.res2, o.res2);
    }
}

TEST_F(ImgInfoTest, AnA4ScanAt400DpiGivesTheExpectedDotsPerMetre) {
    Outputs o;
    ASSERT_EQ(Call2(images / "mono400.tif", o), 1);
    EXPECT_NEAR(o.res1, 15748.03, 0.005);
    EXPECT_NEAR(o.res2, 15748.03, 0.005);
    EXPECT_EQ(o.flag, 1.0);
}

TEST_F(ImgInfoTest, UnreadableFilesLeaveEveryOutputUnchanged) {
    for (const char* name : {"missing.tif", "text.tif", "cut100.tif", "cut.png", "cut.jpg", "empty.png"}) {
        SCOPED_TRACE(name);
        Outputs o, one;
        EXPECT_EQ(Call2(images / name, o), 0);
        EXPECT_EQ(Call1(images / name, one), 0);
        for (const Outputs* x : {&o, &one}) {
            EXPECT_EQ(x->type, kUnsetType);
            EXPECT_EQ(x->flag, kUnset);
            EXPECT_EQ(x->size1, kUnset);
            EXPECT_EQ(x->size2, kUnset);
            EXPECT_EQ(x->res1, kUnset);
            EXPECT_EQ(x->res2, kUnset);
        }
    }
    Outputs o;
    EXPECT_EQ(get2(&o.type, &o.flag, &o.size1, &o.size2, &o.res1, &o.res2, nullptr), 0);
    EXPECT_EQ(o.size1, kUnset);
}

TEST_F(ImgInfoTest, WithoutTheKitOrItsFileTypeEntryBothExportsGiveFalse) {
    const fs::path com = karvo_testing::BuildModuleDir() / "IK6COM.so";
    const fs::path file = karvo_testing::BuildModuleDir() / "IK6FILE.so";
    const fs::path noentry = karvo_testing::BuildDir() / "imagekit-variants" / "noentry" / "IK6FILE.so";
    ASSERT_TRUE(fs::exists(noentry));
    struct Case {
        const char* what;
        std::vector<fs::path> kit;
        unsigned char result;
    } cases[] = {
        {"no kit", {}, 0},
        {"only the common module", {com}, 0},
        {"a file module without IKFileType", {com, noentry}, 0},
        {"only the file module", {file}, 1},
        {"the whole kit", {com, file}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseModuleFolder(c.kit);
        Outputs o, one;
        EXPECT_EQ(Call2(images / "mono400.tif", o), c.result);
        EXPECT_EQ(Call1(images / "mono400.tif", one), c.result);
        EXPECT_EQ(o.size1, c.result ? 3508 : kUnset);
        EXPECT_EQ(one.flag, c.result ? 1.0 : kUnset);
    }
}

// Counts the entries of a /proc listing of this process.
size_t OpenDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}
// Mappings of files (libraries and other mapped objects); anonymous memory is
// left out, since the allocator (and a sanitizer's) maps it as it pleases.
size_t MappedFiles(const std::string& only = "") {
    std::ifstream in("/proc/self/maps");
    size_t n = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" /") != std::string::npos && line.find(only) != std::string::npos) ++n;
    }
    return n;
}

TEST_F(ImgInfoTest, RepeatedCallsLeaveDescriptorsAndMappingsAsTheyWere) {
    Outputs o;
    ASSERT_EQ(Call2(images / "mono300x600.tif", o), 1);  // the kit keeps the image libraries loaded
    const size_t fds = OpenDescriptors(), maps = MappedFiles();
    const fs::path files[] = {images / "mono300x600.tif", images / "cut100.tif", images / "missing.tif",
                              images / "gray.jpg",        images / "mono.png",   images / "bmp1.bmp"};
    int good = 0;
    for (int i = 0; i < 10000; ++i) good += Call2(files[i % 6], o);
    EXPECT_EQ(good, 10000 / 6 * 4 + 2);
    EXPECT_EQ(OpenDescriptors(), fds);
    EXPECT_EQ(MappedFiles(), maps);
    // Every load was freed: no module of the kit is left in the process.
    EXPECT_EQ(MappedFiles("/IK6FILE.so"), 0u);
    EXPECT_EQ(MappedFiles("/IK6COM.so"), 0u);
}

}  // namespace
