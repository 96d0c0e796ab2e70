// The program `bindfix` run as the README shows: its sample script chooses the
// seeded main data of the demo, shows the management list, checks, repairs,
// checks again and saves; the run
// ends cleanly, the dated log folder holds the backup and both logs, and the
// picture (read back with libpng) shows the management list with its rows.
#include <gtest/gtest.h>
#include <png.h>

#include "karvo_testing/host_root.h"
#include "session_fixture.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/user.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    COLORREF At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
};

bool ReadPng(const std::filesystem::path& file, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

std::string ReadText(const std::filesystem::path& file) {
    std::string bytes;
    win::ReadWholeFile(file.string(), bytes);
    return bytes;
}

TEST(BindfixProgram, AScriptedSessionSavesAndThePictureShowsTheManagementList) {
    karvo_testing::TempHostRoot root;
    const std::string path = "C:\\KARVODEMO\\BINDFIX\\MAIN";
    ASSERT_TRUE(
        bindervault::BuildTree(path, bindervault::DataKind::Main, bindervault::Fault::UnmanagedFolder));
    const auto script = std::filesystem::path(KARVO_SOURCE_DIR) / "bindfix" / "samples" / "session.txt";
    const auto png = root.path() / "main.png", out = root.path() / "out.txt", err = root.path() / "err.txt";
    win::ProgramRun run;
    run.argv = {(karvo_testing::BuildProgramDir() / "bindfix").string(),
                "--root",
                root.path().string(),
                "--script",
                script.string(),
                "--png",
                png.string()};
    run.stdout_file = out;
    run.stderr_file = err;
    ASSERT_EQ(win::RunProgram(run), 0) << ReadText(err);
    EXPECT_EQ(ReadText(err), "");  // every interaction was scripted
    EXPECT_NE(ReadText(out).find(sjis::ToUtf8("[確認] 修復した管理データまたはログを保存しますか？")),
              std::string::npos);

    // One dated folder with the backup and both logs.
    const auto repair = win::MapPath(path + "\\Repair");
    std::vector<std::filesystem::path> days;
    for (const auto& e : std::filesystem::directory_iterator(repair)) days.push_back(e.path());
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].filename().string().size(), 8u);
    const std::string logs = win::UnmapPath(days[0]);
    EXPECT_FALSE(bindfix_testing::Files(logs + "\\管理ﾃﾞｰﾀ.001").empty());
    const std::string log = ReadText(days[0] / "LOG.TXT");
    EXPECT_NE(log.find("    結果：1個のエラーがあります。\r\n"), std::string::npos);
    EXPECT_NE(log.find("個のエラーを修復しました。\r\n"), std::string::npos);
    EXPECT_NE(log.find("    結果：異常なし\r\n"), std::string::npos);
    EXPECT_NE(ReadText(days[0] / "BLIST.TXT").find("<管理バインダー数：3>  <実体バインダー数：4>"),
              std::string::npos);

    // The picture: below the caption, the last row of the management list is
    // highlighted (a band of 18 pixels), the two rows above it carry text and
    // the row below it is empty.
    Picture p;
    ASSERT_TRUE(ReadPng(png, p));
    ASSERT_GT(p.width, 500);
    ASSERT_GT(p.height, 400);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const int x = 40;
    int top = -1, bottom = -1;
    for (int y = 60; y < p.height; ++y) {
        if (p.At(x, y) != highlight) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    ASSERT_GT(top, 60);
    EXPECT_EQ(bottom - top + 1, 18);
    auto dark = [&](int from, int to) {
        int n = 0;
        for (int y = from; y < to; ++y)
            for (int xx = 12; xx < p.width / 2; ++xx) {  // right of the frame's edge
                const COLORREF c = p.At(xx, y);
                n += GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
            }
        return n;
    };
    EXPECT_GT(dark(top - 36, top), 200);          // rows 1 and 2
    EXPECT_EQ(dark(bottom + 2, bottom + 18), 0);  // no fourth row
}

}  // namespace
