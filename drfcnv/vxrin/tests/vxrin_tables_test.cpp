// The VXR reader's tables: named line kinds from their dash segments, a
// record of every kind with its last field missing, the background image's
// fields, and the pre-read's 16-bit record numbers.
#include <fstream>
#include <iterator>

#include "vxrin_fixture.h"

namespace {
using Lines = std::vector<std::string>;

// Each case reads a draft holding version 1.03, one SENEX record and one LINE, then checks the
// current line kind and name that SENEX set and the kind and segment count stored on the line.
// Patterns that match a fixed kind (1 to 5) take its $$SXF name. The same segment count with other
// lengths ("x", "y", "z") gives kind 6 and keeps the given name. Count 0 gives kind 0 with an
// empty name. The odd count 3 gives kind 0 but keeps "odd".
TEST_F(VxrInDraft, NamedLineKindsFromTheirSegments) {
    struct Case {
        const char* line;
        int16_t kind;
        uint8_t segcnt;  // segments kept for the kind (kinds 2 to 6 only)
        const char* name;
    };
    const Case cases[] = {
        {"SENEX,\"dotted\",2,25,150", 1, 0, "$$SXF点線"},  // the fixed dotted line: no segments kept
        {"SENEX,\"dashed\",2,300,100", 2, 2, "$$SXF破線"},
        {"SENEX,\"chain\",4,500,100,50,100", 3, 4, "$$SXF一点鎖線"},
        {"SENEX,\"x\",4,500,100,50,200", 6, 4, "x"},
        {"SENEX,\"chain double dash\",6,500,100,50,100,50,100", 4, 6, "$$SXF二点鎖線"},
        {"SENEX,\"y\",6,500,100,50,100,60,100", 6, 6, "y"},
        {"SENEX,\"long dashed triplicate-dotted\",8,500,100,50,100,50,100,50,100", 5, 8, "$$SXF三点長鎖線"},
        {"SENEX,\"z\",10,200,100,200,100,200,100,200,100,200,100", 6, 10, "z"},
        {"SENEX,\"continuous\",0", 0, 0, ""},
        {"SENEX,\"odd\",3,100,100,100", 0, 0, "odd"},
    };
    for (const auto& c : cases) {
        // Every case starts from Fresh(), since Records() must hold this case's single line only
        // and CUR must show only this case's SENEX.
        Fresh();
        // The VER,1.03 record is needed, since an older file skips SENEX altogether, as the last
        // read of this test shows.
        ASSERT_EQ(Read({"VER,1.03", c.line, "LINE,0,0,1,1"}), 0) << c.line;
        EXPECT_EQ(CUR.CUR_SEN, c.kind) << c.line;
        EXPECT_EQ(CUR.CUR_SENNAM, c.name) << c.line;
        const auto r = Records();
        ASSERT_EQ(r.size(), 1u) << c.line;
        int16_t pen = 0, kind = 0;
        uint8_t segcnt = 0;
        float segs[10] = {};
        std::string name;
        // The detail is looked up through the line's laid attribute. The ten-slot segs array fits
        // the longest pattern in the table, the ten segments of "z".
        GET_ATT_LINE_DETAIL(cb_, r[0].As<line_rec>().laid, pen, kind, segcnt, segs, name);
        EXPECT_EQ(kind, c.kind) << c.line;
        EXPECT_EQ(segcnt, c.segcnt) << c.line;
        // In every case with two or more segments the second length is 100, so one check covers
        // them all, and kind 1's fixed pattern keeps none to check.
        if (c.segcnt >= 2) {
            EXPECT_FLOAT_EQ(segs[1], 1.0f) << c.line;  // 100 hundredths of a millimetre
        }
    }
    // Before version 1.03 the record is not read at all.
    ASSERT_EQ(Read({"SENEX,\"dashed\",2,300,100"}), 0);
    EXPECT_EQ(CUR.CUR_SEN, 0);
}

// Every record kind is read twice: whole it gives one primitive, and one field short it gives
// none. For CLOTH and the short PIMG form, the cut is made by dropping everything from the last
// comma, so "…,2,2" becomes "…,2". PIMG has a second, longer form whose last field is also
// required.
TEST_F(VxrInDraft, ARecordWithAMissingFieldWritesNothing) {
    struct Case {
        std::string whole;  // written
        std::string cut;    // the same record one field short: nothing
    };
    const std::string clothoid = "CLOTH,1,0,0,0,0,5,5,0,0,1,1,2,2";
    const std::string image = "PIMG,C:\\IMG\\A.BMP,0,0,0,0,0,0,1.00,1.00,0.0,-1";
    const Case cases[] = {
        {"DOWN,1,2", "DOWN,1"},
        {"LINE,1,2,3,4", "LINE,1,2,3"},
        {"ARC,0,0,1,1,2,0", "ARC,0,0,1,1,2"},
        {"CIR,5,5,2", "CIR,5,5"},
        {"PCIR,5,5,2", "PCIR,5,5"},
        {"MOJI,0,0,1,0,\"a\"", "MOJI,0,0,1,0"},
        {"CMOJI,1,2,\"a\"", "CMOJI,1,2"},
        {"MARK,1,2", "MARK,1"},
        {"HIKI,0,0", "HIKI,0"},
        {"SUNPO,0,0,5,0", "SUNPO,0,0,5"},
        {"ASUNPO,0,0,1,1,2,0", "ASUNPO,0,0,1,1,2"},
        {clothoid, clothoid.substr(0, clothoid.rfind(','))},
        {"BPOINT,1,2", "BPOINT,1"},
        {image, image.substr(0, image.rfind(','))},
        {"PIMG,C:\\IMG\\A.BMP,0,0,0,0,0,0,1.00,1.00,0.0,0,1,2,3,4,0.0",
         "PIMG,C:\\IMG\\A.BMP,0,0,0,0,0,0,1.00,1.00,0.0,0,1,2,3,4"},
    };
    // Fresh() comes before each read, so the cut record's count of zero is not masked by the whole
    // record read just before.
    for (const auto& c : cases) {
        Fresh();
        ASSERT_EQ(Read({c.whole}), 0) << c.whole;
        EXPECT_EQ(Records().size(), 1u) << c.whole;
        Fresh();
        ASSERT_EQ(Read({c.cut}), 0) << c.cut;
        EXPECT_EQ(Records().size(), 0u) << c.cut;
    }
    // Header records: a layer without its last offset is not defined.
    Fresh();
    // Layer 5 has eight fields after the tag, one short of layer 6's nine.
    ASSERT_EQ(Read({"LAY,5,Road,0,0,0,500,500,0", "LAY,6,Road,0,0,0,500,500,0,0"}), 0);
    std::string name;
    // Only rtn is initialised and compared; the other outputs are just filled by the call.
    int16_t colour, group, kei, rtn = 0;
    lay_trans t{};
    // A nonzero rtn means layer 5 was never defined, while layer 6's complete record gives zero.
    REP_LAYER_EX(cb_, 5, name, colour, group, kei, t, rtn);
    EXPECT_NE(rtn, 0);
    REP_LAYER_EX(cb_, 6, name, colour, group, kei, t, rtn);
    EXPECT_EQ(rtn, 0);
}

// A BIMG record sets the single background image (path, offsets, monochrome flag, colour), which
// DB_BACKIMG_GET reports only when one was stored. Only 1 counts as monochrome, so 2 and -1 become
// 0. Blanks around fields are ignored, and a later record replaces an earlier one. Fewer than
// seven fields after the tag store nothing.
TEST_F(VxrInDraft, BackgroundImage) {
    struct Case {
        Lines lines;
        bool stored;
        const char* path;
        int32_t dx, dy;
        uint8_t mono, R, G, B;
    };
    const Case cases[] = {
        {{"BIMG,C:\\IMG\\B.TIF,10,20,1,255,128,0"}, true, "C:\\IMG\\B.TIF", 10, 20, 1, 255, 128, 0},
        {{"BIMG,C:\\IMG\\B.TIF,10,20,0,1,2,3"}, true, "C:\\IMG\\B.TIF", 10, 20, 0, 1, 2, 3},
        // Only the value 1 is a monochrome image.
        {{"BIMG,C:\\IMG\\B.TIF,10,20,2,1,2,3"}, true, "C:\\IMG\\B.TIF", 10, 20, 0, 1, 2, 3},
        {{"BIMG,C:\\IMG\\B.TIF,-5,7,-1,1,2,3"}, true, "C:\\IMG\\B.TIF", -5, 7, 0, 1, 2, 3},
        {{"BIMG , C:\\IMG\\B.TIF , 1 , 2 , 1 , 4 , 5 , 6"}, true, "C:\\IMG\\B.TIF", 1, 2, 1, 4, 5, 6},
        // A second record replaces the first.
        {{"BIMG,C:\\A.TIF,1,1,0,0,0,0", "BIMG,C:\\B.TIF,2,2,1,0,0,0"}, true, "C:\\B.TIF", 2, 2, 1, 0, 0, 0},
        {{"BIMG,C:\\IMG\\B.TIF,10,20,1,255,128"}, false, "", 0, 0, 0, 0, 0, 0},
        {{"BIMG,C:\\IMG\\B.TIF"}, false, "", 0, 0, 0, 0, 0, 0},
        {{"BIMG,"}, false, "", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Fresh();
        ASSERT_EQ(Read(c.lines), 0) << c.lines[0];
        std::string path;
        int32_t dx = 0, dy = 0;
        // mono starts at 9, a value no case expects, so a stored case passes only if the getter
        // wrote it.
        uint8_t mono = 9, R = 0, G = 0, B = 0;
        ASSERT_EQ(DB_BACKIMG_GET(cb_, path, dx, dy, mono, R, G, B), c.stored) << c.lines[0];
        EXPECT_TRUE(Records().empty()) << c.lines[0];  // the background is no primitive
        // When nothing is stored the outputs are not compared.
        if (!c.stored) continue;
        EXPECT_EQ(path, c.path) << c.lines[0];
        EXPECT_EQ(dx, c.dx) << c.lines[0];
        EXPECT_EQ(dy, c.dy) << c.lines[0];
        EXPECT_EQ(mono, c.mono) << c.lines[0];
        EXPECT_EQ(R, c.R) << c.lines[0];
        EXPECT_EQ(G, c.G) << c.lines[0];
        EXPECT_EQ(B, c.B) << c.lines[0];
    }
}

// Each case writes a VXR text as C:\DEF.VXR, pre-reads it and looks up each wanted symbol's count,
// name and base x. The cases show these rules. The version must be the first record and below 2. A
// figure record ends the pass. A block without BPOINT is refused. A SYMBS inside an open block
// adds nothing, so symbol 5 gains B's PLINE and counts 2. Symbol 0 and a nameless SYMBS are
// refused. PARC with a missing value is dropped while PCIRC counts.
TEST_F(VxrInDraft, PreReadBlockRules) {
    struct Want {
        int16_t symno;
        bool found;
        int16_t count;
        const char* name;
        // Compared with the base x that BPOINT gave.
        double x0;
    };
    struct Case {
        const char* what;
        Lines lines;
        std::vector<Want> want;
    };
    const Lines well = {"SYMBS,5,\"A\"", "BPOINT,0.5,0", "BRECT,1,1", "PLINE,0,0,1,0", "SYMBE"};
    auto with = [](Lines head, const Lines& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const Case cases[] = {
        {"a version 1.03 file", with({"VER,1.03"}, well), {{5, true, 1, "A", 0.5}}},
        {"blanks around the version", with({" VER , 1.01 "}, well), {{5, true, 1, "A", 0.5}}},
        {"no version record first", with({"ZUMEN,,0,0,1,1", "VER,1.03"}, well), {{5, false, 0, "", 0}}},
        {"version 2", with({"VER,2.00"}, well), {{5, false, 0, "", 0}}},
        {"a block without BPOINT: the next block needs only that",
         {"VER,1.03", "SYMBS,5,\"A\"", "BRECT,1,1", "PLINE,0,0,1,0", "SYMBE", "SYMBS,6,\"B\"", "BPOINT,2,3",
          "PLINE,0,0,2,0", "SYMBE"},
         {{5, false, 0, "", 0}, {6, true, 1, "B", 2}}},
        {"a block without SYMBE stays open",
         {"VER,1.03", "SYMBS,5,\"A\"", "BPOINT,0,0", "BRECT,1,1", "PLINE,0,0,1,0", "SYMBS,6,\"B\"",
          "BPOINT,9,9", "BRECT,1,1", "PLINE,0,0,2,0", "SYMBE"},
         {{5, true, 2, "A", 0}, {6, false, 0, "", 0}}},
        {"an open definition at the end keeps no primitive",
         with(with({"VER,1.03"}, well), {"SYMBS,7,\"C\"", "BPOINT,0,0", "BRECT,1,1", "PLINE,0,0,1,0"}),
         {{5, true, 1, "A", 0.5}, {7, true, 0, "C", 0}}},
        {"a figure ends the pass", with({"VER,1.03", "LINE,0,0,1,1"}, well), {{5, false, 0, "", 0}}},
        {"symbol number 0 and a missing name are refused",
         {"VER,1.03", "SYMBS,0,\"Z\"", "SYMBS,4", "BPOINT,0,0", "BRECT,1,1", "PLINE,0,0,1,0", "SYMBE"},
         {{0, false, 0, "", 0}, {4, false, 0, "", 0}}},
        {"a line with EOV is passed over",
         with({"VER,1.03", "EOV,NEXT.T01"}, well),
         {{5, true, 1, "A", 0.5}}},
        {"a primitive with a missing value is left out",
         {"VER,1.03", "SYMBS,5,\"A\"", "BPOINT,0,0", "BRECT,1,1", "PARC,0,0,1,1,2", "PCIRC,0,0,1", "SYMBE"},
         {{5, true, 1, "A", 0}}},
    };
    for (const auto& c : cases) {
        std::string text;
        // Lines end in CR LF.
        for (const auto& l : c.lines) text += l + "\r\n";
        // Written under the root's drives/c so that the pre-read opens it as C:\DEF.VXR.
        root_.WriteFile("drives/c/DEF.VXR", text);
        std::string symb, lsym;
        const bool any = PREREADDEFINIT("C:\\DEF.VXR", symb, lsym);
        bool stored = false;
        for (const auto& w : c.want) {
            // stored ends true if any wanted symbol is found; the return of the pre-read and the
            // name in symb must agree with it.
            stored = stored || w.found;
            // count and bx start at -1, so a found symbol's figures must have been written by the
            // call.
            int16_t seekp = 0, count = -1;
            std::string name;
            double bx = -1, by = -1;
            ASSERT_EQ(PREREADDEFPRMREPBEGIN(seekp, true, w.symno, name, bx, by, count), w.found)
                << c.what << " symbol " << w.symno;
            if (!w.found) continue;
            EXPECT_EQ(count, w.count) << c.what;
            EXPECT_EQ(name, w.name) << c.what;
            EXPECT_DOUBLE_EQ(bx, w.x0) << c.what;
        }
        EXPECT_EQ(any, stored) << c.what;
        EXPECT_EQ(symb, stored ? "VXR_SYMB" : "") << c.what;
        // A pair without definitions leaves no work file behind.
        EXPECT_EQ(std::filesystem::exists(win::MapPath(PREREAD_FILE(true, false))), stored) << c.what;
        // No case here defines a negative symbol number, the kind found with false in the next
        // test, so that pair never gets a file.
        EXPECT_FALSE(std::filesystem::exists(win::MapPath(PREREAD_FILE(false, false)))) << c.what;
        // Called at the end of every case, before the next case's pre-read of a new DEF.VXR.
        PREREADDEFFINISH();
    }
}

// A definition block of symbol `no` with `prims` lines.
std::string Definition(int no, int prims) {
    // The block takes three head lines, then prims PLINEs whose end x runs from 1 to prims, so the
    // last primitive ends at x = prims.
    std::string s =
        "SYMBS," + std::to_string(no) + ",\"S" + std::to_string(no) + "\"\r\nBPOINT,0,0\r\nBRECT,1,1\r\n";
    for (int i = 0; i < prims; ++i) s += "PLINE,0,0," + std::to_string(i + 1) + ",0\r\n";
    return s + "SYMBE\r\n";
}

TEST_F(VxrInDraft, PreReadStopsBeforeRecordNumbersPass32767) {
    // Record numbers of the work files are 16-bit: a definition whose last
    // record would pass 32767 is not stored, nor any definition after it in
    // the same pair; the other pair goes on.
    struct Case {
        const char* what;
        // For example, 32 definitions of 1023 primitives take 32 × 1024 = 32768 records, numbered
        // 0 to 32767.
        std::vector<int> prims;  // per symbol 1, 2, ... (each takes one head record more)
        int stored;              // symbols stored
    };
    const Case cases[] = {
        {"32 definitions fill records 0 to 32767", std::vector<int>(32, 1023), 32},
        {"a 33rd needs record 32768",
         [] {
             // A 33rd definition, even with no primitive, would need record 32768.
             auto v = std::vector<int>(32, 1023);
             v.push_back(0);
             return v;
         }(),
         32},
        {"one too long, and a small one after it",
         [] {
             // 31 × 1024 = 31744 records leave room up to 32767, but 1025 more would end at 32768,
             // so this one and the small one after it are not stored.
             auto v = std::vector<int>(31, 1023);
             v.push_back(1024);
             v.push_back(0);
             return v;
         }(),
         31},
    };
    for (const auto& c : cases) {
        std::string text = "VER,1.03\r\n";
        for (size_t i = 0; i < c.prims.size(); ++i) text += Definition(static_cast<int>(i) + 1, c.prims[i]);
        // Symbol -3 goes to the other pair, which still stores it after the first pair is full.
        // The LINE then ends the pass.
        text += Definition(-3, 2) + "LINE,0,0,1,1\r\n";
        root_.WriteFile("drives/c/DEF.VXR", text);
        std::string symb, lsym;
        ASSERT_TRUE(PREREADDEFINIT("C:\\DEF.VXR", symb, lsym)) << c.what;
        // Four bytes per stored symbol, for example 32 × 4 = 128.
        EXPECT_EQ(std::filesystem::file_size(win::MapPath(PREREAD_FILE(true, true))), 4u * c.stored)
            << c.what;
        int32_t records = 0;
        // One head record plus the primitives per stored symbol; at 27 bytes each, 32768 records
        // make 884736 bytes.
        for (int i = 0; i < c.stored; ++i) records += 1 + c.prims[static_cast<size_t>(i)];
        EXPECT_EQ(std::filesystem::file_size(win::MapPath(PREREAD_FILE(true, false))), 27u * records)
            << c.what;
        int16_t seekp = 0, count = 0;
        std::string name;
        double bx, by;
        // Every symbol is looked up, the refused ones included, and each must be found exactly
        // when it was stored.
        for (int i = 0; i < static_cast<int>(c.prims.size()); ++i) {
            const bool found =
                PREREADDEFPRMREPBEGIN(seekp, true, static_cast<int16_t>(i + 1), name, bx, by, count);
            ASSERT_EQ(found, i < c.stored) << c.what << " symbol " << i + 1;
            if (!found) continue;
            EXPECT_EQ(count, c.prims[static_cast<size_t>(i)]) << c.what;
            EXPECT_EQ(name, "S" + std::to_string(i + 1)) << c.what;
        }
        // The last stored definition reads back to its last primitive.
        ASSERT_TRUE(PREREADDEFPRMREPBEGIN(seekp, true, static_cast<int16_t>(c.stored), name, bx, by, count));
        vxri_def_prim p{};
        for (int k = 0; k < count; ++k) ASSERT_TRUE(PREREADDEFPRMREP(seekp, true, p)) << c.what << " " << k;
        float xe = 0;
        // The third value holds the PLINE's end x as a float's bytes, read here with memcpy.
        // Definition gave the last primitive x = count, for example 1023.
        std::memcpy(&xe, &p.v[2], sizeof xe);
        EXPECT_FLOAT_EQ(xe, static_cast<float>(count)) << c.what;
        // The other pair is looked up with false; its block of two primitives is complete.
        ASSERT_TRUE(PREREADDEFPRMREPBEGIN(seekp, false, -3, name, bx, by, count)) << c.what;
        EXPECT_EQ(count, 2) << c.what;
        PREREADDEFFINISH();
    }
}
}  // namespace
