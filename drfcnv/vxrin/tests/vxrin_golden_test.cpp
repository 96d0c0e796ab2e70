// The drafts the VXR reader makes of three files, byte for byte as recorded:
// the writer's golden file (every record kind the writer writes, with the
// default symbol seats), the hand-written sample of the current-generation
// library, and a file of the forms a hand-edited or foreign file may hold
// (blanks and tabs around fields, signs, exponents, broken numbers, blank and
// overlong lines, LF-only line ends, a last line without its end). Each draft
// is saved and its file compared by a digest; a difference prints the draft.
#include <fstream>
#include <iterator>
#include <sstream>

#include "draftdb/builder.h"
#include "drfcnv/seat.h"
#include "vxrin_fixture.h"

namespace {

// FNV-1a 64 of a file's bytes.
uint64_t Digest(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string OddForms() {
    std::string s;
    for (const char* line :
         {" VER , 1.03 ", "SYMBS,7,\"Def\"", "BPOINT,0.5,0.5", "BRECT,1,1", "PLINE,0,0,1,1", "PARC,0,0,1,1,2,0",
          "PCIRC,0,0,0.5", "SYMBE", "ZUMEN,Plan name,0,0,420,297", "LAY,1,Layer one,0,0,0,1,1,0,0",
          "LAY,2,,0,0,0.1,2,0.5,10,10", "SOU,1", "CLRV,10,20,30", "WIDTHV,35", "SENEX,\"dashed\",2,300,150",
          "FONTEX,ＭＳ 明朝", "MOJISIZE,3.5", "MOJISIZEHI,0.8", "FONTFLAG,B0I1U0", "MOJIPNT,5", "MOJIANG,0.5",
          "LINE, 1 2.5 ,+3,-.5,.25", "LINE,1e3,1E-2,-0.0,0x10", "LINE,inf,nan,1,2", "LINE,--5,+-5,5-,5 5",
          "\tLINE,\t1,2,3,4", "line,1,2,3,4", "L INE,9,8,7,6", "ARC,0,0,1,1,2,0", "CIR,5,5,2", "POLYS", "0,0",
          "1.000001,1.000001", "1.000005,1.000005", "   ", "2,2,extra", " 3 , 3 ", ",4,4", "5", "POLYE",
          "MOJI,0,0,10,0,\"測量 text, with comma\"", "CMOJI,1,2,\"境界\"", "SYMB,7,10,20", "SYMB,12,5,5",
          "SYMB,3,1,1", "HIKI,0,0,1,1,2,2,3,3", "SUNPO,0,0,5,0", "ASUNPO,0,0,1,1,2,0", "CONTAS", "0,0,0.5,0,1",
          "10,5,0.25,0,1", "CONTAE", "CLOTH,50,0,0,0,0,10,2,40,0.3,0,0,10,2", "FILLS", "FILL_CIR,5,5,8",
          "FILL_LINE,0,0,10,0", "FILL_ARC,0,0,5,5,10,0", "FILLE", "PCOL,3", "PPAT,2", "PCIR,1,1,2",
          "SETS,0,\"等高線\"", "CONTAH,2.5", "LINE,0,0,1,1", "SETE", "BPOLYS", "0,0", "1,1", "BPOLYE", "DOWN,7,8",
          "MARK,1,1", "PMK,4", "PMSIZE,2", "YKIND,5", "YPOS,1", "YSIZE,2.5", "SYMBANG,1.25", "SYMBSIZE,3",
          "CMOJIANG,0.3", "CMOJISIZE,5", "BIMG,C:\\IMG\\B.TIF,10,20,1,0,0,0",
          "PIMG,C:\\IMG\\P.TIF,100,80,1,0,0,0,1.0,1.0,0.0,0,0,0,50,40,0.0", "EOV,NEXT"})
        s += std::string(line) + "\r\n";
    s += "LINE,0.1234567890123456789012345678901234567890123456789012345678901234567890123456789012345,1,2,3\n";
    s += "LINE," + std::string(300, '7') + ",1,2,3\r\n";
    s += "MOJI,0,0,1,0,\"" + std::string(250, 'y') + "\"\r\n";
    s += "LINE,1,\r2,3,4\r\r\n";
    s += "POLYS\n1,1\n2,2\nPOLYE\n";
    s += "CIR,0,0,1";  // no line end
    return s;
}

TEST_F(VxrInDraft, DraftsOfThreeFilesAreAsRecorded) {
    ASSERT_TRUE(seat::WriteDefaultSeats());
    const struct {
        const char* name;
        std::string bytes;
        uint64_t digest;
    } cases[] = {
        {"writer's golden file",
         FileBytes(std::string(KARVO_SOURCE_DIR) + "/drfcnv/vxrout/tests/golden/sample.vxr"),
         0x2f3cbd4a4ac7e417},
        {"current-generation sample", FileBytes(std::string(KARVO_SOURCE_DIR) + "/vxr/samples/sample.vxr"),
         0x13a78e72e040bb7a},
        {"odd forms", OddForms(), 0x64bc4f85325a173a},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        Fresh();
        EXPECT_EQ(ReadBytes(c.bytes), 0);
        ASSERT_EQ(DB_SAVE_LONG(cb_), 0);
        const uint64_t digest = Digest(root_.DriveC() / "T.DRF");
        EXPECT_EQ(digest, c.digest);
        if (digest != c.digest) {
            std::ostringstream dump;
            draftdb::Dump("C:\\T.DRF", dump);
            ADD_FAILURE() << std::hex << digest << "\n" << dump.str();
        }
    }
}

}  // namespace
