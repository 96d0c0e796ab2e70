// `karvo convert` between drafts and VXR files: the sample draft goes round
// draft -> VXR -> draft three times (the later files and drafts settle, and
// the first round changes only what is listed), and the hand-written sample
// of the current-generation library reads into the primitives its records
// stand for; a file that unfolds a symbol past the bound and a draft whose
// part inserts itself fail with 1203 and leave the target as it was; a text
// with a quote, a layer of scale 0, names (of the drawing, layers and fonts)
// and image paths with commas and blanks, clips and long texts come back
// whole (or as said); an image path
// no line holds fails the conversion; lines left out are counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "draftdb/draftdb.h"
#include "karvo_run.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

std::string Keyword(const std::string& line) { return line.substr(0, line.find(',')); }

// A VXR file as its header lines and its figures. Each figure is one record
// line (a block joined into one text) preceded by the state it is drawn with:
// the last value of every state record before it. PEN and PCOL are left out
// of the state: the reader numbers its pens from the palette it builds, so
// they come back with other numbers; the colour and width they stand for are
// compared through CLRV and WIDTHV.
struct VxrFigures {
    std::vector<std::string> header;
    std::vector<std::string> figures;
};

const char* const kStateRecords[] = {"SOU",       "SEN",      "SENEX",      "CLRV",     "WIDTHV",   "FONT",
                                     "FONTEX",    "MOJISIZE", "MOJISIZEHI", "FONTFLAG", "MOJIPNT",  "MOJIANG",
                                     "CMOJISIZE", "CMOJIANG", "PMK",        "PMSIZE",   "SYMBSIZE", "SYMBANG",
                                     "YKIND",     "YPOS",     "YSIZE",      "PPAT"};

std::string State(const std::map<std::string, std::string>& state) {
    std::string s = "[";
    for (const auto& [k, v] : state) s += v + ";";
    return s + "] ";
}

VxrFigures Figures(const std::string& text) {
    VxrFigures out;
    std::map<std::string, std::string> state;
    const auto lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string key = Keyword(lines[i]);
        if (key == "VER" || key == "SYSTEM" || key == "ZUMEN" || key == "ZUMENKIND" || key == "LAY") {
            out.header.push_back(lines[i]);
        } else if (key == "PEN" || key == "PCOL") {
            continue;
        } else if (std::find(std::begin(kStateRecords), std::end(kStateRecords), key) !=
                   std::end(kStateRecords)) {
            state[key] = lines[i];
        } else if (key == "POLYS" || key == "BPOLYS" || key == "CONTAS" || key == "FILLS" || key == "SYMBS") {
            const std::string end = key == "SYMBS" ? "SYMBE" : key.substr(0, key.size() - 1) + "E";
            std::string block = lines[i];
            while (++i < lines.size() && lines[i] != end) block += " " + lines[i];
            out.figures.push_back(State(state) + block + " " + end);
        } else {
            out.figures.push_back(State(state) + lines[i]);
        }
    }
    return out;
}

// A draft's dump without its first line (the file name) and the record
// numbers, which follow from the records before.
std::vector<std::string> DumpLines(const std::string& dump) {
    std::vector<std::string> out;
    for (const auto& l : Lines(dump)) {
        if (l.rfind("draft ", 0) == 0) continue;
        out.push_back(l[0] == '#' ? l.substr(l.find(' ') + 1) : l);
    }
    return out;
}

class KarvoConvertVxr : public KarvoRun {};

TEST_F(KarvoConvertVxr, RoundTripSettlesAfterOneRound) {
    const fs::path draft = root_.path() / "s.drf";
    ASSERT_EQ(Run({"draft", "sample", draft.string()}), 0) << out_;
    std::vector<std::string> files, dumps;
    fs::path from = draft;
    for (int round = 1; round <= 3; ++round) {
        const fs::path vxr = root_.path() / ("r" + std::to_string(round) + ".vxr");
        const fs::path back = root_.path() / ("r" + std::to_string(round) + ".drf");
        ASSERT_EQ(Run({"convert", "draft2vxr", from.string(), vxr.string()}), 0) << out_;
        ASSERT_EQ(Run({"convert", "vxr2draft", vxr.string(), back.string()}), 0) << out_;
        EXPECT_NE(out_.find("result 0 OK\n"), std::string::npos) << out_;
        files.push_back(ReadAll(vxr));
        ASSERT_EQ(Run({"draft", "dump", back.string()}), 0) << out_;
        dumps.push_back(out_);
        from = back;
    }

    // From the second round on nothing changes: the files byte for byte, the
    // drafts record for record.
    EXPECT_TRUE(files[1] == files[2]) << "the third VXR file differs from the second";
    EXPECT_EQ(DumpLines(dumps[1]), DumpLines(dumps[2]));
    ASSERT_GT(Lines(files[1]).size(), Lines(files[0]).size());

    // The first round: what comes back in another form.
    VxrFigures first = Figures(files[0]), second = Figures(files[1]);
    // 1. The drawing name of ZUMEN without its padding blanks (the reader
    //    removes the blanks at the end of the name).
    ASSERT_FALSE(first.header.empty());
    std::string& zumen = first.header[2];
    ASSERT_EQ(Keyword(zumen), "ZUMEN");
    for (size_t end = zumen.find(',', 6); end != std::string::npos && zumen[end - 1] == ' '; --end)
        zumen.erase(end - 1, 1);
    EXPECT_EQ(first.header, second.header);
    // 2. The frame polyline that the ZUMEN record gives the new draft: on
    //    layer 0 in pen 1 (red), ahead of the draft's own figures.
    const std::string frame =
        "POLYS 0.00000,841.00000 0.00000,0.00000 1189.00000,0.00000 1189.00000,841.00000 "
        "0.00000,841.00000 POLYE";
    auto is_frame = [&](const std::string& f) {
        return f.size() > frame.size() && f.compare(f.size() - frame.size(), frame.size(), frame) == 0 &&
               f.find("SOU,0;") != std::string::npos && f.find("CLRV,255,0,0;") != std::string::npos;
    };
    const auto framed = std::find_if(second.figures.begin(), second.figures.end(), is_frame);
    ASSERT_NE(framed, second.figures.end());
    second.figures.erase(framed);
    EXPECT_EQ(std::count_if(first.figures.begin(), first.figures.end(), is_frame), 0);
    // 3. A line symbol (a group of kind 2 with its defining line): the reader
    //    keeps no group kind and the writer writes no plain group, so the
    //    defining line comes back as a polyline on layer 0 in pen 1 and the
    //    line's figures without a group around them.
    int expanded = 0;
    for (size_t i = 0; i < first.figures.size(); ++i) {
        const std::string& f = first.figures[i];
        if (f.find("] SETS,2,") == std::string::npos) continue;
        ASSERT_LT(i + 1, first.figures.size());
        std::string line = first.figures[i + 1];
        ASSERT_NE(line.find("] BPOLYS "), std::string::npos) << line;
        line.replace(line.find("] BPOLYS ") + 2, 6, "POLYS");
        line.replace(line.rfind(" BPOLYE"), 7, " POLYE");
        // Its state: layer 0 and red, the rest as it stood.
        std::map<std::string, std::string> state;
        const std::string st = line.substr(1, line.find("] ") - 1);
        for (size_t p = 0, q; (q = st.find(';', p)) != std::string::npos; p = q + 1) {
            const std::string v = st.substr(p, q - p);
            state[Keyword(v)] = v;
        }
        state["SOU"] = "SOU,0";
        state["CLRV"] = "CLRV,255,0,0";
        line = State(state) + line.substr(line.find("] ") + 2);
        first.figures[i + 1] = line;
        first.figures.erase(first.figures.begin() + static_cast<std::ptrdiff_t>(i));
        // Its SETE: the first after the group's figures.
        const auto sete =
            std::find_if(first.figures.begin() + static_cast<std::ptrdiff_t>(i), first.figures.end(),
                         [](const std::string& g) { return g.find("] SETE") != std::string::npos; });
        ASSERT_NE(sete, first.figures.end());
        first.figures.erase(sete);
        ++expanded;
    }
    EXPECT_EQ(expanded, 1);
    // Everything else comes back as it was written: every figure with its
    // state, the coordinates to the last decimal.
    ASSERT_EQ(first.figures.size(), second.figures.size());
    for (size_t i = 0; i < first.figures.size(); ++i) EXPECT_EQ(first.figures[i], second.figures[i]) << i;
    EXPECT_NE(files[1].find("POLYS\r\n0.00000,841.00000\r\n0.00000,0.00000\r\n1189.00000,0.00000"),
              std::string::npos);

    // The drafts of the first and the second round: the same records, except
    // that the second defines layer 0 (its file sets SOU,0 for the frame) and
    // lacks the line symbol's group record, which its file no longer carries.
    auto one = DumpLines(dumps[0]), two = DumpLines(dumps[1]);
    const auto layer0 = std::find(two.begin(), two.end(), "layer 0:  colour 1 group 0");
    ASSERT_NE(layer0, two.end());
    two.erase(layer0);
    const auto group = std::find_if(one.begin(), one.end(), [](const std::string& l) {
        return l.rfind("set (13) layer 0 bytes 92 ", 0) == 0;
    });
    ASSERT_NE(group, one.end());  // the group of the line symbol and its 8 members
    one.erase(group);
    auto records = [](std::vector<std::string>& d) {
        const auto r = std::find_if(d.begin(), d.end(),
                                    [](const std::string& l) { return l.rfind("records: ", 0) == 0; });
        const int n = r == d.end() ? -1 : std::stoi(r->substr(9));
        if (r != d.end()) d.erase(r);
        return n;
    };
    EXPECT_EQ(records(one), records(two) + 1);
    EXPECT_EQ(one, two);

    // The sample draft and the draft read back: what the format carries
    // agrees (texts, background image, pasted image, the frame).
    const auto sample = DumpLines([&] {
        EXPECT_EQ(Run({"draft", "dump", draft.string()}), 0);
        return out_;
    }());
    for (const char* kept :
         {"text (7) layer 1 pen ", "composite text (8) layer 1 pen ", "raster image (20) layer 1 bytes 327",
          "background image: C:\\IMAGES\\BACK.TIF", "frame: 0 0 1189 841", "group 0: "}) {
        auto find = [&](const std::vector<std::string>& d) {
            std::vector<std::string> hits;
            // From the byte count on (pens are renumbered), without the
            // extra data the format does not carry.
            for (const auto& l : d) {
                if (l.find(kept) == std::string::npos) continue;
                const size_t from = l.find(" bytes ");
                std::string hit = l.substr(from == std::string::npos ? 0 : from);
                hits.push_back(hit.substr(0, hit.find(" exdata ")));
            }
            return hits;
        };
        EXPECT_EQ(find(sample), find(one)) << kept;
        EXPECT_FALSE(find(one).empty()) << kept;
    }
}

// Primitive kinds of a draft's dump, counted ("line (2)" -> n).
std::map<std::string, int> KindCounts(const std::string& dump) {
    std::map<std::string, int> n;
    for (const auto& l : DumpLines(dump)) {
        const size_t open = l.find(") layer ");
        if (l.find(" layer ") == std::string::npos || open == std::string::npos || l.rfind("layer ", 0) == 0)
            continue;
        ++n[l.substr(0, open + 1)];
    }
    return n;
}

TEST_F(KarvoConvertVxr, CurrentGenerationSampleReadsIntoPrimitives) {
    // The hand-written sample of every header, state, line, arc, circle,
    // group and polyline record (vxr/samples), through the host's command.
    const fs::path vxr = fs::path(KARVO_SOURCE_DIR) / "vxr" / "samples" / "sample.vxr";
    const fs::path back = root_.path() / "sample.drf";
    ASSERT_EQ(Run({"convert", "vxr2draft", vxr.string(), back.string()}), 0) << out_;
    EXPECT_NE(out_.find("result 0 OK\n"), std::string::npos) << out_;
    ASSERT_EQ(Run({"draft", "dump", back.string()}), 0) << out_;
    // Per record kind of the file: LINE 5 (SEN,-1 lets a line through as a
    // line symbol), ARC 2, CIR 3 (the one after SEN,3 too), PCIR 1 as a
    // filled area, POLYS 1 and the frame of ZUMEN as polylines, the group of
    // SETS..SETE with its two members.
    const std::map<std::string, int> expected = {{"line (2)", 5},   {"arc (3)", 2},
                                                 {"circle (4)", 3}, {"polyline (6)", 2},
                                                 {"set (13)", 1},   {"filled area (16)", 1}};
    EXPECT_EQ(KindCounts(out_), expected) << out_;
    const auto dump = DumpLines(out_);
    // The frame of 420 x 297 and the 17 layers of the file.
    EXPECT_NE(std::find(dump.begin(), dump.end(), "frame: 0 0 420 297"), dump.end()) << out_;
    int layers = 0;
    for (const auto& l : dump) layers += l.rfind("layer ", 0) == 0 ? 1 : 0;
    EXPECT_GE(layers, 17);
    // The group lists the line and the circle between SETS and SETE.
    EXPECT_NE(out_.find("set (13) layer 0 bytes 68 following 8"), std::string::npos) << out_;
}

TEST_F(KarvoConvertVxr, VersionOneFileOfTheEarlierWriterReadsIntoPrimitives) {
    // A 1.01 file written by VxrFile (VER,1.01 and the plain figure records)
    // converts like the current generation's files.
    ASSERT_EQ(Run({"vxr", "write", "one.vxr", "--lib", "VxrFile"}), 0) << out_;
    const fs::path vxr = root_.path() / "work" / "one.vxr";
    ASSERT_EQ(ReadAll(vxr).rfind("VER,1.01\r\n", 0), 0u);
    const fs::path back = root_.path() / "one.drf";
    ASSERT_EQ(Run({"convert", "vxr2draft", vxr.string(), back.string()}), 0) << out_;
    EXPECT_NE(out_.find("result 0 OK\n"), std::string::npos) << out_;
    ASSERT_EQ(Run({"draft", "dump", back.string()}), 0) << out_;
    const std::map<std::string, int> kinds = KindCounts(out_);
    for (const char* kind : {"line (2)", "arc (3)", "circle (4)", "polyline (6)"}) {
        const auto it = kinds.find(kind);
        EXPECT_TRUE(it != kinds.end() && it->second > 0) << kind << "\n" << out_;
    }
}

// The converter log of a test's root.
fs::path LogFile(const karvo_testing::TempHostRoot& root) {
    return root.DriveC() / "KARVO" / "LOG" / "DRFCNV.LOG";
}

TEST_F(KarvoConvertVxr, ARepeatedUnfoldedSymbolEndsAtTheBoundWithItsCode) {
    // 98 KB: a definition of 3,000 lines that the seat lacks, placed 3,000
    // times; whole it would be nine million records.
    std::string text = "VER,1.03\r\nSYMBS,3000,\"Big\"\r\nBPOINT,0,0\r\nBRECT,10,10\r\n";
    for (int i = 0; i < 3000; ++i)
        text += "PLINE," + std::to_string(i % 10) + ",0," + std::to_string(i % 10) + ",1\r\n";
    text += "SYMBE\r\n";
    for (int i = 0; i < 3000; ++i) text += "SYMB,3000," + std::to_string(i) + ",0\r\n";
    const fs::path vxr = root_.path() / "big.vxr", drf = root_.path() / "big.drf";
    std::ofstream(vxr, std::ios::binary) << text;
    std::ofstream(drf, std::ios::binary) << "old";
    EXPECT_EQ(Run({"convert", "vxr2draft", vxr.string(), drf.string()}), 1) << out_;
    EXPECT_NE(out_.find("result 1203 DXFOUT_ERROR_BREAKDOWN\n"), std::string::npos) << out_;
    EXPECT_EQ(ReadAll(drf), "old");
    EXPECT_NE(ReadAll(LogFile(root_)).find("CODE,Q915,1203\r\n"), std::string::npos);
}

TEST_F(KarvoConvertVxr, ASelfInsertingDraftFailsWithTheTargetUntouched) {
    const fs::path draft =
        fs::path(KARVO_SOURCE_DIR) / "dbutl" / "primsplit" / "fuzz" / "corpus" / "self_insert.drf";
    const fs::path vxr = root_.path() / "self.vxr";
    std::ofstream(vxr, std::ios::binary) << "old";
    EXPECT_EQ(Run({"convert", "draft2vxr", draft.string(), vxr.string()}), 1) << out_;
    EXPECT_NE(out_.find("result 1203 DXFOUT_ERROR_BREAKDOWN\n"), std::string::npos) << out_;
    EXPECT_EQ(ReadAll(vxr), "old");
}

TEST_F(KarvoConvertVxr, ATextWithAQuoteComesBackWholeAndTheKeptLogStays) {
    const fs::path draft = root_.path() / "quote.drf";
    {
        DBCB cb{};
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, draft.string(), 0), 0);
        DEF_LAYER(cb, 1, "LAYER001", 1, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
        const std::string text = "ab\"cd,EF";
        const int16_t said = ATT_SYMB_DETAIL(cb, 1, 0, 3.5, 1.0, 0.0, BPNT_LB, 0);
        const Symbol_rec head{PKD_STRING, 1, 1, said, 0, 0, 10, 0, 0, static_cast<int16_t>(text.size())};
        DB_EOF(cb);
        DB_PUT(cb, &head, sizeof head);
        DB_PUT(cb, text.data(), static_cast<int32_t>(text.size()));
        DB_SKP(cb);
        // A clothoid whose line passes 255 bytes: it is cut, and the cut logged.
        clothoid_rec cloth{PKD_CLOTHOID, 1, 1, ATT_LINE(cb, 1, 0)};
        const std::vector<double> far(13, 1e15);  // its thirteen values, after the 8-byte head
        std::memcpy(reinterpret_cast<char*>(&cloth) + 8, far.data(), far.size() * sizeof(double));
        DB_EOF(cb);
        DB_PUT(cb, &cloth, sizeof cloth);
        DB_SKP(cb);
        ASSERT_EQ(DB_CLOSE(cb), 0);
    }
    // A log kept from an earlier conversion (as under DEBUG.STD).
    fs::create_directories(LogFile(root_).parent_path());
    std::ofstream(LogFile(root_), std::ios::binary) << "KEPT DXF LOG LINE\r\n";

    const fs::path vxr = root_.path() / "quote.vxr", back = root_.path() / "back.drf";
    ASSERT_EQ(Run({"convert", "draft2vxr", draft.string(), vxr.string()}), 0) << out_;
    EXPECT_NE(ReadAll(vxr).find(",\"ab”cd,EF\"\r\n"), std::string::npos) << ReadAll(vxr);
    const std::string log = ReadAll(LogFile(root_));
    EXPECT_EQ(log.rfind("KEPT DXF LOG LINE\r\n", 0), 0u) << log;
    EXPECT_NE(log.find("VXR: a text's \" became ”"), std::string::npos) << log;
    EXPECT_NE(log.find("VXR: a line longer than 255 bytes was cut"), std::string::npos) << log;

    ASSERT_EQ(Run({"convert", "vxr2draft", vxr.string(), back.string()}), 0) << out_;
    ASSERT_EQ(Run({"draft", "dump", back.string()}), 0) << out_;
    // The dump prints its texts in UTF-8.
    EXPECT_NE(out_.find(sjis::ToUtf8(" text \"ab”cd,EF\"\n")), std::string::npos) << out_;
}

TEST_F(KarvoConvertVxr, ALayerOfScaleZeroComesBackUnscaled) {
    const fs::path vxr = root_.path() / "zero.vxr", back = root_.path() / "zero.drf",
                   again = root_.path() / "again.vxr";
    std::ofstream(vxr, std::ios::binary)
        << "VER,1.03\r\nLAY,6,Zero,0,0,0,0,0,0,0\r\nLAY,7,One,0,0,0,1,1,0,0\r\n"
           "SOU,6\r\nLINE,0,0,1,1\r\n";
    ASSERT_EQ(Run({"convert", "vxr2draft", vxr.string(), back.string()}), 0) << out_;
    ASSERT_EQ(Run({"draft", "dump", back.string()}), 0) << out_;
    // The identity transform: the layer group of no scaling, as layer 7's.
    EXPECT_NE(out_.find("layer 6: Zero colour 1 group 0\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("layer 7: One colour 1 group 0\n"), std::string::npos) << out_;
    ASSERT_EQ(Run({"convert", "draft2vxr", back.string(), again.string()}), 0) << out_;
    const std::string written = ReadAll(again);
    // Scale 0 is the identity, written back as scale 1 like the layer of scale 1.
    EXPECT_NE(written.find("LAY,6,Zero,0.00000,0.00000,0.0000000000,1.00000,1.00000,0.00000,0.00000\r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("LAY,7,One,0.00000,0.00000,0.0000000000,1.00000,1.00000,0.00000,0.00000\r\n"),
              std::string::npos)
        << written;
}

// The bytes of a record of the draft from its kind on, and its following
// bytes; the records of one kind in draft order.
std::vector<std::string> RecordsOf(DBCB& cb, int16_t kind) {
    std::vector<std::string> out;
    DB_HEAD(cb);
    int32_t id = 0;
    for (int16_t st = DB_RTN(cb, id); st != 1; DB_SKP(cb), st = DB_RTN(cb, id)) {
        int32_t n = 0;
        DB_REST_RECORD(cb, n);
        std::string bytes(static_cast<size_t>(n), '\0');
        DB_GET(cb, bytes.data(), n);
        int16_t k = 0;
        if (n >= 2) std::memcpy(&k, bytes.data(), 2);
        if (st == 0 && k == kind) out.push_back(bytes);
    }
    return out;
}

template <typename T>
T As(const std::string& bytes) {
    T t{};
    std::memcpy(&t, bytes.data(), std::min(sizeof t, bytes.size()));
    return t;
}

// An image record's values after its head (layer, leaf and attribute id are
// the reader's), the clip's by its kind, as a text.
std::string Image(const std::string& bytes) {
    const auto r = As<image_rec>(bytes);
    std::ostringstream out;
    out << r.dx << " " << r.dy << " clip " << r.clip.clip_kind;
    if (r.clip.clip_kind == RECT_Clip)
        out << " " << r.clip.rect.x0 << " " << r.clip.rect.y0 << " " << r.clip.rect.w << " " << r.clip.rect.h
            << " " << r.clip.rect.ang;
    if (r.clip.clip_kind == CIRC_Clip)
        out << " " << r.clip.circ.x0 << " " << r.clip.circ.y0 << " " << r.clip.circ.r0;
    out << " mono " << +r.mono << " rgb " << +r.R << " " << +r.G << " " << +r.B << " scale " << r.sclh << " "
        << r.sclw << " ang " << r.ang << " path " << r.path;
    return out.str();
}

// A draft of what names, paths and texts hold that a line or a field could
// take for syntax: a drawing name and a layer name with a comma and blanks,
// a layer with blanks only, a background image and pasted images whose paths
// hold blanks and a comma, each clip kind (the rectangle turned by 0.125),
// and composite texts of 81 to 300 bytes.
class KarvoConvertVxrFields : public KarvoConvertVxr {
protected:
    void MakeDraft(const fs::path& draft) {
        DBCB cb{};
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, draft.string(), 0), 0);
        SET_GNAME_EX(cb, 0, "Plan,A 1");
        SET_PFRAME(cb, 0, 0, 1189, 841);
        DEF_LAYER(cb, 1, "LAYER001", 1, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
        DEF_LAYER_EX(cb, 2, "Road,West", 1, 0, 0, lay_trans{10, 20, 500, 250, 0.5, 1, 1, 3, 4});
        DEF_LAYER_EX(cb, 3, "Road East", 1, 0, 0, lay_trans{1, 2, 1000, 1000, 0, 1, 1, 0, 0});
        DB_BACKIMG_PUT(cb, "C:\\My Pictures\\back,1.bmp", 100, 200, 0, 1, 2, 3);
        const struct {
            const char* path;
            int16_t clip;
        } images[] = {{"C:\\My Pictures\\paste,2.bmp", NON_Clip},
                      {"C:\\My Pictures\\clip 3.bmp", RECT_Clip},
                      {"C:\\写真\\表,4.bmp", CIRC_Clip}};
        for (const auto& i : images) {
            image_rec img{PKD_BITMAP, 1, 1, 0, 640, 480};
            img.clip.clip_kind = i.clip;
            if (i.clip == RECT_Clip) img.clip.rect = {1, 2, 30, 40, 0.125};
            if (i.clip == CIRC_Clip) img.clip.circ = {5, 6, 7};
            img.mono = 1;
            img.R = 9;
            img.sclh = 1.5;
            img.sclw = 2;
            img.ang = 0.25;
            std::memcpy(img.path, i.path, std::strlen(i.path));
            Put(cb, &img, sizeof img);
        }
        std::string a100;
        for (int i = 0; i < 100; ++i) a100 += "あ";
        const int16_t said = ATT_SYMB_DETAIL(cb, 1, 0, 3.5, 1.0, 0.0, BPNT_LB, 0);
        for (const std::string& text :
             {std::string(81, 'x'), std::string(127, 'y'), a100, std::string(300, 'z')}) {
            const cSymbol_rec head{PKD_CSTRING, 1, 1, said, 10, 20, 0, static_cast<int16_t>(text.size())};
            Put(cb, &head, sizeof head, text.data(), text.size());
        }
        ASSERT_EQ(DB_CLOSE(cb), 0);
    }
    static void Put(DBCB& cb, const void* rec, size_t n, const void* more = nullptr, size_t m = 0) {
        DB_EOF(cb);
        DB_PUT(cb, rec, static_cast<int32_t>(n));
        if (m > 0) DB_PUT(cb, more, static_cast<int32_t>(m));
        DB_SKP(cb);
    }
};

TEST_F(KarvoConvertVxrFields, NamesPathsClipsAndLongTextsComeBackElementByElement) {
    const fs::path draft = root_.path() / "misc.drf", vxr = root_.path() / "misc.vxr",
                   back = root_.path() / "misc2.drf";
    MakeDraft(draft);
    ASSERT_EQ(Run({"convert", "draft2vxr", draft.string(), vxr.string()}), 0) << out_;
    ASSERT_EQ(Run({"convert", "vxr2draft", vxr.string(), back.string()}), 0) << out_;
    DBCB a{}, b{};
    ASSERT_EQ(DB_OPEN_LONG(a, draft.string()), 0);
    ASSERT_EQ(DB_OPEN_LONG(b, back.string()), 0);

    // The drawing: its name, each comma its full-width form, and its frame.
    std::string name;
    ASSERT_TRUE(GET_GNAME_EX(b, 0, name));
    EXPECT_EQ(name, "Plan，A 1");
    double fa[4], fb[4];
    GET_PFRAME(a, fa[0], fa[1], fa[2], fa[3]);
    GET_PFRAME(b, fb[0], fb[1], fb[2], fb[3]);
    EXPECT_TRUE(std::equal(fa, fa + 4, fb));
    // The layers: their names so, their transforms whole.
    for (const auto& [layer, expected] :
         {std::pair<int16_t, std::string>{2, "Road，West"}, {3, "Road East"}}) {
        std::string na, nb;
        int16_t colour, group, kei, ra = 1, rb = 1;
        lay_trans ta{}, tb{};
        REP_LAYER_EX(a, layer, na, colour, group, kei, ta, ra);
        REP_LAYER_EX(b, layer, nb, colour, group, kei, tb, rb);
        ASSERT_EQ(ra, 0);
        ASSERT_EQ(rb, 0) << layer;
        EXPECT_EQ(nb, expected);
        const double va[] = {ta.x0, ta.y0, ta.SXF, ta.SYF, ta.A, ta.dx, ta.dy};
        const double vb[] = {tb.x0, tb.y0, tb.SXF, tb.SYF, tb.A, tb.dx, tb.dy};
        for (size_t i = 0; i < std::size(va); ++i) EXPECT_EQ(va[i], vb[i]) << layer << " value " << i;
    }
    // The background image.
    std::string pa, pb;
    int32_t dxa = 0, dya = 0, dxb = 0, dyb = 0;
    uint8_t ma = 0, Ra = 0, Ga = 0, Ba = 0, mb = 0, Rb = 0, Gb = 0, Bb = 0;
    ASSERT_TRUE(DB_BACKIMG_GET(a, pa, dxa, dya, ma, Ra, Ga, Ba));
    ASSERT_TRUE(DB_BACKIMG_GET(b, pb, dxb, dyb, mb, Rb, Gb, Bb));
    EXPECT_EQ(std::tie(pa, dxa, dya, ma, Ra, Ga, Ba), std::tie(pb, dxb, dyb, mb, Rb, Gb, Bb));
    EXPECT_EQ(pb, "C:\\My Pictures\\back,1.bmp");
    // The pasted images: every byte of each record after its head (layer,
    // leaf and attribute id are the reader's).
    const auto ia = RecordsOf(a, PKD_BITMAP), ib = RecordsOf(b, PKD_BITMAP);
    ASSERT_EQ(ia.size(), 3u);
    ASSERT_EQ(ib.size(), ia.size());
    for (size_t i = 0; i < ia.size(); ++i) EXPECT_EQ(Image(ia[i]), Image(ib[i]));
    // The composite texts, whole to 127 bytes, cut there at a character start.
    const auto ta = RecordsOf(a, PKD_CSTRING), tb = RecordsOf(b, PKD_CSTRING);
    ASSERT_EQ(ta.size(), 4u);
    ASSERT_EQ(tb.size(), ta.size());
    for (size_t i = 0; i < ta.size(); ++i) {
        const std::string text = ta[i].substr(sizeof(cSymbol_rec));
        const size_t kept = text.size() <= 127 ? text.size() : text[0] == 'z' ? 127 : 126;
        EXPECT_EQ(tb[i].substr(sizeof(cSymbol_rec)), text.substr(0, kept)) << i;
        EXPECT_EQ(+As<cSymbol_rec>(tb[i]).X, 10) << i;
    }
    DB_CLOSE(a);
    DB_CLOSE(b);
}

// Texts in fonts whose face names hold a comma or a blank: each comes back
// in its own font, the comma as its full-width form (a reader that ends the
// name at a comma reads it whole), element by element.
TEST_F(KarvoConvertVxrFields, TextsKeepFontsWhoseNamesHoldAComma) {
    const fs::path draft = root_.path() / "fonts.drf", vxr = root_.path() / "fonts.vxr",
                   back = root_.path() / "fonts2.drf";
    const char* faces[] = {"Font,A", "Font B", "明朝体", "Font,A"};
    {
        DBCB cb{};
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, draft.string(), 0), 0);
        SET_PFRAME(cb, 0, 0, 1189, 841);
        DEF_LAYER(cb, 1, "LAYER001", 1, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
        double x = 10;
        for (const std::string face : faces) {
            const int16_t font = face == "明朝体" ? 1 : DB_PUTQOBFONTINFOMATION(cb, 1, face, face);
            const int16_t said = ATT_SYMB_DETAIL(cb, 1, font, 3.5, 1.0, 0.0, BPNT_LB, 0);
            const std::string text = "T" + std::to_string(static_cast<int>(x));
            const auto n = static_cast<int16_t>(text.size());
            const Symbol_rec head{PKD_STRING, 1, 1, said, x, 20, x + 10, 20, 0, n};
            Put(cb, &head, sizeof head, text.data(), text.size());
            x += 20;
        }
        ASSERT_EQ(DB_CLOSE(cb), 0);
    }
    ASSERT_EQ(Run({"convert", "draft2vxr", draft.string(), vxr.string()}), 0) << out_;
    std::vector<std::string> fontex;
    for (const std::string& l : Lines(ReadAll(vxr)))
        if (Keyword(l) == "FONTEX") fontex.push_back(l);
    EXPECT_EQ(fontex, (std::vector<std::string>{"FONTEX,Font，A", "FONTEX,Font B", "FONTEX,明朝体",
                                                "FONTEX,Font，A"}));
    ASSERT_EQ(Run({"convert", "vxr2draft", vxr.string(), back.string()}), 0) << out_;
    DBCB a{}, b{};
    ASSERT_EQ(DB_OPEN_LONG(a, draft.string()), 0);
    ASSERT_EQ(DB_OPEN_LONG(b, back.string()), 0);
    const auto ta = RecordsOf(a, PKD_STRING), tb = RecordsOf(b, PKD_STRING);
    ASSERT_EQ(ta.size(), std::size(faces));
    ASSERT_EQ(tb.size(), ta.size());
    auto face = [](DBCB& cb, const std::string& record) {
        int16_t pen = 0, font = 0, hankaku = 0, err = 1;
        double height = 0;
        GET_ATT_SYMB(cb, As<Symbol_rec>(record).said, pen, font, height);
        std::string name1, name2;
        DB_GETQOBFONTINFOMATION(cb, font, hankaku, name1, name2, err);
        return err == 0 ? name2 : "(no font " + std::to_string(font) + ")";
    };
    const char* read[] = {"Font，A", "Font B", "明朝体", "Font，A"};
    for (size_t i = 0; i < ta.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(face(a, ta[i]), faces[i]);
        EXPECT_EQ(face(b, tb[i]), read[i]);
        const auto sa = As<Symbol_rec>(ta[i]), sb = As<Symbol_rec>(tb[i]);
        EXPECT_EQ((std::vector<double>{sa.sx, sa.sy, sa.ex, sa.ey, sa.dir, double(sa.smblng)}),
                  (std::vector<double>{sb.sx, sb.sy, sb.ex, sb.ey, sb.dir, double(sb.smblng)}));
        EXPECT_EQ(tb[i].substr(sizeof(Symbol_rec)), ta[i].substr(sizeof(Symbol_rec)));
    }
    // The two texts of one font share it.
    EXPECT_EQ(As<Symbol_rec>(tb[0]).said, As<Symbol_rec>(tb[3]).said);
    DB_CLOSE(a);
    DB_CLOSE(b);
    EXPECT_NE(
        ReadAll(LogFile(root_)).find("VXR: FONTEX: a name's comma, quote or line end was replaced: Font，A"),
        std::string::npos);
}

// A path no line holds whole is never cut: the conversion fails with 1203
// and says why, and the target stays as it was.
TEST_F(KarvoConvertVxrFields, AnImagePathTooLongForItsLineFailsTheConversion) {
    const fs::path draft = root_.path() / "long.drf", vxr = root_.path() / "long.vxr";
    {
        DBCB cb{};
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, draft.string(), 0), 0);
        DEF_LAYER(cb, 1, "LAYER001", 1, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
        image_rec img{PKD_BITMAP, 1, 1, 0, 640, 480};
        img.clip.clip_kind = RECT_Clip;
        img.clip.rect = {1, 2, 30, 40, 0.125};
        const std::string path = "C:\\" + std::string(193, 'P') + ".BMP";  // 200 bytes
        std::memcpy(img.path, path.data(), path.size());
        Put(cb, &img, sizeof img);
        ASSERT_EQ(DB_CLOSE(cb), 0);
    }
    std::ofstream(vxr, std::ios::binary) << "old";
    EXPECT_EQ(Run({"convert", "draft2vxr", draft.string(), vxr.string()}), 1) << out_;
    EXPECT_NE(out_.find("result 1203 DXFOUT_ERROR_BREAKDOWN\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("message: " +
                        sjis::ToUtf8("画像ファイルのパスがVXRの行に収まらないためVXR変換を中止しました。")),
              std::string::npos)
        << out_;
    EXPECT_EQ(ReadAll(vxr), "old");
    EXPECT_NE(ReadAll(LogFile(root_)).find("VXR: PIMG: an image path of 200 bytes does not fit its line"),
              std::string::npos);
}

// A file of a line of a line symbol the seat lacks and a plain line: the
// first is left out of the file written back, and the user is told how many.
TEST_F(KarvoConvertVxr, ALineWhoseLineSymbolTheSeatLacksIsLeftOutAndCounted) {
    const fs::path vxr = root_.path() / "lsym99.vxr", drf = root_.path() / "lsym99.drf",
                   again = root_.path() / "again.vxr";
    std::ofstream(vxr, std::ios::binary)
        << "VER,1.03\r\nSEN,-99\r\nLINE,0,0,100,0\r\nSEN,0\r\nLINE,0,10,100,10\r\n";
    ASSERT_EQ(Run({"convert", "vxr2draft", vxr.string(), drf.string()}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2vxr", drf.string(), again.string()}), 0) << out_;
    EXPECT_NE(out_.find("result 0 OK\nnot written: kind 2: 1\n"), std::string::npos) << out_;
    const auto lines = Lines(ReadAll(again));
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return Keyword(l) == "LINE"; }),
        1);
    EXPECT_NE(ReadAll(LogFile(root_)).find("VXR: line symbol 99 is not in the line-symbol seat"),
              std::string::npos);
}

}  // namespace
