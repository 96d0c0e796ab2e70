// The CLB tree, the binder bank and the path list keep what they are given
// across a reopen, and the fixture trees read back through them.
#include "bindervault.h"

#include <gtest/gtest.h>

#include <cstring>

#include "bindervault/bindervault_mgmt.h"
#include "bindervault/mgmt_fixture.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

// Data set for cabinet 3, rack 12, slot 5 must reach clb_0312.dff and read back through a new
// TreeCLB.
TEST(BinderVault, TreeWritesAndReadsBack) {
    karvo_testing::TempHostRoot root;
    std::filesystem::create_directories(win::MapPath("C:\\M"));
    {
        TreeCLB t(nullptr, "C:\\M");
        INFO_C c{};
        std::strcpy(c.name, "本社");
        INFO_L l{};
        std::strcpy(l.name, "棚");
        INFO_B b{};
        b.number = 7;
        std::strcpy(b.name, "名");
        t.SetInfo(TCLB{3, 12, 0}, c);
        // One TCLB serves both calls because the cabinet overload reads only cabinet and the rack
        // overload only cabinet and rack.
        t.SetInfo(TCLB{3, 12, 0}, l);
        t.SetInfo(TCLB{3, 12, 5}, b);
        ASSERT_TRUE(t.UpdateInfoEx(3u, 0));
    }
    EXPECT_TRUE(std::filesystem::exists(win::MapPath("C:\\M\\clb_0312.dff")));
    TreeCLB t(nullptr, "C:\\M");
    INFO_C c{};
    INFO_L l{};
    INFO_B b{};
    // Rack 1 does not exist, yet the cabinet is found because only the cabinet number is used.
    ASSERT_TRUE(t.GetInfo(TCLB{3, 1, 1}, &c));  // cabinet information by cabinet only
    EXPECT_STREQ(c.name, "本社");
    EXPECT_FALSE(t.GetInfo(TCLB{3, 1, 0}, &l));
    ASSERT_TRUE(t.GetInfo(TCLB{3, 12, 0}, &l));
    ASSERT_TRUE(t.GetInfo(TCLB{3, 12, 5}, &b));
    EXPECT_EQ(b.number, 7u);
    TCLB s = t.SearchCLB_Ex(ToLongNo(7), 0);
    // 3 * 10000 + 12 * 100 + 5 = 31205 packs the found cabinet, rack and slot into one number.
    EXPECT_EQ(s.cabinet * 10000 + s.rack * 100 + s.binder, 31205u);
    EXPECT_EQ(t.SearchCLB_Ex(ToLongNo(8), 0).cabinet, 0u);
    EXPECT_TRUE(t.Delete(TCLB{3, 12, 5}));
    // The second Delete fails because the slot is already gone.
    EXPECT_FALSE(t.Delete(TCLB{3, 12, 5}));
    ASSERT_TRUE(t.UpdateInfoEx(0));
    TreeCLB again(nullptr, "C:\\M");
    EXPECT_FALSE(again.GetInfo(TCLB{3, 12, 5}, &b));
}

TEST(BinderVault, BankKeepsPathsLocksAndThePathList) {
    karvo_testing::TempHostRoot root;
    std::filesystem::create_directories(win::MapPath("C:\\M"));
    {
        TBinderBank bank("C:\\M");
        EXPECT_EQ(bank.LastBinderNo(), 0u);
        EXPECT_EQ(bank.Append(0, nullptr), 1u);
        EXPECT_EQ(bank.Append(0, nullptr), 2u);
        EXPECT_TRUE(bank.SetPath(1, 0, "C:\\D\\B1"));
        EXPECT_TRUE(bank.SetPath(2, 0, "C:\\D\\B2"));
        EXPECT_TRUE(bank.Lock(2));
        // 600 characters exceed the 503-byte limit, so the call fails and number 2 keeps C:\D\B2,
        // as the list checked below shows.
        EXPECT_FALSE(bank.SetPath(2, 0, std::string(600, 'x').c_str()));  // never cut
    }
    std::string list;
    ASSERT_TRUE(win::ReadWholeFile("C:\\M\\bndpath.lst", list));
    // Lines follow the order of the SetPath calls, each ending in CRLF.
    EXPECT_EQ(list, "B00001=C:\\D\\B1\r\nB00002=C:\\D\\B2\r\n");
    TBinderBank bank("C:\\M");
    std::string path;
    ASSERT_TRUE(bank.GetPath(2, path));
    EXPECT_EQ(path, "C:\\D\\B2");
    EXPECT_EQ(bank.GetLockCnt(2), 1);
    EXPECT_TRUE(bank.Unlock(2, 0));
    EXPECT_FALSE(bank.Unlock(2, 0));
    // A null path removes number 1's list line; Delete then removes its bank record.
    EXPECT_TRUE(bank.SetPath(1, 0, nullptr));
    EXPECT_TRUE(bank.Delete(1, 0));
    EXPECT_FALSE(bank.IsBinder(1));
    // With 1 deleted, the lowest binder number left is 2.
    EXPECT_EQ(bank.TopBinderNo(), 2u);
    ASSERT_TRUE(win::ReadWholeFile("C:\\M\\bndpath.lst", list));
    EXPECT_EQ(list, "B00002=C:\\D\\B2\r\n");
}

TEST(BinderVault, WriteBinderPathKeepsOtherLines) {
    karvo_testing::TempHostRoot root;
    // The comment line survives, number 3's line is removed and number 9 is appended at the end.
    ASSERT_TRUE(win::WriteFileAtomic("C:\\L.LST", "; head\r\nB00003=X\r\nB00004=Y\r\n"));
    EXPECT_TRUE(WRITEBINDERPATH("C:\\L.LST", nullptr, 3));
    EXPECT_TRUE(WRITEBINDERPATH("C:\\L.LST", "Z", 9));
    std::string list;
    ASSERT_TRUE(win::ReadWholeFile("C:\\L.LST", list));
    EXPECT_EQ(list, "; head\r\nB00004=Y\r\nB00009=Z\r\n");
}

// The small form is read with the same classes: slot 3 exists without cabinet or rack records, the
// bank holds numbers up to 3, and the binder folder carries its name as item 1.
TEST(BinderVault, FixtureTreesReadBack) {
    karvo_testing::TempHostRoot root;
    ASSERT_TRUE(bindervault::BuildTree("C:\\S.CP1", bindervault::DataKind::Small, bindervault::Fault::None));
    TreeCLB t(nullptr, bindervault::ManagementFolder("C:\\S.CP1", bindervault::DataKind::Small).c_str());
    INFO_B b{};
    ASSERT_TRUE(t.GetInfo(TCLB{1, 1, 3}, &b));
    EXPECT_EQ(b.number, 3u);
    TBinderBank bank(bindervault::ManagementFolder("C:\\S.CP1", bindervault::DataKind::Small).c_str());
    EXPECT_EQ(bank.LastBinderNo(), 3u);
    TBinderObj binder("C:\\S.CP1\\BND002");
    char name[41] = {};
    binder.GetData(1, name, sizeof name);
    EXPECT_STREQ(name, "測量2");
}

}  // namespace
