// The symbol sheet reader on index and data files built in the test: the
// default names, the binary search and its cache (index reads counted),
// symbols without primitives, free entries at the start of the index, and
// broken files (short, truncated, pointing outside, too large, read-only).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "karvo_testing/host_root.h"
#include "sxf/SymbolSheet.h"

namespace {

namespace fs = std::filesystem;

// Appends the raw bytes of v in host byte order: 2 for int16_t, 4 for float.
template <typename T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Each index entry is 4 bytes: the symbol number, then the header's record number in the data
// file.
std::string Index(const std::vector<std::pair<int16_t, int16_t>>& entries) {
    std::string s;
    for (auto [number, header] : entries) {
        Put(s, number);
        Put(s, header);
    }
    return s;
}

// A header is 1 length byte, a name padded with 'X' or cut to 16 bytes, two floats and a count:
// 1+16+4+4+2 = 27 bytes. Passing length writes a different length byte than the name's size.
std::string Header(const std::string& name, float v1, float v2, int16_t count, int length = -1) {
    std::string s;
    s.push_back(static_cast<char>(length < 0 ? name.size() : static_cast<size_t>(length)));
    std::string n = name;
    n.resize(16, 'X');
    s += n;
    Put(s, v1);
    Put(s, v2);
    Put(s, count);
    return s;
}

// A primitive is a kind, six floats a..a+5 and a zero byte: 2+24+1 = 27 bytes, the same size as a
// header. Readers find the first float at offset 2.
std::string Primitive(int16_t kind, float a) {
    std::string s;
    Put(s, kind);
    for (int i = 0; i < 6; ++i) Put(s, a + static_cast<float>(i));
    s.push_back('\0');
    return s;
}

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// TearDown closes the cursor, so a test that stops on a failed ASSERT still leaves no sheet open.
class SymbolSheetTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    fs::path dir = root.DriveC();
    SymbolSheet cursor;

    // Symbols 3 (two primitives), 7 (none), 12 and 20 (one each).
    std::string Data() {
        // In records, three is at 0 with primitives at 1 and 2, seven at 3, twelve at 4 with its
        // primitive at 5, and twenty at 6. Normal's index points at exactly these.
        return Header("three", 1.5f, 2.5f, 2) + Primitive(2, 10) + Primitive(4, 20) +
               Header("seven", 0, 0, 0) + Header("twelve", 0, 0, 1) + Primitive(1, 30) +
               Header("twenty", 0, 0, 1) + Primitive(3, 40);
    }
    // Writes name.idx and name.dat and returns the path without an extension. The open functions
    // take this base.
    std::string Base(const std::string& index, const std::string& data,
                     const std::string& name = "Symbseat") {
        Write(dir / (name + ".idx"), index);
        Write(dir / (name + ".dat"), data);
        return (dir / name).string();
    }
    std::string Normal() { return Base(Index({{3, 0}, {7, 3}, {12, 4}, {20, 6}}), Data()); }
    void TearDown() override { CloseSymbolSheet(cursor); }
};

// Lookups go out of order (20, then 3, then 12), so each FindSymbol moves the cursor itself. After
// a find, NextSymbolRecord hands out exactly count primitives and then returns false.
TEST_F(SymbolSheetTest, FindsSymbolsAndHandsOutTheirPrimitives) {
    ASSERT_TRUE(OpenSymbolSheet(cursor, Normal(), 0));
    EXPECT_EQ(cursor.number, 3);  // on the first symbol after opening
    struct Case {
        int16_t number;
        const char* name;
        int16_t count;
        float first;
    };
    for (const Case& k : {Case{20, "twenty", 1, 40}, Case{3, "three", 2, 10}, Case{12, "twelve", 1, 30}}) {
        SymbolHeader h;
        ASSERT_TRUE(FindSymbol(cursor, k.number, h)) << k.number;
        EXPECT_EQ(h.name, k.name);
        EXPECT_EQ(h.count, k.count);
        unsigned char rec[kSymbolRecordSize];
        ASSERT_TRUE(NextSymbolRecord(cursor, rec));
        float v = 0;
        std::memcpy(&v, rec + 2, 4);
        EXPECT_EQ(v, k.first);
        for (int i = 1; i < k.count; ++i) EXPECT_TRUE(NextSymbolRecord(cursor, rec));
        EXPECT_FALSE(NextSymbolRecord(cursor, rec)) << "past the symbol's count";
    }
    SymbolHeader h;
    ASSERT_TRUE(FindSymbol(cursor, 3, h));
    EXPECT_DOUBLE_EQ(h.value1, 1.5);
    EXPECT_DOUBLE_EQ(h.value2, 2.5);
}

// The index read counter does not restart per lookup, so each case measures the difference. When a
// symbol is not found, h is left as it was.
TEST_F(SymbolSheetTest, SearchReadsBoundsOnlyAndTheCacheReadsNothing) {
    ASSERT_TRUE(OpenSymbolSheet(cursor, Normal(), 0));
    struct Case {
        int16_t number;
        bool found;
        int32_t reads;
    };
    // Outside the bounds: the two bound records; below 1: nothing; the number
    // found last: nothing.
    const Case cases[] = {{1, false, 2}, {25, false, 2}, {0, false, 0}, {-4, false, 0},
                          {7, true, 5},  {7, true, 0},   {8, false, 5}};
    for (const Case& k : cases) {
        int32_t before = SymbolSheetIndexReads();
        SymbolHeader h;
        h.name = "untouched";
        EXPECT_EQ(FindSymbol(cursor, k.number, h), k.found) << k.number;
        EXPECT_EQ(SymbolSheetIndexReads() - before, k.reads) << k.number;
        if (!k.found) { EXPECT_EQ(h.name, "untouched"); }
    }
    // A symbol without primitives is found; its caller reads none.
    SymbolHeader h;
    ASSERT_TRUE(FindSymbol(cursor, 7, h));
    EXPECT_EQ(h.count, 0);
    unsigned char rec[kSymbolRecordSize];
    EXPECT_FALSE(NextSymbolRecord(cursor, rec));
}

// Entries numbered -1 and 0 at the start are skipped on open, leaving the cursor on the third
// entry, at index_position 2. They cannot be found afterwards either.
TEST_F(SymbolSheetTest, FreeEntriesAtTheStartAreSkipped) {
    std::string base = Base(Index({{-1, 0}, {0, 0}, {3, 0}, {7, 3}}), Data());
    ASSERT_TRUE(OpenSymbolSheet(cursor, base, 0));
    EXPECT_EQ(cursor.number, 3);
    EXPECT_EQ(cursor.index_position, 2);
    SymbolHeader h;
    EXPECT_TRUE(FindSymbol(cursor, 3, h));
    EXPECT_TRUE(FindSymbol(cursor, 7, h));
    EXPECT_FALSE(FindSymbol(cursor, -1, h));
}

// An empty name, "*" or a name starting with '*' opens SYMBSEAT or LSYMSEAT in the current folder.
// The test switches into dir for this and restores the folder afterwards. EXPECT is used inside
// the loop so that the restore still runs.
TEST_F(SymbolSheetTest, DefaultNamesOpenInTheCurrentFolder) {
    Base(Index({{3, 0}}), Data(), "SYMBSEAT");
    Base(Index({{3, 0}}), Data(), "LSYMSEAT");
    fs::path saved = fs::current_path();
    fs::current_path(dir);
    SymbolSheet line;
    for (const char* name : {"", "*", "*anything"}) {
        EXPECT_TRUE(OpenSymbolSheet(cursor, name, 0)) << name;
        EXPECT_TRUE(OpenLineSymbolSheet(line, name, 0)) << name;
        SymbolHeader h;
        EXPECT_TRUE(FindLineSymbol(line, 3, h));
        CloseLineSymbolSheet(line);
        CloseSymbolSheet(cursor);
    }
    fs::current_path(saved);
}

TEST_F(SymbolSheetTest, BrokenFiles) {
    struct Case {
        const char* what;
        std::string index, data;
        bool opens;
        int16_t number;
        bool found;
        int16_t count;
        std::string name;
    };
    // The header claims 5 primitives, but only two follow, so the data holds 3 records, 81 bytes.
    const std::string one = Header("one", 0, 0, 5) + Primitive(2, 1) + Primitive(2, 2);
    // All of these open. A count is cut to the whole records present: 5 becomes 2, a header with
    // 20 bytes of a primitive gives 0, and -3 gives 0. A header position past the data or below
    // zero finds nothing. A name length byte of 200 still yields at most 16 characters.
    const Case cases[] = {
        {"index shorter than a record", std::string(3, '\1'), one, true, 1, false, 0, ""},
        {"count beyond the data", Index({{1, 0}}), one, true, 1, true, 2, "one"},
        {"data ends inside a record", Index({{1, 0}}), one.substr(0, 27 + 20), true, 1, true, 0, "one"},
        {"header beyond the data", Index({{1, 9}}), one, true, 1, false, 0, ""},
        {"negative header", Index({{1, -2}}), one, true, 1, false, 0, ""},
        {"negative count", Index({{1, 0}}), Header("neg", 0, 0, -3) + Primitive(2, 1), true, 1, true, 0,
         "neg"},
        {"name length above 16", Index({{1, 0}}), Header("abcdefghijklmnop", 0, 0, 0, 200), true, 1, true, 0,
         "abcdefghijklmnop"},
        {"empty data", Index({{1, 0}}), "", true, 1, false, 0, ""},
    };
    for (const Case& k : cases) {
        std::string base = Base(k.index, k.data);
        ASSERT_EQ(OpenSymbolSheet(cursor, base, 0), k.opens) << k.what;
        SymbolHeader h;
        ASSERT_EQ(FindSymbol(cursor, k.number, h), k.found) << k.what;
        if (k.found) {
            EXPECT_EQ(h.count, k.count) << k.what;
            EXPECT_EQ(h.name, k.name) << k.what;
            unsigned char rec[kSymbolRecordSize];
            int read = 0;
            while (NextSymbolRecord(cursor, rec)) ++read;
            EXPECT_EQ(read, k.count) << k.what;
        }
        CloseSymbolSheet(cursor);
    }
}

TEST_F(SymbolSheetTest, MissingTooLargeAndReadOnlyFiles) {
    Write(dir / "OnlyIndex.idx", Index({{1, 0}}));
    // A base with only the .idx file, or with neither file, fails to open, and the failed open
    // creates no file.
    EXPECT_FALSE(OpenSymbolSheet(cursor, (dir / "OnlyIndex").string(), 0));
    EXPECT_FALSE(OpenSymbolSheet(cursor, (dir / "Nothing").string(), 0));
    EXPECT_FALSE(fs::exists(dir / "Nothing.idx"));
    // 32,768 records cannot be addressed by the 16-bit positions.
    std::string base = Base(Index({{1, 0}}), Header("one", 0, 0, 0));
    // At 4 bytes per entry this is 32,768 index entries, one too many, while 32,767 opens. A data
    // file of 32,768 records of 27 bytes is refused the same way.
    fs::resize_file(base + ".idx", 32768 * 4);
    EXPECT_FALSE(OpenSymbolSheet(cursor, base, 0));
    fs::resize_file(base + ".idx", 32767 * 4);
    EXPECT_TRUE(OpenSymbolSheet(cursor, base, 0));
    CloseSymbolSheet(cursor);
    fs::resize_file(base + ".dat", 32768 * 27);
    EXPECT_FALSE(OpenSymbolSheet(cursor, base, 0));
    // Read-only files open for reading; nothing is written to them.
    base = Normal();
    fs::permissions(base + ".idx", fs::perms::owner_read);
    fs::permissions(base + ".dat", fs::perms::owner_read);
    // The root user is not stopped by permission bits, so the check that mode 2 fails is skipped
    // when running as root. Mode 0 opens the read-only files and can search them.
    if (::geteuid() != 0) {
        EXPECT_FALSE(OpenSymbolSheet(cursor, base, 2));
    }
    ASSERT_TRUE(OpenSymbolSheet(cursor, base, 0));
    SymbolHeader h;
    EXPECT_TRUE(FindSymbol(cursor, 20, h));
    fs::permissions(base + ".idx", fs::perms::owner_all);
    fs::permissions(base + ".dat", fs::perms::owner_all);
}

// Long base names are not cut.
TEST_F(SymbolSheetTest, LongBaseName) {
    std::string name(120, 'n');
    std::string base = Base(Index({{4, 0}}), Header("four", 0, 0, 0), name);
    // A SymbolSheet also serves as a line sheet. The line sheet has its own index read count,
    // expected to be 2 after this open and one lookup.
    ASSERT_TRUE(OpenLineSymbolSheet(cursor, base, 0));
    SymbolHeader h;
    EXPECT_TRUE(FindLineSymbol(cursor, 4, h));
    EXPECT_EQ(LineSymbolSheetIndexReads(), 2);
    CloseLineSymbolSheet(cursor);
}

}  // namespace
