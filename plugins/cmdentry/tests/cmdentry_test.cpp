// Tests of the command plug-in entry protocol through two test plug-ins loaded
// by name: function dispatch, the "no valid command" message and its sticky
// caption, the message bar, the linked object's switch and the page lock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cmdcursor/cmdinf.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "owl/window.h"
#include "win/winapi.h"

namespace {

using Entry = int (*)(CMDINF*);

// Each test gets a fresh drawing whose page carries the test's own bar and whose object is linked
// to `link`. The bar starts at "待機中", the text every call must leave it showing.
class CmdEntry : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting the scripted user lets each test count its message boxes from zero, as the
        // MessageBoxes().size() checks expect.
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        zumen = ZUMEN::Make();
        zumen->GetXPSW()->SetMBWindow(&bar);
        zumen->GetDEM()->link = &link;
        bar.SetMsg("待機中");
        inf.zumen = zumen.get();
        inf.cursor = &cursor;
    }
    // Null when the plug-in cannot be loaded. The entry is looked up under the exported name
    // CMDENTRY, and nothing here frees the module.
    Entry Load(const char* name) {
        HMODULE m = LoadLibrary(name);
        if (!m) return nullptr;
        return reinterpret_cast<Entry>(GetProcAddress(m, "CMDENTRY"));
    }
    // Sets link.sw to 0x1234 first, so each check can tell whether the entry wrote the switch back
    // to 0xFFFF or left it alone.
    int Run(Entry e, uint16_t fn) {
        inf.fn = fn;
        link.sw = 0x1234;
        return e(&inf);
    }

    karvo_testing::TempHostRoot root;
    std::unique_ptr<ZUMEN> zumen;
    TPswMBWindow bar;
    DEMLINK link;
    GCSR cursor;
    CMDINF inf;
};

// Functions 0 and 6 are unknown and show under the constructor's caption "テストコマンド". Function 2
// runs AddBlock and makes "[テスト]追加" the caption for the unknown 0 after it. Function 1 runs Prompt
// and makes "[テスト]入力" the caption for 9. The first step holds only if no command of the module ran
// earlier in the process.
TEST_F(CmdEntry, UnknownFunctionsShowTheMessageUnderTheStickyCaption) {
    Entry e = Load("CmdTestMulti");
    ASSERT_NE(e, nullptr);
    // Begun count times 1000 plus ended count; subtracting `before` leaves only this test's calls.
    auto counts = reinterpret_cast<int (*)()>(GetProcAddress(LoadLibrary("CmdTestMulti"), "CmdTestBegunEnded"));
    ASSERT_NE(counts, nullptr);
    const int before = counts();
    struct Step {
        uint16_t fn;
        const char* caption;  // of the message shown, or null for none
    };
    const Step steps[] = {
        {0, "テストコマンド"}, {6, "テストコマンド"}, {2, nullptr}, {0, "[テスト]追加"},
        {1, nullptr},          {9, "[テスト]入力"},
    };
    // Message boxes expected so far; a known function must add none.
    size_t boxes = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(Run(e, s.fn), 1) << s.fn;
        const auto& shown = owl::ScriptedUser().MessageBoxes();
        if (s.caption) {
            ASSERT_EQ(shown.size(), boxes + 1) << s.fn;
            EXPECT_EQ(shown.back().text, "有効なコマンドが選択されていません。");
            EXPECT_EQ(shown.back().caption, s.caption) << s.fn;
            EXPECT_EQ(shown.back().flags, 0x10u);
            ++boxes;
        } else {
            EXPECT_EQ(shown.size(), boxes) << s.fn;
        }
        // The bar is saved and restored around every call, the linked switch
        // ends switched back on.
        EXPECT_EQ(bar.Text(), "待機中");
        EXPECT_EQ(bar.Depth(), 0u);
        EXPECT_EQ(link.sw, 0xFFFF);
    }
    // Only the single call of function 2 appended a block and closed an undo step.
    EXPECT_EQ(zumen->GetDEM()->BlockCount(), 1u);
    EXPECT_EQ(zumen->GetDEM()->UndoSteps(), 1u);
    // Shown() still holds the prompt of function 1, though PopMsg put "待機中" back as the current
    // text.
    EXPECT_EQ(bar.Shown().back(), "点を指示してください");
    // Six calls, each with one begin and one end, give 6 × 1000 + 6.
    EXPECT_EQ(counts() - before, 6006);  // working objects made and destroyed once per call
}

// The box's owner is the handle of the page's parent window. The parent is unset before the window
// is destroyed, so the page does not keep pointing at it.
TEST_F(CmdEntry, MessagesAreOwnedByTheWindowThatShowsThePage) {
    Entry e = Load("CmdTestMulti");
    ASSERT_NE(e, nullptr);
    owl::TWindow shows(nullptr, "page");
    shows.Attr.Style = WS_POPUP;
    ASSERT_TRUE(shows.Create());
    zumen->GetXPSW()->SetParent(&shows);
    EXPECT_EQ(Run(e, 0), 1);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes().back().owner, shows.GetHandle());
    EXPECT_NE(shows.GetHandle(), nullptr);
    zumen->GetXPSW()->SetParent(nullptr);
    shows.Destroy(0);
}

// With no bar and no linked object, both known functions still run: AddBlock adds its block, and
// Prompt finds no bar and skips it.
TEST_F(CmdEntry, WithoutBarOrLinkedObjectCommandsStillRun) {
    Entry e = Load("CmdTestMulti");
    ASSERT_NE(e, nullptr);
    zumen->GetXPSW()->SetMBWindow(nullptr);
    zumen->GetDEM()->link = nullptr;
    EXPECT_EQ(Run(e, 2), 1);
    EXPECT_EQ(Run(e, 1), 1);
    EXPECT_EQ(zumen->GetDEM()->BlockCount(), 1u);
    EXPECT_EQ(link.sw, 0x1234);  // not linked: untouched
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
}

// CmdEntrySingle locks the page before it checks the number, so function 1 also locks it but runs
// nothing. Only function 0 adds a block.
TEST_F(CmdEntry, SingleCommandPluginLocksThePageForEveryNumber) {
    Entry e = Load("CmdTestSingle");
    ASSERT_NE(e, nullptr);
    XPSW* page = zumen->GetXPSW();
    EXPECT_EQ(Run(e, 1), 1);
    EXPECT_EQ(page->PageLockCalls(), 1);
    EXPECT_EQ(page->PageLockValue(), 0);
    EXPECT_EQ(zumen->GetDEM()->BlockCount(), 0u);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    EXPECT_EQ(Run(e, 0), 1);
    EXPECT_EQ(page->PageLockCalls(), 2);
    EXPECT_EQ(zumen->GetDEM()->BlockCount(), 1u);
    EXPECT_EQ(zumen->GetDEM()->UndoSteps(), 1u);
    EXPECT_EQ(bar.Text(), "待機中");
}

}  // namespace
