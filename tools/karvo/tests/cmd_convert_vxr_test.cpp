// `karvo convert` between drafts and VXR files: the sample draft goes round
// draft -> VXR -> draft three times (the later files and drafts settle, and
// the first round changes only what is listed), and the hand-written sample
// of the current-generation library reads into the primitives its records
// stand for; a file that unfolds a symbol past the bound and a draft whose
// part inserts itself fail with 1203 and leave the target as it was; a text
// with a quote and a layer of scale 0 come back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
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
    //    removes every blank of that record).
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

}  // namespace
