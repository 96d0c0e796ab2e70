// A test plug-in with numbered commands on the shared entry protocol: command 1
// prompts on the bar, command 2 adds a block; the tests load it by name.
#include "cmdentry/cmdentry.h"

namespace {

TCmdDispatcher g_entry("テストコマンド");
int g_begun = 0, g_ended = 0;

void Prompt() {
    if (TPswMBWindow* bar = g_entry.Refs().page->MBWindow()) bar->SetMsg("点を指示してください");
    PT p;
    g_entry.Refs().cursor->Select(p);
}

void AddBlock() {
    DEM* dem = g_entry.Refs().dem;
    dem->AppendBlk(1);
    dem->UndoStep();
}

const CmdFunction kFunctions[] = {
    {1, "[テスト]入力", Prompt},
    {2, "[テスト]追加", AddBlock},
};

}  // namespace

CMDENTRY_EXPORT int CMDENTRY(CMDINF* inf) {
    return g_entry.Enter(inf, kFunctions, 2, [] { ++g_begun; }, [] { ++g_ended; });
}

// How often the working objects were made and destroyed.
CMDENTRY_EXPORT int CmdTestBegunEnded() { return g_begun * 1000 + g_ended; }
