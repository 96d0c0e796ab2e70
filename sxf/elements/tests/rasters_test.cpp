// The raster converters through whole conversions of drafts built in the
// test, with TIFF files drawn by Debian's PIL (python3-pil) and their sizes
// and resolutions confirmed by GDAL's gdalinfo: the frame in millimetres,
// the rejections, a second raster, the copy beside the SXF file under each
// copy mode, and the background raster at its offset.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "draftdb/draftdb.h"
#include "karvo_testing/python.h"
#include "owl/scripted_user.h"
#include "sxf/SxfConverter.h"
#include "sxf_test_util.h"
#include "win/runtime.h"
#include "win/user.h"

namespace {

namespace fs = std::filesystem;

// This is the layer transform given to every layer defined below. Under it, a raster frame comes
// out in millimetres derived only from pixels, resolution, offset and scales.
constexpr lay_trans kPaper{0, 0, 1000, 1000, 0, 1, 1, 0, 0};

// Draws a TIFF with PIL: mode "1" (monochrome) or "L" (grey), size and dpi.
bool MakeTiff(const fs::path& file, const char* mode, int w, int h, int dpi) {
    // The script saves straight to the path, so the folders are made first.
    fs::create_directories(file.parent_path());
    win::ProgramRun run;
    // The script creates an image of the given mode and size, filled with value 1, and saves it
    // with the same dpi on both axes. The arguments after the script are read as sys.argv[1] to
    // sys.argv[5] in the order listed.
    run.argv = {karvo_testing::Python3(), "-c",
                "import sys\nfrom PIL import Image\n"
                "im = Image.new(sys.argv[1], (int(sys.argv[2]), int(sys.argv[3])), 1)\n"
                "im.save(sys.argv[5], dpi=(int(sys.argv[4]), int(sys.argv[4])))\n",
                mode, std::to_string(w), std::to_string(h), std::to_string(dpi), file.string()};
    // Success needs both a zero exit code and the file on disk.
    return win::RunProgram(run) == 0 && fs::exists(file);
}

// What gdalinfo says of a file (empty when it cannot run).
std::string GdalInfo(const fs::path& file) {
    win::ProgramRun run;
    run.argv = {"/usr/bin/gdalinfo", file.string()};
    // gdalinfo's output goes to a file beside the image, and that file is read back.
    run.stdout_file = file.string() + ".gdalinfo";
    // A failed run gives an empty string, and callers then skip their format checks.
    if (win::RunProgram(run) != 0) return {};
    return sxf_test::ReadText(run.stdout_file);
}

class RastersTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    // This is the report file that the converter writes and User reads. Tests remove it before
    // each conversion, so a missing key means this conversion did not write it.
    std::string report = (root.DriveC() / "report.ini").string();
    DBCB cb{};

    void SetUp() override {
        // The test is skipped, not failed, when Python or its PIL module is missing, because every
        // test draws its images with it.
        if (!fs::exists("/usr/bin/python3") || !karvo_testing::PythonHasModule("PIL"))
            GTEST_SKIP() << "python3-pil is not installed";
        // Reset clears scripted answers and recorded boxes, so earlier tests cannot affect the box
        // counts checked below.
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        // The converter writes into C:\OUT, so that folder must exist before any conversion.
        fs::create_directories(root.DriveC() / "OUT");
        // Every test starts with a draft open on cb, a 420 by 297 frame, and layer 1 named A.
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\T.DRF", 0), 0);
        SET_PFRAME(cb, 0, 0, 420, 297);
        DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
    }
    fs::path Host(const std::string& relative) { return root.DriveC() / relative; }
    // A pasted raster of `path` at (dx, dy) pixels with scales and rotation.
    void Raster(const std::string& path, int32_t dx = 0, int32_t dy = 0, double sx = 1, double sy = 1,
                double angle = 0) {
        // The record is zeroed first, so every field not set here is zero.
        image_rec m{};
        m.pkd = PKD_BITMAP;
        m.layno = 1;
        m.vfno = 1;
        m.dx = dx;
        m.dy = dy;
        m.clip.clip_kind = NON_Clip;
        m.mono = 1;
        m.sclh = sy;
        m.sclw = sx;
        m.ang = angle;
        // snprintf cuts a path that is too long for the field and always terminates it. The
        // name-length test fills the field with memcpy instead, to leave no terminator.
        std::snprintf(m.path, sizeof m.path, "%s", path.c_str());
        // DB_EOF followed by DB_PUT appends the record at the end of the draft.
        DB_EOF(cb);
        DB_PUT(cb, &m, sizeof m);
    }
    std::string Convert(const std::function<void(SxfConverter&)>& between = nullptr) {
        // Convert saves and closes the draft, so a test that converts again must reopen it and
        // rebuild the frame and layer first.
        EXPECT_EQ(DB_SAVE_LONG(cb), 0);
        DB_CLOSE(cb);
        SxfConverter c(nullptr, "C:\\T.DRF", "C:\\OUT\\T.SFC", 1, "", report);
        EXPECT_EQ(c.ReadDraft(), 0);
        // The hook runs after the draft is read and before the SXF file is written, which is where
        // tests change the settings.
        if (between) between(c);
        EXPECT_EQ(c.WriteSxf(), 0);
        // The trace holds the records the converter wrote, and tests search it as text.
        return sxf_test::ReadTrace();
    }
    std::optional<std::string> User(const std::string& key) {
        return sxf_test::ReportValue(report, "USER", key);
    }
};

TEST_F(RastersTest, FrameInMillimetresFromPixelsAndResolution) {
    const fs::path tif = Host("IMG/A.TIF");
    ASSERT_TRUE(MakeTiff(tif, "1", 2000, 1000, 400));
    std::string info = GdalInfo(tif);
    // The format checks run only when gdalinfo produced output.
    if (!info.empty()) {
        EXPECT_NE(info.find("Size is 2000, 1000"), std::string::npos) << info;
        EXPECT_NE(info.find("TIFFTAG_XRESOLUTION=400"), std::string::npos) << info;
        EXPECT_NE(info.find("TIFFTAG_RESOLUTIONUNIT=2 (pixels/inch)"), std::string::npos) << info;
    }
    struct Case {
        const char* what;
        int32_t dx, dy;
        double sx, sy, angle;
        const char* frame;
    };
    // 2000 px at 400 dpi is 5 in, or 127 mm, and 1000 px is 63.5 mm. With offset (400, 800) px and
    // scales (0.5, 2), the frame starts at (25.4, 50.8) mm and spans 63.5 by 127 mm, ending at
    // 88.9 and 177.8. Turned a quarter, the width runs up y to 127 and the height runs to -63.5 in
    // x.
    const Case cases[] = {
        {"2000 x 1000 at 400 dpi", 0, 0, 1, 1, 0,
         "n=5 x=(0.000000,0.000000,127.000000,127.000000,0.000000) "
         "y=(0.000000,63.500000,63.500000,0.000000,0.000000)"},
        {"offset and scales", 400, 800, 0.5, 2, 0,
         "n=5 x=(25.400000,25.400000,88.900000,88.900000,25.400000) "
         "y=(50.800000,177.800000,177.800000,50.800000,50.800000)"},
        {"turned a quarter about its origin", 0, 0, 1, 1, M_PI / 2,
         "n=5 x=(0.000000,-63.500000,-63.500000,0.000000,0.000000) "
         "y=(0.000000,0.000000,127.000000,127.000000,0.000000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reopens the draft that the previous Convert closed, then rebuilds the frame
        // and the layer.
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\T.DRF", 0), 0);
        SET_PFRAME(cb, 0, 0, 420, 297);
        DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
        Raster("C:\\IMG\\A.TIF", c.dx, c.dy, c.sx, c.sy, c.angle);
        // Each case removes the report, so the absence checks below concern only this case's
        // conversion.
        fs::remove(report);
        std::string trace = Convert();
        // In every case the locate stays at the origin with angle 0 and ratio 1, because the frame
        // already carries the offset, scales and rotation.
        EXPECT_NE(trace.find("ASSEMBLY sfig_org name=\"$$RASTER$$A.TIF\" flag=3"), std::string::npos) << trace;
        EXPECT_NE(trace.find("color=4 type=1 width=1 " + std::string(c.frame)), std::string::npos) << trace;
        EXPECT_NE(trace.find("FEATURE SFIG_LOCATE layer=0 name=\"$$RASTER$$A.TIF\" at=0.000000,0.000000 angle=0.000000 "
                             "ratio=1.000000,1.000000"),
                  std::string::npos);
        // A raster that is written leaves neither a refusal line nor a raster line in the report.
        EXPECT_FALSE(User("REFUSED_1"));
        EXPECT_FALSE(User("RASTER_1"));
        DB_CLOSE(cb);
    }
}

TEST_F(RastersTest, EachRejectionIsReportedAndWritesNothing) {
    // GREY is a grey-scale image, BROKEN holds plain text, and PIC.BMP is drawn by the same helper
    // under a .BMP name. NONE.TIF is never created.
    ASSERT_TRUE(MakeTiff(Host("IMG/GREY.TIF"), "L", 20, 10, 100));
    if (std::string info = GdalInfo(Host("IMG/GREY.TIF")); !info.empty()) {
        EXPECT_NE(info.find("Type=Byte, ColorInterp=Gray"), std::string::npos) << info;
    }
    std::ofstream(Host("IMG/BROKEN.TIF")) << "not an image";
    ASSERT_TRUE(MakeTiff(Host("IMG/PIC.BMP"), "1", 20, 10, 100));
    struct Case {
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {"C:\\IMG\\NONE.TIF", "ラスタファイル｢C:\\IMG\\NONE.TIF｣はファイルが存在しない為、無視しました。"},
        {"C:\\IMG\\BROKEN.TIF",
         "ラスタファイル｢C:\\IMG\\BROKEN.TIF｣はファイル情報が取得できなかった為、無視しました。"},
        {"C:\\IMG\\GREY.TIF", "ラスタファイル｢C:\\IMG\\GREY.TIF｣はモノクロで無い為、無視しました。"},
        {"C:\\IMG\\PIC.BMP", "ラスタファイル｢C:\\IMG\\PIC.BMP｣はTIFFファイルで無い為、無視しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\T.DRF", 0), 0);
        SET_PFRAME(cb, 0, 0, 420, 297);
        DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
        Raster(c.file);
        fs::remove(report);
        std::string trace = Convert();
        // Each rejection writes exactly one RASTER_1 line and no second line, and no raster figure
        // reaches the trace.
        EXPECT_EQ(User("RASTER_1"), c.text);
        EXPECT_FALSE(User("RASTER_2"));
        EXPECT_EQ(trace.find("$$RASTER$$"), std::string::npos);
        // The raster was the draft's only element: the sheet stays empty, and the report says so.
        EXPECT_EQ(User("SHEET_1"), "出力できる図形が無い為、図形の無い用紙を出力しました。");
        DB_CLOSE(cb);
    }
}

TEST_F(RastersTest, NameFillingItsWholeFieldEndsWithinIt) {
    // 256 bytes of name and a 257th that is no terminator: the name is the
    // 256 bytes, and the figure's name stays within its field.
    const std::string name = std::string(245, 'A') + ".TIF";
    ASSERT_TRUE(MakeTiff(Host("IMG/" + name), "1", 20, 10, 100));
    image_rec m{};
    m.pkd = PKD_BITMAP;
    m.layno = 1;
    m.vfno = 1;
    m.clip.clip_kind = NON_Clip;
    m.sclh = m.sclw = 1;
    // The 7 characters of the folder plus the 249 of the name make 256. The trailing X is the
    // 257th byte, which fills the field.
    const std::string path = "C:\\IMG\\" + name + "X";
    ASSERT_EQ(path.size(), sizeof m.path);
    // memcpy copies the whole field, which leaves no terminator in it.
    std::memcpy(m.path, path.data(), sizeof m.path);
    DB_EOF(cb);
    DB_PUT(cb, &m, sizeof m);
    std::string trace = Convert();
    EXPECT_FALSE(User("RASTER_1"));
    const size_t at = trace.find("ASSEMBLY sfig_org name=\"$$RASTER$$AAAA");
    ASSERT_NE(at, std::string::npos) << trace;
    // 24 is the length of `ASSEMBLY sfig_org name="`, so at + 24 is the name's first character and
    // end - (at + 24) is the name's length.
    const size_t end = trace.find('"', at + 24);
    EXPECT_LE(end - (at + 24), 256u);
    // 20 px at 100 dpi is 0.2 in, or 5.08 mm. This shows the file was found and read under the
    // shortened name.
    EXPECT_NE(trace.find("n=5 x=(0.000000,0.000000,5.080000,5.080000,0.000000)"), std::string::npos) << trace;
}

TEST_F(RastersTest, OnlyTheFirstOfTwoRastersIsWritten) {
    ASSERT_TRUE(MakeTiff(Host("IMG/A.TIF"), "1", 20, 10, 100));
    ASSERT_TRUE(MakeTiff(Host("IMG/B.TIF"), "1", 20, 10, 100));
    // Both files exist and are valid. Only A, the earlier record, is written, and the report names
    // it.
    Raster("C:\\IMG\\A.TIF");
    Raster("C:\\IMG\\B.TIF");
    std::string trace = Convert();
    EXPECT_NE(trace.find("name=\"$$RASTER$$A.TIF\""), std::string::npos);
    EXPECT_EQ(trace.find("$$RASTER$$B.TIF"), std::string::npos);
    EXPECT_EQ(User("RASTER_1"), "複数のラスタが見つかりました。そのうち｢C:\\IMG\\A.TIF｣を出力しました。");
}

TEST_F(RastersTest, CopyBesideTheSxfFile) {
    ASSERT_TRUE(MakeTiff(Host("IMG/A.TIF"), "1", 20, 10, 100));
    const std::string copied = "ラスタファイル｢C:\\IMG\\A.TIF｣を｢C:\\OUT\\A.TIF｣にコピーしました。";
    const std::string kept = "ラスタファイル｢C:\\IMG\\A.TIF｣は｢C:\\OUT\\A.TIF｣に同名ファイルが存在する為、コピーしませんでした。";
    const std::string read_only =
        "ラスタファイル｢C:\\IMG\\A.TIF｣を｢C:\\OUT\\A.TIF｣へのコピーに失敗しました。書き込み先ファイルに読み取り専用属性がついています。";
    // None leaves the box unscripted; Yes and No are scripted answers.
    enum Answer { None, Yes, No };
    struct Case {
        const char* what;
        bool copy;
        int mode;
        bool existing, read_only;
        Answer answer;
        bool replaced;
        std::string text;  // empty: no report line
        bool asked;
    };
    // Mode 1 replaces an existing target, mode 2 keeps it silently, and mode 3 asks and keeps it
    // unless the answer is Yes. A read-only target makes the mode 1 copy fail and keeps its old
    // content.
    const Case cases[] = {
        {"copy off", false, 1, false, false, None, false, "", false},
        {"no target yet", true, 2, false, false, None, true, copied, false},
        {"mode 2 keeps the target", true, 2, true, false, None, false, "", false},
        {"mode 3 answered Yes", true, 3, true, false, Yes, true, copied, true},
        {"mode 3 answered No", true, 3, true, false, No, false, kept, true},
        {"mode 3 unattended keeps the target", true, 3, true, false, None, false, kept, true},
        {"mode 1 replaces", true, 1, true, false, None, true, copied, false},
        {"read-only target", true, 1, true, true, None, false, read_only, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        if (c.answer != None)
            owl::ScriptedUser().AnswerMessageBox(c.answer == Yes ? IDYES : IDNO, "ラスタファイル上書き確認", "上書きしますか");
        const fs::path target = Host("OUT/A.TIF");
        // A target left read-only by the previous case gets owner write permission back before it
        // is removed.
        if (fs::exists(target)) fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
        fs::remove(target);
        if (c.existing) {
            std::ofstream(target) << "old";
            // Removing every permission makes the target read-only for the copy.
            if (c.read_only) fs::permissions(target, fs::perms::all, fs::perm_options::remove);
        }
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\T.DRF", 0), 0);
        SET_PFRAME(cb, 0, 0, 420, 297);
        DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
        Raster("C:\\IMG\\A.TIF");
        fs::remove(report);
        // The copy settings are changed through the hook, after the draft is read.
        std::string trace = Convert([&](SxfConverter& conv) {
            conv.MutableSettings().raster_copy = c.copy;
            conv.MutableSettings().copy_mode = c.mode;
        });
        // The figure is written whether or not the file was copied.
        EXPECT_NE(trace.find("name=\"$$RASTER$$A.TIF\""), std::string::npos);
        EXPECT_EQ(User("RASTER_1"), c.text.empty() ? std::nullopt : std::optional<std::string>(c.text));
        // A replaced target has the source's size, a kept target still reads "old", and otherwise
        // no file appears.
        if (c.replaced) {
            EXPECT_EQ(fs::file_size(target), fs::file_size(Host("IMG/A.TIF")));
        } else if (c.existing) {
            EXPECT_EQ(sxf_test::ReadText(target), "old");
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        // Exactly one box appears when mode 3 meets an existing target; otherwise none appears.
        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes[0].caption, "ラスタファイル上書き確認");
            EXPECT_EQ(boxes[0].text,
                      "ラスタファイルコピー先に既に同名ファイルが存在します。\n\n「C:\\OUT\\A.TIF」\n\n\n上書きしますか？");
            EXPECT_EQ(boxes[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
            // In the unattended case the box is recorded but not answered by the script, and the
            // target is kept.
            EXPECT_EQ(boxes[0].scripted, c.answer != None);
        }
        DB_CLOSE(cb);
    }
    // The last case leaves a read-only target, so write permission is restored after the loop.
    fs::permissions(Host("OUT/A.TIF"), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(RastersTest, SameFolderCopiesNothing) {
    // The image sits in OUT itself, the folder the SXF file is written to.
    ASSERT_TRUE(MakeTiff(Host("OUT/A.TIF"), "1", 20, 10, 100));
    // The same folder spelt another way is still the same folder.
    Raster("C:\\OUT\\..\\OUT\\A.TIF");
    std::string trace = Convert([](SxfConverter& conv) {
        conv.MutableSettings().raster_copy = true;
        conv.MutableSettings().copy_mode = 1;
    });
    EXPECT_NE(trace.find("name=\"$$RASTER$$A.TIF\""), std::string::npos);
    // Source and target resolve to the same folder, so nothing is copied and no report line is
    // written.
    EXPECT_FALSE(User("RASTER_1"));
}

TEST_F(RastersTest, BackgroundRasterAtItsOffset) {
    ASSERT_TRUE(MakeTiff(Host("IMG/BACK.TIF"), "1", 2000, 1000, 400));
    // The background raster is placed at (400, 800) px, the same offset as the pasted-raster case.
    DB_BACKIMG_PUT(cb, "C:\\IMG\\BACK.TIF", 400, 800, 1, 0, 0, 0);
    std::string trace = Convert([](SxfConverter& conv) { conv.MutableSettings().raster_copy = true; });
    EXPECT_NE(trace.find("ASSEMBLY sfig_org name=\"$$RASTER$$BACK.TIF\" flag=3"), std::string::npos) << trace;
    // 2000 by 1000 px at 400 dpi is 127 by 63.5 mm. Adding the offset of 25.4 and 50.8 mm puts the
    // far corners at 152.4 and 114.3.
    EXPECT_NE(trace.find("n=5 x=(25.400000,25.400000,152.400000,152.400000,25.400000) "
                         "y=(50.800000,114.300000,114.300000,50.800000,50.800000)"),
              std::string::npos)
        << trace;
    // The frame holds the offset; the figure itself is placed untransformed.
    EXPECT_NE(trace.find("FEATURE SFIG_LOCATE layer=0 name=\"$$RASTER$$BACK.TIF\" at=0.000000,0.000000 angle=0.000000 "
                         "ratio=1.000000,1.000000"),
              std::string::npos)
        << trace;
    // With raster_copy on and no target yet, the file is copied beside the SXF file and the copy
    // is reported.
    EXPECT_EQ(User("RASTER_1"), "ラスタファイル｢C:\\IMG\\BACK.TIF｣を｢C:\\OUT\\BACK.TIF｣にコピーしました。");
    EXPECT_TRUE(fs::exists(Host("OUT/BACK.TIF")));
    EXPECT_FALSE(User("REFUSED_1"));
}

}  // namespace
