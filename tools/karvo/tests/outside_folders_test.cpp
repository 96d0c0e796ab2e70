// The user's files in a folder of this machine that is none of the program's
// own folders (a folder under the home folder, say) give what they give in a
// folder under the temporary folders: each command writes its files into
// the folder named, the images beside them, and prints the same, the
// programs the system starts (the distiller, sxfexport) and sxfexport run
// alone included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "karvo_run.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;

class KarvoOutside : public KarvoRun {
protected:
    // ARGS with "@" at the start of an argument standing for FOLDER.
    static std::vector<std::string> In(const fs::path& folder, const std::vector<std::string>& args) {
        std::vector<std::string> out;
        for (const std::string& a : args)
            out.push_back(a.rfind('@', 0) == 0 ? folder.string() + a.substr(1) : a);
        return out;
    }
    // TEXT with FOLDER named "FOLDER".
    static std::string Masked(std::string text, const fs::path& folder) {
        const std::string f = folder.string();
        for (size_t at; (at = text.find(f)) != std::string::npos;) text.replace(at, f.size(), "FOLDER");
        return text;
    }
};

TEST_F(KarvoOutside, CommandsWriteIntoTheFolderNamedWhereverItLies) {
    karvo_testing::OutsideFolder outside;
    if (outside.path().empty()) GTEST_SKIP() << "no folder outside /tmp and $TMPDIR";
    const fs::path samples = fs::path(KARVO_SOURCE_DIR) / "vxr" / "samples";
    const fs::path yes = root_.path() / "yes.txt";
    std::ofstream(yes) << "msgbox | answer=YES | caption=ファイル確認 | times=0\n";
    struct Step {
        const char* what;
        std::vector<std::string> args;
        std::vector<const char*> made;  // files the step makes in the folder
    } steps[] = {
        {"vxr write with its image", {"vxr", "write", "@/w.vxr", "--mode", "0"}, {"w.vxr", "SAMPLE.BMP"}},
        {"vxr copy with its image",
         {"--script", yes.string(), "vxr", "copy", "@/sample103.vxr", "@/c.vxr", "--mode", "0"},
         {"c.vxr", "SAMPL~1.BMP"}},
        {"vxr write through VxrFile", {"vxr", "write", "@/f.vxr", "--lib", "VxrFile"}, {"f.vxr"}},
        {"vxr read into a binder named",
         {"--script", yes.string(), "vxr", "read", "@/sample103.vxr", "--mode", "0", "--binder", "@/vb"},
         {"vb/SAMPL~1.BMP"}},
        {"binder new", {"binder", "new", "@/b"}, {"b/estate.txt", "b/survey.dat"}},
        {"binder show", {"binder", "show", "@/b"}, {}},
        {"unitregout", {"unitregout", "--binder", "@/ub", "--sample", "--out", "@/u.zmd"}, {"u.zmd"}},
        {"clip", {"clip", "copy", "--out", "@/clip"}, {"clip/clip.emf"}},
        {"pdf print through the distiller", {"pdf", "print", "@/p.pdf"}, {"p.pdf"}},
        {"draft sample", {"draft", "sample", "@/s.drf"}, {"s.drf"}},
        {"sxf", {"sxf", "@/s.drf", "@/s.sfc", "-FSFC", "-NT"}, {"s.sfc"}},
    };
    const fs::path here = root_.path() / "here";
    for (const fs::path& folder : {here, outside.path()}) {
        fs::create_directories(folder);
        fs::copy_file(samples / "sample103.vxr", folder / "sample103.vxr");
        fs::copy_file(samples / "sample103.bmp", folder / "sample103.bmp");
    }
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::string said[2];
        for (int i = 0; i < 2; ++i) {
            const fs::path folder = i == 0 ? here : outside.path();
            SCOPED_TRACE(folder.string());
            ASSERT_EQ(Run(In(folder, step.args)), 0) << out_ << err_;
            for (const char* made : step.made) EXPECT_TRUE(fs::is_regular_file(folder / made)) << made;
            said[i] = Masked(out_, folder);
        }
        // The PDF's dates and the ZMD's date and time of writing aside, the
        // runs agree.
        if (std::string(step.what).rfind("pdf", 0) != 0 && std::string(step.what) != "unitregout") {
            EXPECT_EQ(said[0], said[1]);
        }
    }
    // The PIMG records name the images beside the copy.
    std::ifstream in(outside.path() / "c.vxr", std::ios::binary);
    const std::string copy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(copy.find("PIMG," + (outside.path() / "SAMPL~1.BMP").string() + ","), std::string::npos);
    // Nothing of the user's went into the drives instead.
    EXPECT_FALSE(fs::exists(root_.DriveC() / outside.path().relative_path()));

    // Relative names from a folder karvo runs in, and sxfexport alone on
    // files of another folder than the one it runs in.
    cwd_ = outside.path();
    ASSERT_EQ(Run({"vxr", "write", "r.vxr", "--mode", "0"}), 0) << out_ << err_;
    EXPECT_TRUE(fs::is_regular_file(outside.path() / "r.vxr"));
    cwd_.clear();
    win::ProgramRun run;
    run.argv = {(karvo_testing::BuildProgramDir() / "sxfexport").string(),
                (outside.path() / "s.drf").string(), (outside.path() / "alone.sfc").string(), "-FSFC", "-NT"};
    run.working_folder = root_.path() / "work";
    run.extra_env = {"KARVO_ROOT=" + root_.path().string()};
    run.stdout_file = root_.path() / "work" / "sxfexport.out";
    run.stderr_file = root_.path() / "work" / "sxfexport.err";
    EXPECT_EQ(win::RunProgram(run), 0);
    EXPECT_TRUE(fs::is_regular_file(outside.path() / "alone.sfc"));
}

}  // namespace
