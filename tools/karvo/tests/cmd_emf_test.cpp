// `karvo emf` end to end: the record listing of a metafile, its conversion into
// drawing elements through EmfConv, and a file that is no metafile refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "karvo_run.h"
#include "karvo_testing/host_root.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;

// A metafile from 32-bit words: the header (frame 0,0-1000,1000), the records
// given as {type, payload words...}, then EOF. Written by hand so that this
// test shares nothing with the reader it checks.
std::string Metafile(const std::vector<std::vector<int32_t>>& records) {
    std::vector<int32_t> w = {1, 88, 0, 0, 100, 100, 0, 0, 1000, 1000, 0x464D4520, 0x10000, 0, 0, 1, 0, 0, 0,
                              100, 100, 10, 10};
    for (const auto& r : records) {
        w.push_back(r[0]);
        w.push_back(static_cast<int32_t>(4 * (r.size() + 1)));
        w.insert(w.end(), r.begin() + 1, r.end());
    }
    w.insert(w.end(), {14, 20, 0, 0, 20});
    w[12] = static_cast<int32_t>(w.size() * 4);        // nBytes
    w[13] = static_cast<int32_t>(records.size() + 2);  // nRecords
    return std::string(reinterpret_cast<const char*>(w.data()), w.size() * 4);
}

class KarvoEmf : public KarvoRun {
protected:
    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path p = root_.path() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    bool Shows(const std::string& text) const { return out_.find(text) != std::string::npos; }
};

TEST_F(KarvoEmf, ShowsRecordsAndConvertsThem) {
    // POLYPOLYLINE16 of two 2-point lists (16-bit points packed in one word), ELLIPSE.
    const fs::path file = Write("pic.emf", Metafile({{90, 0, 0, 0, 0, 2, 4, 2, 2, 0, 0x50005, 0x90009, 0x10001},
                                                     {42, 0, 0, 20, 20}}));
    ASSERT_EQ(Run({"emf", "show", file.string()}), 0);
    EXPECT_TRUE(Shows("4 records"));
    EXPECT_TRUE(Shows("1 POLYPOLYLINE16 size"));
    EXPECT_TRUE(Shows("2 ELLIPSE size 24: 0 0 20 20"));
    ASSERT_EQ(Run({"emf", "todem", file.string()}), 0);
    EXPECT_TRUE(Shows("BLOCK 1 kind=1 flags=128"));
    EXPECT_TRUE(Shows("POLYLINE code=65"));
    EXPECT_TRUE(Shows("FCIRCLE code=148"));
}

TEST_F(KarvoEmf, RecordsASampleDrawingThatReadsBackAndConverts) {
    ASSERT_EQ(Run({"emf", "record", "C:\\REC.EMF"}), 0);
    ASSERT_TRUE(fs::exists(root_.DriveC() / "REC.EMF"));
    ASSERT_EQ(Run({"emf", "show", "C:\\REC.EMF"}), 0);
    for (const char* record : {"POLYPOLYLINE16", "ELLIPSE", "ARC", "CHORD", "EXTCREATEFONTINDIRECTW", "EXTTEXTOUTW",
                               "SETWORLDTRANSFORM", "MODIFYWORLDTRANSFORM", "EOF"})
        EXPECT_TRUE(Shows(std::string(" ") + record + " size")) << record;
    ASSERT_EQ(Run({"emf", "todem", "C:\\REC.EMF"}), 0);
    EXPECT_TRUE(Shows("elements=9"));
    EXPECT_TRUE(Shows("LINE code=10"));  // the chord's line
    EXPECT_TRUE(Shows("CIRCLE code=20"));
    // A folder that does not exist: a clear error, nothing written.
    EXPECT_EQ(Run({"emf", "record", "C:\\NOWHERE\\REC.EMF"}), 1);
}

TEST_F(KarvoEmf, RefusesWhatIsNoMetafile) {
    const fs::path file = Write("text.emf", "plain text, no metafile");
    EXPECT_EQ(Run({"emf", "show", file.string()}), 1);
    EXPECT_EQ(Run({"emf", "todem", file.string()}), 1);
    EXPECT_EQ(Run({"emf", "paint", file.string()}), 2);
}

}  // namespace
