// The VXR reader takes back what writers write: a drawing name with blanks
// inside, image paths with blanks and (quoted) commas, images clipped by a
// circle, texts up to what a quoted field holds; a font name the draft
// cannot register stops the read instead of giving texts another font, and
// a font name is cut only at a character start.
#include "drfcnv/file_srv.h"
#include "vxrin_fixture.h"

namespace {
using Lines = std::vector<std::string>;

TEST_F(VxrInDraft, NamesAndImagePathsKeepTheirBlanksAndCommas) {
    const struct {
        std::string zumen, name;
    } names[] = {
        {"ZUMEN,Plan A 1,0,0,420,297", "Plan A 1"},
        {"ZUMEN , Plan，A 1 , 0 , 0 , 420 , 297", "Plan，A 1"},
        {"ZUMEN,,0,0,420,297", std::string(16, ' ')},
    };
    for (const auto& c : names) {
        Fresh();
        ASSERT_EQ(Read({c.zumen}), 0) << c.zumen;
        std::string name;
        ASSERT_TRUE(GET_GNAME_EX(cb_, 0, name));
        EXPECT_EQ(name, c.name) << c.zumen;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        GET_PFRAME(cb_, x0, y0, x1, y1);
        EXPECT_EQ(x1, 420) << c.zumen;
        EXPECT_EQ(y1, 297) << c.zumen;
    }

    const struct {
        std::string field, path;  // as written; as read (empty: no image)
    } paths[] = {
        {"C:\\My Pictures\\a 1.bmp", "C:\\My Pictures\\a 1.bmp"},
        {"\"C:\\My Pictures\\paste,2.bmp\"", "C:\\My Pictures\\paste,2.bmp"},
        {" \"C:\\A,B.BMP\" ", "C:\\A,B.BMP"},
        {"\"C:\\A,B.BMP\"X", ""},  // text after the closing quote
        {"\"C:\\A,B.BMP", ""},     // no closing quote
    };
    for (const auto& c : paths) {
        SCOPED_TRACE(c.field);
        Fresh();
        ASSERT_EQ(Read({"BIMG," + c.field + ",100,200,1,1,2,3",
                        "PIMG," + c.field + ",640,480,0,0,0,0,1.5,2,0.25,0,1,2,30,40,0.125"}),
                  0);
        std::string back;
        int32_t dx = 0, dy = 0;
        uint8_t mono = 0, R = 0, G = 0, B = 0;
        const auto images = Records();
        if (c.path.empty()) {
            EXPECT_FALSE(DB_BACKIMG_GET(cb_, back, dx, dy, mono, R, G, B));
            EXPECT_TRUE(images.empty());
            continue;
        }
        ASSERT_TRUE(DB_BACKIMG_GET(cb_, back, dx, dy, mono, R, G, B));
        EXPECT_EQ(back, c.path);
        EXPECT_EQ(dy, 200);
        ASSERT_EQ(images.size(), 1u);
        const auto img = images[0].As<image_rec>();
        EXPECT_STREQ(img.path, c.path.c_str());
        EXPECT_EQ(img.dx, 640);
        EXPECT_EQ(img.clip.clip_kind, RECT_Clip);
        EXPECT_EQ(img.clip.rect.h, 40);
        EXPECT_EQ(img.clip.rect.ang, 0.125);
        EXPECT_EQ(img.sclh, 1.5);
    }
}

TEST_F(VxrInDraft, AnImageClippedByACircleIsRead) {
    ASSERT_EQ(Read({"PIMG,C:\\IMG\\A.BMP,640,480,1,4,5,6,1.00000,1.00000,0.50000,1,5,6,7",
                    "PIMG,C:\\IMG\\A.BMP,640,480,1,4,5,6,1.00000,1.00000,0.50000,1,5,6"}),
              0);
    const auto r = Records();
    ASSERT_EQ(r.size(), 1u);  // the second lacks its radius
    const auto img = r[0].As<image_rec>();
    EXPECT_EQ(img.clip.clip_kind, CIRC_Clip);
    EXPECT_EQ(img.clip.circ.x0, 5);
    EXPECT_EQ(img.clip.circ.y0, 6);
    EXPECT_EQ(img.clip.circ.r0, 7);
    EXPECT_EQ(img.ang, 0.5);
    EXPECT_EQ(img.B, 6);
}

// A text is read to what a quoted field holds (127 bytes), cut at a
// character start past it; one-point texts too, which are not split.
TEST_F(VxrInDraft, TextsAreReadToWhatAQuotedFieldHolds) {
    std::string a64;
    for (int i = 0; i < 64; ++i) a64 += "あ";  // 128 bytes
    const struct {
        std::string text, read;
    } cases[] = {
        {std::string(81, 'x'), std::string(81, 'x')},
        {std::string(127, 'x'), std::string(127, 'x')},
        {std::string(128, 'x'), std::string(127, 'x')},
        {a64, a64.substr(0, 126)},
    };
    for (const auto& c : cases) {
        Fresh();
        ASSERT_EQ(Read({"CMOJI,1,2,\"" + c.text + "\"", "MOJI,0,0,1,0,\"" + c.text + "\""}), 0);
        const auto r = Records();
        ASSERT_EQ(r.size(), 2u) << c.text.size();
        EXPECT_EQ(r[0].bytes.substr(sizeof(cSymbol_rec)), c.read) << c.text.size();
        EXPECT_EQ(r[1].bytes.substr(sizeof(Symbol_rec)), c.read) << c.text.size();
    }
}

// A text cut to a quoted field, and a text whose closing quote the line
// (cut at 255 bytes) no longer holds, which is left out, are counted in the
// log once a read, with the first of each; the figures around them are read.
// A file whose texts fit logs none of it.
TEST_F(VxrInDraft, TextsCutOrLeftOutAreCountedInTheLog) {
    std::string a64, a150;
    for (int i = 0; i < 64; ++i) a64 += "あ";    // 128 bytes
    for (int i = 0; i < 150; ++i) a150 += "あ";  // 300 bytes: the line passes 255
    const struct {
        std::vector<std::string> lines;
        size_t records;
        std::vector<std::string> logged;
    } cases[] = {
        {{"MOJI,0,0,1,0,\"" + std::string(127, 'x') + "\"", "CMOJI,1,2,\"" + a64.substr(0, 126) + "\""},
         2,
         {}},
        {{"MOJI,0,0,1,0,\"" + std::string(128, 'x') + "\"", "CMOJI,1,2,\"" + a64 + "\"",
          "MOJI,0,0,1,0,\"" + a150 + "\"", "LINE,0,0,1,1", "MOJI,0,0,1,0,\"" + a150 + "\""},
         3,
         {"VXR: a text longer than 127 bytes was cut: " + std::string(37, 'x'),  // a log line: 80 bytes
          "VXR: a text was left out, no closing quote: " + a64.substr(0, 36),
          "VXR: 2 x text longer than 127 bytes cut",
          "VXR: 2 x text left out: no closing quote within 255 bytes"}},
    };
    for (const auto& c : cases) {
        Fresh();
        std::string before, log;
        win::ReadWholeFile(LOG_FILE_NAME(), before);
        ASSERT_EQ(Read(c.lines), 0);
        EXPECT_EQ(Records().size(), c.records);
        win::ReadWholeFile(LOG_FILE_NAME(), log);
        log.erase(0, before.size());
        std::vector<std::string> told;
        for (size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
            if (log.compare(at, 5, "VXR: ") == 0) told.push_back(log.substr(at, end - at));
        EXPECT_EQ(told, c.logged);
    }
}

// The draft numbers its fonts up to 32767. A font name past them is refused:
// the texts after it would take a font that is not theirs, so the read stops
// there with 1203 and the log says why; the texts before keep their fonts.
TEST_F(VxrInDraft, AFontNameTheDraftCannotRegisterStopsTheRead) {
    for (int i = 102; i < 32767; ++i) {
        const std::string name = "Held" + std::to_string(i);
        ASSERT_EQ(DB_PUTQOBFONTINFOMATION(cb_, 1, name, name), i);
    }
    std::string before;
    win::ReadWholeFile(LOG_FILE_NAME(), before);
    ASSERT_EQ(Read({"VER,1.03", "FONTEX,Last", "MOJI,0,0,1,0,\"last\"", "FONTEX,Held200",
                    "MOJI,0,0,1,0,\"held\"", "FONTEX,OneTooMany", "MOJI,0,0,1,0,\"lost\"", "LINE,0,0,1,1"}),
              1203);
    const auto r = Records();
    ASSERT_EQ(r.size(), 2u);
    const int16_t expected[] = {32767, 200};
    for (size_t i = 0; i < r.size(); ++i) {
        int16_t pen = 0, font = 0;
        double height = 0;
        GET_ATT_SYMB(cb_, r[i].As<Symbol_rec>().said, pen, font, height);
        EXPECT_EQ(font, expected[i]) << i;
    }
    std::string bytes;
    win::ReadWholeFile(LOG_FILE_NAME(), bytes);
    bytes.erase(0, before.size());
    EXPECT_NE(bytes.find("VXR: the draft's font table is full at FONTEX,OneTooMany"), std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("CODE,Q915,1203\r\n"), std::string::npos) << bytes;
}

// A font name is cut to the 80 bytes the draft's name holds, its short form
// to 12, each at a character start (never before a lone lead byte); a name
// cut short is logged once a read. A comma is the name's own.
TEST_F(VxrInDraft, FontNamesAreCutAtACharacterStart) {
    std::string a50, a39, a5;
    for (int i = 0; i < 50; ++i) a50 += "あ";
    for (int i = 0; i < 39; ++i) a39 += "あ";
    for (int i = 0; i < 5; ++i) a5 += "あ";
    const struct {
        std::string name, read, shortened;
        bool logged;
    } cases[] = {
        {"Font,A", "Font,A", "Font,A", false},
        {std::string(80, 'F'), std::string(80, 'F'), std::string(12, 'F'), false},
        {"A" + a5 + "あ", "A" + a5 + "あ", "A" + a5, false},  // the short form's 12 bytes end inside あ
        {"A" + a50, "A" + a39, "A" + a5, true},               // 101 bytes: the 80 end inside あ
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        std::string before;
        win::ReadWholeFile(LOG_FILE_NAME(), before);
        ASSERT_EQ(Read({"VER,1.03", "FONTEX," + c.name, "MOJI,0,0,1,0,\"a\"", "FONTEX,Other",
                        "FONTEX," + c.name, "MOJI,0,0,1,0,\"b\""}),
                  0);
        const auto r = Records();
        ASSERT_EQ(r.size(), 2u);
        int16_t pen = 0, font[2] = {};
        double height = 0;
        for (size_t i = 0; i < 2; ++i) GET_ATT_SYMB(cb_, r[i].As<Symbol_rec>().said, pen, font[i], height);
        EXPECT_EQ(font[0], font[1]);
        int16_t hankaku = 0, err = 1;
        std::string name1, name2;
        DB_GETQOBFONTINFOMATION(cb_, font[0], hankaku, name1, name2, err);
        ASSERT_EQ(err, 0);
        EXPECT_EQ(name2, c.read);
        EXPECT_EQ(name1, c.shortened);
        std::string log;
        win::ReadWholeFile(LOG_FILE_NAME(), log);
        log.erase(0, before.size());
        // (A log line holds 80 bytes: the name is told as far as they go.)
        const std::string line = "VXR: a font name of " + std::to_string(c.name.size()) +
                                 " bytes was cut to " + std::to_string(c.read.size()) + ": A";
        // Once, though the name came twice.
        const size_t at = log.find(line);
        EXPECT_EQ(at != std::string::npos, c.logged) << log;
        EXPECT_TRUE(at == std::string::npos || log.find(line, at + 1) == std::string::npos) << log;
    }
}
}  // namespace
