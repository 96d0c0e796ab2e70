// Tests of the stand-in distiller: its job decoder (both forms, malformed
// data), and two processes exchanging WM_COPYDATA by class name: this test
// finds the distiller's window, sends it a job and takes its answer, then
// closes it with WM_CLOSE.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "distiller/job.h"
#include "karvo_testing/host_root.h"
#include "owl/foreign.h"
#include "owl/window.h"
#include "win/runtime.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

// A quoted path of 258 bytes plus its two quotes fills all 260 bytes of its field. That leaves no
// room for the zero, so the encoder refuses it.
TEST(DistillerJob, DecodesBothFormsAndRefusesMalformedData) {
    unsigned char record[distiller::kRecordSize];
    ASSERT_TRUE(distiller::EncodeRecord("C:\\T\\A.PS", "C:\\O\\A.PDF", record));
    auto job = distiller::DecodeJob(distiller::kRecordJob, record, sizeof record);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->ps, "C:\\T\\A.PS");
    EXPECT_EQ(job->pdf, "C:\\O\\A.PDF");
    // A record must be exactly 524 bytes; one byte short is refused.
    EXPECT_FALSE(distiller::DecodeJob(distiller::kRecordJob, record, sizeof record - 1));
    std::memset(record + 4, 'x', distiller::kPathField);  // no terminating zero
    EXPECT_FALSE(distiller::DecodeJob(distiller::kRecordJob, record, sizeof record));
    EXPECT_FALSE(distiller::EncodeRecord(std::string(258, 'p'), "", record));

    // A command line without a PostScript path is refused. So is "/O" or "/J" without a following
    // word, and a quote that is never closed.
    struct Case {
        std::string text;
        bool ok;
        std::string ps, pdf, options;
    } cases[] = {
        {" /Q /O \"C:\\O\\A B.PDF\" \"C:\\T\\A.PS\"", true, "C:\\T\\A.PS", "C:\\O\\A B.PDF", ""},
        {" /Q /J \"opts\" \"ps file\"", true, "ps file", "", "opts"},
        {" /Q", false, "", "", ""},
        {" /Q /O \"unclosed", false, "", "", ""},
        {" /O", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<char> data(c.text.begin(), c.text.end());
        // The decoder needs the terminating zero inside the given size, so the message data
        // carries it.
        data.push_back(0);
        auto j = distiller::DecodeJob(distiller::kCommandJob, data.data(), data.size());
        ASSERT_EQ(j.has_value(), c.ok);
        if (j) {
            EXPECT_EQ(j->ps, c.ps);
            EXPECT_EQ(j->pdf, c.pdf);
            EXPECT_EQ(j->options, c.options);
        }
        data.pop_back();  // without its zero the text is refused
        EXPECT_FALSE(distiller::DecodeJob(distiller::kCommandJob, data.data(), data.size()));
    }
    // Only the record and command-line ids are decoded.
    EXPECT_FALSE(distiller::DecodeJob(0x12345678, record, sizeof record));
    EXPECT_FALSE(distiller::DecodeJob(distiller::kCommandJob, nullptr, 0));
}

// Receiver writes both values. The wait below stops when g_answer is no longer 0, so the scripted
// answer must be nonzero to be noticed.
int g_answer = 0;
HWND g_from = nullptr;

// Only a 4-byte "elad" answer is taken, together with the window named as its sender. Every
// WM_COPYDATA is still acknowledged with 1.
LRESULT CALLBACK Receiver(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        if (cds->dwData == distiller::kAnswer && cds->cbData == 4) {
            std::memcpy(&g_answer, cds->lpData, 4);
            g_from = reinterpret_cast<HWND>(wp);
        }
        return 1;
    }
    return ::DefWindowProc(h, msg, wp, lp);
}

TEST(DistillerProcess, TwoProcessesExchangeCopyDataByClassName) {
    karvo_testing::TempHostRoot root;
    ::setenv("KARVO_DISTILLER_MODE", "answer=42", 1);
    const int pid =
        win::StartProgram(win::ProgramRun{{(karvo_testing::BuildProgramDir() / "karvo-distiller").string()}});
    ASSERT_GT(pid, 0);
    ::unsetenv("KARVO_DISTILLER_MODE");
    // Ready once its window is published.
    int waited = 0;
    while (!owl::ProcessHasPublishedWindow(pid) && waited++ < 500) ::Sleep(10);
    // The other process's window is found by its class name only.
    const HWND distillerWindow = ::FindWindow("Distiller", nullptr);
    ASSERT_NE(distillerWindow, nullptr);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(distillerWindow, &owner);
    // The window found must belong to the process just started, not to some other distiller.
    EXPECT_EQ(static_cast<int>(owner), pid);

    WNDCLASS wc{};
    wc.lpfnWndProc = Receiver;
    wc.lpszClassName = "DistillerTestReceiver";
    ASSERT_TRUE(::RegisterClass(&wc));
    HWND me =
        ::CreateWindow("DistillerTestReceiver", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    const std::string cmd = distiller::EncodeCommandLine("C:\\T\\A.PS", "", "");
    // The size includes the zero that the decoder requires.
    COPYDATASTRUCT cds{distiller::kCommandJob, static_cast<DWORD>(cmd.size() + 1),
                       const_cast<char*>(cmd.c_str())};
    // A decoded job is only queued and acknowledged with 1. The answer comes in a separate message
    // after this send returns.
    EXPECT_EQ(::SendMessage(distillerWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(me),
                            reinterpret_cast<LPARAM>(&cds)),
              1);
    // Waits up to 100 rounds of 50 ms for the answer to arrive.
    for (int i = 0; i < 100 && g_answer == 0; ++i) owl::ServeForeignMessages(50);
    EXPECT_EQ(g_answer, 42);
    EXPECT_EQ(g_from, distillerWindow);  // the same proxy: the answer names the window the job went to
    // A malformed job is refused.
    COPYDATASTRUCT bad{distiller::kRecordJob, 3, const_cast<char*>("abc")};
    // Three bytes are no 524-byte record, so the decoder refuses them and the window answers 0.
    EXPECT_EQ(::SendMessage(distillerWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(me),
                            reinterpret_cast<LPARAM>(&bad)),
              0);
    // WM_CLOSE destroys the window and posts WM_QUIT. The distiller's loop then unpublishes the
    // window and exits with 0.
    EXPECT_TRUE(::PostMessage(distillerWindow, WM_CLOSE, 0, 0));
    EXPECT_EQ(win::WaitProgram(pid), 0);
    EXPECT_FALSE(::IsWindow(distillerWindow));
    EXPECT_EQ(::FindWindow("Distiller", nullptr), nullptr);
    ::DestroyWindow(me);
    // Frees the windows destroyed meanwhile.
    owl::PumpMessages();
}

}  // namespace
