// Tests of the CSV field writer: quoting, row ends and a field's broken last
// character byte for byte, the file it creates (owner only, no symlink
// followed) and a failed write leaving the rows before it in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fieldwriter/csvclass.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

// Reads the file back in binary mode so that CRLF endings and Shift-JIS bytes compare byte for
// byte with the expected strings.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One row's fields, with nullptr for an absent field, and the exact bytes the file must hold
// afterwards; `what` names the case in failure output.
struct RowCase {
    const char* what;
    std::vector<const char*> fields;
    std::string expected;
};

// Each test gets its own temporary host root, and Linux gives the real file under drives/c that a
// "C:\" name written by the writer lands in. TearDown clears the fault plan so that a failing test
// cannot leave writes failing for the next one.
class CsvClassTest : public ::testing::Test {
protected:
    void TearDown() override { win::ClearFaultPlan(); }
    std::filesystem::path Linux(const char* name) { return root_.path() / "drives" / "c" / name; }
    karvo_testing::TempHostRoot root_;
};

TEST_F(CsvClassTest, RowsAreQuotedOnlyWhereNeededAndEndInCrLf) {
    // "ソ" and "表" end in the byte 0x5C; "、" and "，" hold no ASCII bytes at all.
    const std::vector<RowCase> cases = {
        {"plain", {"a", "b", "", "d"}, "a,b,,d\r\n"},
        {"absent field", {"key", nullptr, nullptr, nullptr}, "key,,,\r\n"},
        {"separator", {"1,5", "x"}, "\"1,5\",x\r\n"},
        {"quote", {"say \"hi\"", "x"}, "\"say \"\"hi\"\"\",x\r\n"},
        {"line feed", {"a\nb"}, "\"a\nb\"\r\n"},
        {"carriage return", {"a\rb"}, "\"a\rb\"\r\n"},
        {"shift-jis", {"ソ表", "【土地〈1〉・地番】"}, "ソ表,【土地〈1〉・地番】\r\n"},
        {"leading blank kept", {" a ", "b"}, " a ,b\r\n"},
        // A lead byte without its trail at a field's end is left out: a
        // Shift-JIS reader would take the separator after it for its trail.
        {"lone lead byte at the end", {"ビル\x82", "x"}, "ビル,x\r\n"},
        {"only a lead byte", {"\x82", "x", "\x82"}, ",x,\r\n"},
        {"lone lead byte after a quote", {"a\"\x82", "x"}, "\"a\"\"\",x\r\n"},
        {"whole double-byte character of two lead bytes", {"\x82\x82", "x"}, "\x82\x82,x\r\n"},
    };
    // Every case reopens the same file in mode 1, so truncation leaves only that case's row. The
    // inner scope closes the writer before the file is read back.
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CSVCLASS csv("C:\\rows.csv", 1, 1024, ',');
            ASSERT_TRUE(csv.IsOK());
            csv.WriteFieldIni();
            for (const char* field : c.fields) EXPECT_TRUE(csv.WriteField(field));
            EXPECT_TRUE(csv.WriteStringEX());
        }
        EXPECT_EQ(Slurp(Linux("rows.csv")), c.expected);
    }
}

// A 16-byte reservation against a 3000-byte field: the row grows past the reserve and still
// reaches the file whole in one write.
TEST_F(CsvClassTest, RowLongerThanTheBufferIsWrittenWhole) {
    const std::string big(3000, 'x');
    {
        CSVCLASS csv("C:\\big.csv", 1, 16, ',');
        csv.WriteFieldIni();
        csv.WriteField(big.c_str());
        csv.WriteField("end");
        ASSERT_TRUE(csv.WriteStringEX());
    }
    EXPECT_EQ(Slurp(Linux("big.csv")), big + ",end\r\n");
}

// The second WriteFieldIni clears the half-built row, so "dropped" never reaches the file.
TEST_F(CsvClassTest, WriteFieldIniDropsAnUnfinishedRow) {
    {
        CSVCLASS csv("C:\\ini.csv", 1, 1024, ',');
        csv.WriteFieldIni();
        csv.WriteField("dropped");
        csv.WriteFieldIni();
        csv.WriteField("kept");
        csv.WriteStringEX();
    }
    EXPECT_EQ(Slurp(Linux("ini.csv")), "kept\r\n");
}

// old.csv starts longer than the new row, so any leftover bytes would show if mode 1 did not
// truncate. fresh.csv checks the permission bits of a newly created file.
TEST_F(CsvClassTest, NewFileIsOwnerOnlyAndReplacesOldContent) {
    std::ofstream(Linux("old.csv"), std::ios::binary) << "old content that is longer\r\n";
    ::chmod(Linux("old.csv").c_str(), 0600);
    {
        CSVCLASS csv("C:\\old.csv", 1, 1024, ',');
        csv.WriteFieldIni();
        csv.WriteField("new");
        csv.WriteStringEX();
        CSVCLASS fresh("C:\\fresh.csv", 1, 1024, ',');
        ASSERT_TRUE(fresh.IsOK());
    }
    EXPECT_EQ(Slurp(Linux("old.csv")), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(Linux("fresh.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// O_NOFOLLOW makes the open fail on the link, so the writer stays not OK. Every later call returns
// FALSE, and the link's target keeps its content.
TEST_F(CsvClassTest, SymbolicLinkAtThePathIsNotFollowed) {
    std::ofstream(Linux("victim.txt"), std::ios::binary) << "keep me";
    std::filesystem::create_symlink(Linux("victim.txt"), Linux("link.csv"));
    CSVCLASS csv("C:\\link.csv", 1, 1024, ',');
    EXPECT_FALSE(csv.IsOK());
    EXPECT_FALSE(csv.WriteField("x"));
    EXPECT_FALSE(csv.WriteStringEX());
    EXPECT_EQ(Slurp(Linux("victim.txt")), "keep me");
}

// No file gets opened in any of these. A missing folder makes the open fail, while a null path, an
// empty path and mode 0 are refused by the constructor before any open.
TEST_F(CsvClassTest, UnusableOpeningsAreNotOk) {
    EXPECT_FALSE(CSVCLASS("C:\\no such folder\\a.csv", 1, 1024, ',').IsOK());
    EXPECT_FALSE(CSVCLASS(nullptr, 1, 1024, ',').IsOK());
    EXPECT_FALSE(CSVCLASS("", 1, 1024, ',').IsOK());
    EXPECT_FALSE(CSVCLASS("C:\\mode0.csv", 0, 1024, ',').IsOK());
}

// The plan is set after the file is open. fail_write_after = 1 lets the first row through and
// fails the second. "first" is already on disk because WriteStringEX flushes every row. After the
// failure the writer refuses further fields.
TEST_F(CsvClassTest, FailedWriteKeepsEarlierRowsAndStopsTheWriter) {
    win::FaultPlan plan;
    plan.fail_write_after = 1;
    {
        CSVCLASS csv("C:\\fault.csv", 1, 1024, ',');
        ASSERT_TRUE(csv.IsOK());
        win::SetFaultPlan(plan);
        csv.WriteFieldIni();
        csv.WriteField("first");
        EXPECT_TRUE(csv.WriteStringEX());
        csv.WriteFieldIni();
        csv.WriteField("second");
        EXPECT_FALSE(csv.WriteStringEX());
        EXPECT_FALSE(csv.IsOK());
        EXPECT_FALSE(csv.WriteField("third"));
        win::ClearFaultPlan();
    }
    EXPECT_EQ(Slurp(Linux("fault.csv")), "first\r\n");
}

// With a tab as the separator a comma is plain data, and only the field holding a tab is quoted.
TEST_F(CsvClassTest, OtherSeparatorQuotesOnlyThatSeparator) {
    {
        CSVCLASS csv("C:\\tab.csv", 1, 1024, '\t');
        csv.WriteFieldIni();
        csv.WriteField("a,b");
        csv.WriteField("c\td");
        csv.WriteStringEX();
    }
    EXPECT_EQ(Slurp(Linux("tab.csv")), "a,b\t\"c\td\"\r\n");
}

}  // namespace
