// Tests of the progress meter: the step driver's end, abort and failure
// results, the texts and percent it shows, the bar's value limit and drawing,
// and the commands 1000 and 1001.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeterDlg.h"
#include "gdi/dc.h"
#include "karvo_testing/host_root.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "win/user.h"

namespace {

// A job of scripted steps: (percent, text) per step, then the end.
class ScriptJob : public TMeterLoop {
public:
    struct S {
        short percent;
        const char* text;
    };
    // failAt is the call index that sets the inherited failed flag; the default -1 never matches,
    // because calls starts at 0 and only grows.
    explicit ScriptJob(std::vector<S> steps, int failAt = -1) : steps_(std::move(steps)), failAt_(failAt) {}
    // Returns 1 while scripted steps remain, giving that step's percent and text, then 0 for every
    // later call, counting each call either way. With two steps, calls 0 and 1 return 1, call 2
    // returns 0, and calls ends at 3.
    int Step(short* percent, char* text, int size) override {
        // Emptied first so that the ending call hands back an empty text.
        text[0] = '\0';
        // The flag is set before the step's own result, so the step that fails is still reported
        // as run.
        if (calls == failAt_) failed = 1;
        if (static_cast<size_t>(calls) >= steps_.size()) {
            ++calls;
            return 0;
        }
        *percent = steps_[calls].percent;
        // snprintf cuts a step text that does not fit the caller's buffer.
        snprintf(text, size, "%s", steps_[calls].text);
        ++calls;
        return 1;
    }
    // Read by the tests to see on which call the driver stopped.
    int calls = 0;

private:
    std::vector<S> steps_;
    int failAt_;
};

class MeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripted user is cleared before each test and echo turned off; TearDown turns echo
        // back on.
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
    }
    void TearDown() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(true);
    }
    karvo_testing::TempHostRoot root_;
    owl::TModule module_{"UnitReg", false};
};

// An empty job ends on its first call, so the bar stays at 0, the text is empty and button 98
// keeps its label. RunMeterDialog gives true for such a run.
TEST_F(MeterTest, JobEndingAtOnceEndsWithOkAndShowsNothing) {
    ScriptJob job({});
    TMeterDlgEx dlg(nullptr, &job, "cap", &module_);
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(job.calls, 1);
    EXPECT_EQ(dlg.Meter()->GetValue(), 0);
    EXPECT_EQ(dlg.ChildWithId(100)->GetText(), "");
    EXPECT_EQ(dlg.ChildWithId(98)->GetText(), "中止");
    ScriptJob again({});
    EXPECT_TRUE(RunMeterDialog(nullptr, &again, "cap"));
}

TEST_F(MeterTest, StepsShowTheirPercentAndKeepTheLastText) {
    // The second step's empty text does not replace the first one's. Three calls are made: two
    // steps and the end.
    ScriptJob job({{10, "第一"}, {50, ""}});
    TMeterDlgEx dlg(nullptr, &job, "表+ 登記情報出力", &module_);
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(job.calls, 3);
    EXPECT_EQ(dlg.Meter()->GetValue(), 50);
    EXPECT_EQ(dlg.ChildWithId(100)->GetText(), "第一");
    EXPECT_EQ(dlg.GetText(), "表+ 登記情報出力");
}

TEST_F(MeterTest, AbortStopsBetweenStepsOnlyWhenConfirmed) {
    struct Case {
        int answer;
        bool ok;
        int calls;
    };
    // IDNO refuses the abort and all 3 steps plus the end run, for 4 calls. IDYES stops after the
    // first call and the run gives false.
    for (const Case c : {Case{IDNO, true, 4}, Case{IDYES, false, 1}}) {
        // Clears the scripted user's answers and boxes between cases.
        SetUp();
        owl::ScriptedUser().AnswerDialog("OutputMeterDlgEx", {owl::Press(98)});
        owl::ScriptedUser().AnswerMessageBox(c.answer, "確認");
        ScriptJob job({{1, "a"}, {2, "b"}, {3, "c"}});
        EXPECT_EQ(RunMeterDialog(nullptr, &job, "cap"), c.ok);
        EXPECT_EQ(job.calls, c.calls);
        ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
        EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].caption, "確認");
    }
}

TEST_F(MeterTest, FailedJobEndsWithCancel) {
    // The failure flagged on call 1 ends the run after 2 calls, with a false result.
    ScriptJob job({{1, "a"}, {2, "b"}}, 1);
    EXPECT_FALSE(RunMeterDialog(nullptr, &job, "cap"));
    EXPECT_EQ(job.calls, 2);
}

// The LineTo calls of the meter's last paint.
int BoundaryLines(const TMeter& m) {
    int n = 0;
    for (const gdi::Call& c : m.DrawnCalls())
        if (c.name == "LineTo") ++n;
    return n;
}

TEST_F(MeterTest, BarValueIsCappedAndTheBoundaryDrawnOnlyInBetween) {
    TBaseDlgEx dlg(nullptr, "cap", &module_);
    ASSERT_TRUE(dlg.Create());
    TMeter* m = dlg.Meter();
    struct Case {
        unsigned short set, shown;
        int lines;
    };
    // Values above 100 are shown as 100. The boundary line is drawn only for values strictly
    // between 0 and 100, so 1 and 50 draw one line, while 0 and 150 draw none.
    for (const Case c : {Case{50, 50, 1}, Case{150, 100, 0}, Case{0, 0, 0}, Case{1, 1, 1}}) {
        m->ClearDrawnCalls();
        m->SetValue(c.set, true);
        EXPECT_EQ(m->GetValue(), c.shown);
        EXPECT_EQ(BoundaryLines(*m), c.lines) << c.set;
    }
    m->ClearDrawnCalls();
    m->SetValue(1, true);  // unchanged: nothing redrawn
    EXPECT_TRUE(m->DrawnCalls().empty());
    EXPECT_EQ(m->BarColor(), 0x0000FFu);
    EXPECT_EQ(m->TextColor(), 0xFF0000u);
    EXPECT_STREQ(m->GetClassName(), "MeterCtl");
}

TEST_F(MeterTest, CommandsCarryValuesButNeverTextAddresses) {
    TBaseDlgEx dlg(nullptr, "cap", &module_);
    ASSERT_TRUE(dlg.Create());
    dlg.ChildWithId(100)->SetWindowText("keep");
    // Command 1000 takes the bar value from lParam. Command 1001 carries a text pointer that must
    // not be read, so text 100 keeps "keep".
    SendMessage(dlg.GetHandle(), WM_COMMAND, MAKEWPARAM(1000, 0), static_cast<LPARAM>(42));
    EXPECT_EQ(dlg.Meter()->GetValue(), 42);
    static const char text[] = "from a message";
    SendMessage(dlg.GetHandle(), WM_COMMAND, MAKEWPARAM(1001, 0), reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(dlg.ChildWithId(100)->GetText(), "keep");
    dlg.ShowStepText("typed");
    EXPECT_EQ(dlg.ChildWithId(100)->GetText(), "typed");
    EXPECT_EQ(dlg.ChildWithId(101)->GetText(), "");
}

}  // namespace
