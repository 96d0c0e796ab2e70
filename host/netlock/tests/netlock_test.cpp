// The scripted network checker: a check copies the server's table, a release
// removes the marked entries there and reports them from the mark on.
#include "netlock/netlock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Turns an entry number into the pointer form GetIndex takes, the number itself being the
// pointer's value, so No(8) finds the entry scripted with number 8.
const LONGNO__* No(unsigned n) { return reinterpret_cast<const LONGNO__*>(static_cast<uintptr_t>(n)); }

TEST(NetLock, CheckAndRelease) {
    LanScript s;
    s.entries = {{3, "PC-A"}, {8, "PC-B"}};
    s.messages = {{"ok", 0}};
    TLanChecker::SetScript(s);
    TLanChecker c;
    EXPECT_EQ(c.hasData, 0);
    c.StartCheck();
    EXPECT_EQ(c.hasData, 1);
    EXPECT_EQ(c.entryCount, 2);
    EXPECT_EQ(c.mark, -1);
    EXPECT_EQ(c.GetIndex(No(8)), 1);
    EXPECT_EQ(c.GetIndex(No(9)), -1);
    EXPECT_EQ(c.GetName(1), "PC-B");
    c.SetFreeFlg(0, true);
    EXPECT_TRUE(c.GetFreeFlg(0));
    ASSERT_TRUE(c.DoFree());
    EXPECT_EQ(c.mark, 1);
    EXPECT_EQ(c.msgCount, 2);
    int code = -1;
    // Entry 0 holds number 3, so its release message names B00003 with the PC name, and it sits at
    // index 1, the mark DoFree set.
    EXPECT_EQ(c.GetMsg(1, &code), "B00003 (PC-A) の接続を解除しました");
    EXPECT_FALSE(c.IsErrMsgCode(code));
    // The release also removes the entry from the scripted server table, leaving only number 8.
    ASSERT_EQ(TLanChecker::Script().entries.size(), 1u);
    EXPECT_EQ(TLanChecker::Script().entries[0].number, 8u);
}

TEST(NetLock, UnreachableAndRefusedServer) {
    LanScript s;
    s.reachable = false;
    TLanChecker::SetScript(s);
    TLanChecker c;
    c.StartCheck();
    EXPECT_EQ(c.hasData, 0);
    int code = 0;
    c.GetMsg(0, &code);
    EXPECT_TRUE(c.IsErrMsgCode(code));
    s.reachable = true;
    s.free_fails = true;
    s.entries = {{1, "X"}};
    TLanChecker::SetScript(s);
    c.StartCheck();
    c.SetFreeFlg(0, true);
    // With free_fails the server refuses the release, so DoFree gives false and the scripted table
    // keeps its entry.
    EXPECT_FALSE(c.DoFree());
    EXPECT_EQ(TLanChecker::Script().entries.size(), 1u);
}

}  // namespace
