// The bundled sample VXR read through the export, and through the host
// program's `karvo vxr read FILE --dump`: the elements every record kind of
// the sample must give.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "reader_test_util.h"
#include "win/sjis.h"

extern char** environ;

namespace {

using vxrtest::ReaderTest;

std::string SampleBytes() {
    std::ifstream in(std::string(KARVO_SOURCE_DIR) + "/vxr/samples/sample.vxr", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines of the dump (UTF-8) that the sample must give, in the order given.
const char* const kExpected[] = {
    "PAPER A3 (0.000000,0.000000)-(420.000000,297.000000)",
    "DIVBLK mtrx=1 page=1 area=1",
    "MTRX 1 0.000000 2.000000 2.000000 0.000000 0.000000 0.000000",
    // PEN 9: colour 8, width 0; paper millimetres at 1:500, axes swapped.
    "  LINE code=10 layer=1 color=8 color2=8 width=0 lntype=0 page=1 mtrx=1 (10.000000,5.000000) (10.000000,55.000000)",
    "BLOCK 2 kind=16 flags=0 mtrx=1 page=1 group=0 elements=4",
    "(20.000000,9.250000) (20.000000,10.000000)",
    "  ARC code=21 layer=1 color=8 color2=8 width=0 lntype=0 page=1 mtrx=1 (20.000000,30.000000) (25.000000,25.000000) (20.000000,20.000000)",
    "  POLYLINE code=65",
    "  CIRCLE code=20 layer=1 color=8 color2=8 width=0 lntype=0 page=1 mtrx=1 (50.000000,50.000000) r=5.000000",
    "  FCIRCLE code=148",
    // SOU 20 is layer 4; PEN 40 colour 7 width 7; the group holds line and circle.
    "BLOCK 7 kind=16 flags=0 mtrx=1 page=1 group=0 elements=2",
    "  LINE code=10 layer=4 color=7 color2=7 width=7 lntype=0 page=1 mtrx=1 (100.000000,100.000000) (100.000000,110.000000)",
    // The closed polyline as three solid segments.
    "(15.000000,160.000000) (5.000000,150.000000)",
    // SEN 3 against the painter's type 5 pitches: a dashed circle of 20 pieces.
    "BLOCK 11 kind=16 flags=0 mtrx=1 page=1 group=0 elements=20",
};

void ExpectInOrder(const std::string& dump) {
    size_t at = 0;
    for (const char* want : kExpected) {
        size_t hit = dump.find(want, at);
        ASSERT_NE(hit, std::string::npos) << want << "\n" << dump;
        at = hit;
    }
}

TEST_F(ReaderTest, SampleThroughTheExport) {
    char msg[64];
    ASSERT_EQ(ReadExport(SampleBytes(), 1, 2, msg), 0);
    EXPECT_EQ(z->GetDEM()->ElementCount(), 34u);
    ExpectInOrder(sjis::ToUtf8(DumpDrawing(*z)));
    // The line under SOU 0 is not read.
    EXPECT_EQ(DumpDrawing(*z).find("(0.500000,0.500000) (0.000000,0.000000)"), std::string::npos);
}

TEST_F(ReaderTest, SampleThroughTheHostProgram) {
    namespace fs = std::filesystem;
    fs::path karvo = karvo_testing::BuildDir() / "bin" / "karvo";
    if (!fs::exists(karvo)) GTEST_SKIP() << "the host program is not built";
    fs::path out = root.path() / "out.txt";
    std::string sample = std::string(KARVO_SOURCE_DIR) + "/vxr/samples/sample.vxr";
    std::vector<std::string> argv_s = {karvo.string(), "vxr", "read", sample, "--dump"};
    std::vector<char*> argv;
    for (std::string& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    setenv("KARVO_ROOT", root.path().c_str(), 1);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, karvo.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    // The program prints UTF-8; the literal here is CP932.
    EXPECT_NE(text.str().find(sjis::ToUtf8("result 0 (正常に処理しました。), 11 blocks, 34 elements, paper A3")),
              std::string::npos)
        << sjis::ToUtf8(text.str());
    ExpectInOrder(text.str());
}

}  // namespace
