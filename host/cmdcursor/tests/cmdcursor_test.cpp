// Tests of the command host objects: the message bar's save and restore, the
// scripted cursor's answers and cancel, and the help context stack.
#include <gtest/gtest.h>

#include "cmdcursor/cmdinf.h"

namespace {

TEST(MessageBar, PushSetPopRestoresTheText) {
    TPswMBWindow bar;
    bar.SetMsg("準備完了");
    bar.PushMsg();
    bar.SetMsg("点を指示してください");
    EXPECT_EQ(bar.Text(), "点を指示してください");
    bar.PopMsg();
    EXPECT_EQ(bar.Text(), "準備完了");
    bar.PopMsg();  // nothing saved: unchanged
    EXPECT_EQ(bar.Text(), "準備完了");
    EXPECT_EQ(bar.Shown().size(), 2u);
}

TEST(Cursor, AnswersInOrderThenCancels) {
    GCSR cur;
    TPswMBWindow bar;
    cur.ScriptPoint(PT(1, 2));
    cur.ScriptBox(RECTX(0, 0, 5, 5));
    PT p;
    RECTX r;
    EXPECT_TRUE(cur.Select(p, &bar, "点"));
    EXPECT_EQ(p, PT(1, 2));
    EXPECT_EQ(bar.Text(), "点");
    EXPECT_FALSE(cur.Select(p));
    EXPECT_TRUE(cur.GetBox(r));
    EXPECT_EQ(r.x2, 5);
    EXPECT_FALSE(cur.GetBox(r, nullptr, "範囲"));
}

TEST(Cmdinf, HelpStackOpensTheInnermostContext) {
    CMDINF inf;
    inf.HelpOpen();
    inf.HelpPush(100, nullptr);
    inf.HelpPush(200, "x.hlp");
    inf.HelpOpen();
    inf.HelpPop();
    inf.HelpOpen();
    EXPECT_EQ(inf.HelpOpened(), (std::vector<long>{-1, 200, 100}));
}

}  // namespace
