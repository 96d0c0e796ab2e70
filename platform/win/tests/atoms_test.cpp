// Global atoms: reference counts, names, integer atoms, a damaged table, and
// the table shared with other processes (including several changing it at once).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/test_programs.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

using karvo_test_programs::RunHelper;
using karvo_test_programs::RuntimeRoot;

// Each test holds a RuntimeRoot for its whole run, and its path is passed to the helper processes.
class Atoms : public ::testing::Test {
protected:
    RuntimeRoot root;
};

// Adding a name twice takes two references: one delete leaves the atom findable, the second
// removes it, and a third fails by returning the atom itself with ERROR_INVALID_HANDLE.
TEST_F(Atoms, AddCountsReferencesAndDeleteDropsThem) {
    ATOM a = GlobalAddAtom("HANKAKU_ACTION");
    ASSERT_GE(a, 0xC000);
    EXPECT_EQ(GlobalAddAtom("hankaku_action"), a);  // names match without regard to case
    EXPECT_EQ(GlobalFindAtom("Hankaku_Action"), a);
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("HANKAKU_ACTION"), a);  // one reference left
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    SetLastError(0);
    EXPECT_EQ(GlobalFindAtom("HANKAKU_ACTION"), 0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GlobalDeleteAtom(a), a);  // failure returns the atom
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Once a is deleted, the next new name receives a's number.
TEST_F(Atoms, DistinctNamesGetDistinctAtomsAndFreedNumbersAreReused) {
    ATOM a = GlobalAddAtom("HANKAKU_SLEEP");
    ATOM b = GlobalAddAtom("RTMANFROMKARVO");
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalAddAtom("ANOTHER"), a);
}

// "表ソa" is 2 + 2 + 1 = 5 bytes; only the final ASCII letter folds, and double-byte characters
// compare byte for byte.
TEST_F(Atoms, DoubleByteNamesFoldOnlyTheirAsciiLetters) {
    ATOM a = GlobalAddAtom("表ソa");
    ASSERT_NE(a, 0);
    EXPECT_EQ(GlobalFindAtom("表ソA"), a);
    // "ア" is 83 41 and "ャ" is 83 61: their trail bytes look like 'A' and 'a'
    // but are not letters, so the names differ.
    ATOM ka = GlobalAddAtom("ア");
    ASSERT_NE(ka, 0);
    EXPECT_EQ(GlobalFindAtom("ャ"), 0);
    char buf[16] = {};
    EXPECT_EQ(GlobalGetAtomName(a, buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "表ソa");
}

struct IntegerCase {
    const char* name;
    ATOM expected;  // 0: refused
};

// "#n" with n from 1 to 0xBFFF returns n itself; 49152 (0xC000), 0 and 70000 are refused. A
// MAKEINTATOM value reads back as "#5" (2 bytes), and deleting it succeeds with 0.
TEST_F(Atoms, IntegerAtomsNeverEnterTheTable) {
    const IntegerCase cases[] = {
        {"#1", 1}, {"#49151", 0xBFFF}, {"#49152", 0}, {"#0", 0}, {"#70000", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GlobalAddAtom(c.name), c.expected);
        EXPECT_EQ(GlobalFindAtom(c.name), c.expected);
    }
    EXPECT_EQ(GlobalAddAtom(reinterpret_cast<LPCSTR>(uintptr_t{5})), 5);  // MAKEINTATOM(5)
    char buf[8] = {};
    EXPECT_EQ(GlobalGetAtomName(5, buf, sizeof buf), 2u);
    EXPECT_STREQ(buf, "#5");
    EXPECT_EQ(GlobalDeleteAtom(5), 0);
    EXPECT_GE(GlobalAddAtom("#12a"), 0xC000);  // not all digits: an ordinary name
}

// A zero return marks refusal: the empty name and null both fail, 255 bytes is accepted and 256 is
// not.
TEST_F(Atoms, NamesMustHaveOneTo255Bytes) {
    EXPECT_EQ(GlobalAddAtom(""), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GlobalAddAtom(nullptr), 0);
    EXPECT_EQ(GlobalAddAtom(std::string(256, 'x').c_str()), 0);
    ATOM a = GlobalAddAtom(std::string(255, 'x').c_str());
    ASSERT_NE(a, 0);
    char buf[300];
    EXPECT_EQ(GlobalGetAtomName(a, buf, sizeof buf), 255u);
}

// The buffer size counts the terminating NUL. Size 6 holds 5 bytes, giving "表示A"; size 4 holds 3,
// but the third byte would split 示, so only "表"; size 2 holds 1 byte, half of 表, so the result is
// empty.
TEST_F(Atoms, GetAtomNameCutsToTheBufferWithoutSplittingACharacter) {
    ATOM a = GlobalAddAtom("表示AB");  // 2 + 2 + 2 bytes
    ASSERT_NE(a, 0);
    struct {
        int size;
        UINT length;
        std::string text;
    } cases[] = {{16, 6, "表示AB"}, {7, 6, "表示AB"}, {6, 5, "表示A"}, {4, 2, "表"}, {2, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        char buf[16];
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(GlobalGetAtomName(a, buf, c.size), c.length);
        EXPECT_EQ(std::string(buf), c.text);
    }
    char buf[8];
    EXPECT_EQ(GlobalGetAtomName(0xFFF0, buf, sizeof buf), 0u);  // not in the table
    EXPECT_EQ(GlobalGetAtomName(a, buf, 0), 0u);
}

// The table lives in the file "atoms" under the runtime folder. An appended malformed record and
// junk leave KEPT readable, while a file that is garbage from the start loses it, yet adding still
// works afterwards.
TEST_F(Atoms, ADamagedTableKeepsWhatReadsBack) {
    ATOM a = GlobalAddAtom("KEPT");
    ASSERT_NE(a, 0);
    {
        std::ofstream out(win::RuntimeFolder() / "atoms", std::ios::app | std::ios::binary);
        out << "C123 1 99 short\nrubbish";
    }
    EXPECT_EQ(GlobalFindAtom("KEPT"), a);
    EXPECT_NE(GlobalAddAtom("NEW"), 0);
    {
        std::ofstream out(win::RuntimeFolder() / "atoms", std::ios::trunc | std::ios::binary);
        out << "\x01\x02 not a table";
    }
    EXPECT_EQ(GlobalFindAtom("KEPT"), 0);
    EXPECT_NE(GlobalAddAtom("KEPT"), 0);
}

TEST_F(Atoms, AnotherProcessSeesTheSameTable) {
    ATOM a = GlobalAddAtom("KARVO_SHARED_A");
    ASSERT_NE(a, 0);
    char hex[8];
    // The peer prints an atom as four uppercase hex digits and a newline; the lowercase name it is
    // given checks that matching ignores case across processes.
    std::snprintf(hex, sizeof hex, "%04X\n", a);
    auto found = RunHelper(root.path(), "karvo_test_peer", {"atom-find", "karvo_shared_a"});
    EXPECT_EQ(found.code, 0);
    EXPECT_EQ(found.out, hex);

    EXPECT_EQ(RunHelper(root.path(), "karvo_test_peer", {"atom-add", "KARVO_SHARED_B"}).code, 0);
    ATOM b = GlobalFindAtom("KARVO_SHARED_B");
    EXPECT_NE(b, 0);
    EXPECT_EQ(GlobalDeleteAtom(b), 0);
    // Exit code 1 from atom-find means the name was not found once this process deleted it.
    EXPECT_EQ(RunHelper(root.path(), "karvo_test_peer", {"atom-find", "KARVO_SHARED_B"}).code, 1);
}

// Four peers run atom-churn on the same name with the argument 40 at once. Each must exit with 0,
// then the name must still map to this process's atom and one delete must remove it, so the peers
// left its reference count where it started.
TEST_F(Atoms, ProcessesChangingOneAtomAtOnceLoseNoReference) {
    ATOM mine = GlobalAddAtom("KARVO_CHURN");
    ASSERT_NE(mine, 0);
    std::vector<int> pids;
    for (int i = 0; i < 4; ++i) {
        win::ProgramRun run;
        run.argv = {karvo_test_programs::ProgramPath("karvo_test_peer").string(), "atom-churn", "KARVO_CHURN",
                    "40"};
        pids.push_back(win::StartProgram(run));
        ASSERT_GT(pids.back(), 0);
    }
    for (int pid : pids) EXPECT_EQ(win::WaitProgram(pid), 0);
    // Exactly this process's reference is left.
    EXPECT_EQ(GlobalFindAtom("KARVO_CHURN"), mine);
    EXPECT_EQ(GlobalDeleteAtom(mine), 0);
    EXPECT_EQ(GlobalFindAtom("KARVO_CHURN"), 0);
}

}  // namespace
