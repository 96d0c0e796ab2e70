// `karvo image info` end to end: the bundled scan and PIL-made images through
// ImgInfo loaded by name, a file the kit cannot read, and the demo's path.
#include <filesystem>
#include <string>

#include "image_fixtures.h"
#include "karvo_run.h"

namespace {

namespace fs = std::filesystem;

using KarvoImage = KarvoRun;

TEST_F(KarvoImage, InfoPrintsTheValuesOfGetImageFile2) {
    // The scan is read where it lies under the source tree, not from a copy under the test root.
    const fs::path scan = fs::path(KARVO_SOURCE_DIR) / "imginfo" / "samples" / "scan.tif";
    ASSERT_EQ(Run({"image", "info", scan.string()}), 0) << out_;
    for (const char* expected : {"GETIMAGEFILE2 gave 1 (true)", "type 1 (monochrome)", "flag 1.0",
                                 "first size (y) 3508 pixels, second size (x) 2480 pixels",
                                 "first resolution (y) 15748.031 dots per metre (400.00 dpi)",
                                 "second resolution (x) 15748.031 dots per metre (400.00 dpi)"}) {
        // Each phrase is searched in the whole output, so their order is not checked; 15748.031
        // dots per metre is 400 dpi divided by 0.0254 metres per inch.
        EXPECT_NE(out_.find(expected), std::string::npos) << expected << "\n" << out_;
    }
}

TEST_F(KarvoImage, InfoTellsWhatWasAndWasNotWritten) {
    const fs::path images = root_.path() / "images";
    imagekit_testing::MakeImages(images);
    ASSERT_EQ(Run({"image", "info", (images / "mono300x600.tif").string()}), 0) << out_;
    // 23622.047 dots per metre is 600 / 0.0254, shown as 600.00 dpi.
    EXPECT_NE(out_.find("first size (y) 200 pixels, second size (x) 100 pixels"), std::string::npos) << out_;
    EXPECT_NE(out_.find("first resolution (y) 23622.047 dots per metre (600.00 dpi)"), std::string::npos)
        << out_;

    // Exit code 1 still comes with a full report: the false result, the unwritten flag and a zero
    // resolution.
    EXPECT_EQ(Run({"image", "info", (images / "nores.tif").string()}), 1);
    EXPECT_NE(out_.find("GETIMAGEFILE2 gave 0 (false)"), std::string::npos) << out_;
    EXPECT_NE(out_.find("flag not written"), std::string::npos) << out_;
    EXPECT_NE(out_.find("first resolution (y) 0.000 dots per metre"), std::string::npos) << out_;

    // An unreadable file also gives 1 but prints that nothing was written, while a missing file
    // argument is a usage error, 2.
    EXPECT_EQ(Run({"image", "info", (images / "cut100.tif").string()}), 1);
    EXPECT_NE(out_.find("could not read the file; no output was written"), std::string::npos) << out_;
    EXPECT_EQ(Run({"image", "info"}), 2);
}

TEST_F(KarvoImage, TheDemoStepWritesTheScanIntoTheBinderFolder) {
    ASSERT_EQ(Run({"demo"}), 0) << out_;
    const size_t step = out_.find("== image information");
    ASSERT_NE(step, std::string::npos) << out_;
    // Only the 600 characters from the step's heading are searched, so a match printed by another
    // demo step does not count.
    const std::string shown = out_.substr(step, 600);
    EXPECT_NE(shown.find("C:\\BINDERS\\DEMO\\SCAN.TIF: GETIMAGEFILE2 gave 1 (true)"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("type 1 (monochrome)"), std::string::npos) << shown;
    // The Windows path C:\BINDERS\DEMO\SCAN.TIF maps onto DriveC() under the test root.
    EXPECT_TRUE(fs::is_regular_file(root_.DriveC() / "BINDERS" / "DEMO" / "SCAN.TIF"));
    // The written file is read again from the terminal by its Windows name.
    ASSERT_EQ(Run({"image", "info", "C:\\BINDERS\\DEMO\\SCAN.TIF"}), 0) << out_;
    EXPECT_NE(out_.find("first size (y) 3508 pixels"), std::string::npos) << out_;
}

}  // namespace
