// PtAttr2's command: the conditions dialog, then one place after the other
// from the cursor, each drawn as a block of kind 152 with its X and Y texts
// (paper positions) and an optional plot mark, one undo step per pass.
#include "ptattr/PtAttr2.h"

#include "cmdcursor/cmdinf.h"
#include "drawing/zumen.h"
#include "ptattr/PtAttr2Dlg.h"
#include "ptattr/attrcommon.h"

namespace {

constexpr uint8_t kBlockKind = 152;

// Returns the page's message bar, or null when there is no page, so every caller must test the
// result before pushing or setting messages.
TPswMBWindow* Bar(XPSW* page) { return page ? page->MBWindow() : nullptr; }

// Sets the current entity's width to zero, along with its layer and color, then rewrites the
// current measure string. The control byte loses its low four bits and bits 0x40 and 0x80. The
// font byte keeps its high nibble, takes the low nibble from font, and then loses bits 0x30:
// Font() 0x5A with font 3 gives 0x53 and then 0x43. Height is set and the angle is zero.
void SetTextAttributes(DEM* dem, uint8_t layer, uint8_t color, uint8_t font, double height) {
    dem->Cur().width = 0;
    dem->Cur().layer = layer;
    dem->Cur().color = color;
    MEASSTR& m = dem->CurMeas();
    m.Ctrl(static_cast<uint8_t>(m.Ctrl() & ~(0x0F | 0x40 | 0x80)));
    m.DCode(0);
    m.Font(static_cast<uint8_t>(((m.Font() & 0xF0) | (font & 0x0F)) & ~0x30));
    m.Size(height);
    m.Angle(F_C_ANGLE(0.0));
}

// Adds 15 to the plot-mark number modulo 256, so 250 gives index 9. With a database the code is
// read from its mark table at that index; without one the index itself is the code.
uint16_t MarkCode(SHDB* db, unsigned number) {
    const size_t i = (number + 15) % 256;
    return db ? db->MarkCodes()[i] : static_cast<uint16_t>(i);
}

}  // namespace

// Returns 1 on every path, including a null dem or page and a block that could not be appended.
int DrawPointInfo(SHDB* db, DEM* dem, DEMDRW* drw, XPSW* page, PointInfoSettings s, const PT& rounded,
                  const PT& exact) {
    if (!dem || !page) return 1;
    const double h = s.StrSize;
    // A negative digit count is taken as zero for the text width.
    const int K = s.Keta < 0 ? 0 : s.Keta;
    SetTextAttributes(dem, s.Layer, s.Color, s.Font, h);
    // The entity's page number is one above page->Page().
    dem->Cur().page = static_cast<uint16_t>(page->Page() + 1);
    dem->Cur().group = 0;
    const uint16_t block = dem->AppendBlk(kBlockKind);
    // When no block can be appended, nothing is drawn and the attributes set above are left as
    // they are.
    if (block == DEM_NO_BLOCK) return 1;

    // The texts are placed from the paper position of the rounded point, while the plot mark goes
    // at the exact point.
    PT p = page->CoordToPaper().Apply(rounded);
    std::string x, y;
    // The width is the integer digits plus K plus one; for example, 3 integer digits with K = 2
    // gives 6.
    FormatPointInfo(x, y, IntegerDigits(rounded.x, rounded.y) + K + 1, s, rounded);
    PlacePointInfoText(s, p, 2, PointInfoTextWidth(x));
    dem->AppendVStr(block, p, x);
    // The Y text sits one text height below the X text.
    p.y -= h;
    dem->AppendVStr(block, p, y);
    if (s.PmkSw)
        dem->Append(block, MarkCode(db, s.PmkCode), page->CoordToPaper().Apply(exact), s.PmkSize, 0.0);
    // The paper flag follows the page: it is set when MtrxAreaNo() is anything other than -1 and
    // cleared otherwise.
    if (page->MtrxAreaNo() != -1)
        dem->SetBlkFlag(block, BLKFLAG_PAPER);
    else
        dem->ResetBlkFlag(block, BLKFLAG_PAPER);
    // Without a DEMDRW the block stays in the DEM but is not drawn now.
    if (drw) _DRAWBLK(*page, *dem, *drw, block, 0);
    return 1;
}

// Loads the stored settings into s, runs the conditions dialog, and saves only after OK. It
// returns 1 for OK and 0 otherwise, with the bar's message pushed and popped around all of it.
int PointInfoCommand(CMDINF* inf, PointInfoSettings& s) {
    XPSW* page = inf->zumen->GetXPSW();
    TPswMBWindow* bar = Bar(page);
    if (bar) {
        bar->PushMsg();
        bar->SetMsg("作画確認の有無と作画条件の設定をしてください。");
    }
    LoadPointInfoSettings(s);
    int result;
    {
        // The dialog lives in its own scope, so it is destroyed, and its help context popped,
        // before the settings are saved.
        JokenDlg dialog(page ? page->Parent() : nullptr, &s, inf);
        result = dialog.Execute();
    }
    // The drawing goes on with what the user set; that it is not kept is told.
    if (result == IDOK && !SavePointInfoSettings(s))
        ptattr::StopMessage(page, "作画条件の設定を保存できませんでした。", "作画条件設定");
    if (bar) bar->PopMsg();
    return result == IDOK ? 1 : 0;
}

void PointInfoLoop(CMDINF* inf, PointInfoSettings s) {
    ZUMEN* z = inf->zumen;
    XPSW* page = z->GetXPSW();
    DEM* dem = z->GetDEM();
    TPswMBWindow* bar = Bar(page);
    // These checks come before PushMsg, so an early return leaves no push without its pop.
    if (!page || !dem || !inf->cursor) return;
    if (bar) bar->PushMsg();
    static char prompt[] = "場所を指定してください。";
    for (;;) {
        PT point(0.0, 0.0);
        // The answer starts at 6, so with confirmation off every picked place is drawn.
        int answer = 6;
        const int got =
            inf->cursor->GetPoint(&point, nullptr, nullptr, ptattr::ShowPrompt, prompt, nullptr, nullptr);
        if (got == 1) {
            const PT exact = page->PaperToCoord().Apply(point);
            // Rounding is done in drawing coordinates to Keta digits; the unrounded point is kept
            // for the mark.
            const PT rounded(ptattr::RoundValue(exact.x, s.Keta), ptattr::RoundValue(exact.y, s.Keta));
            if (s.QSw) {
                KakuninDlg dialog(page->Parent(), rounded, s);
                answer = dialog.Execute();
            }
            if (answer == 6) DrawPointInfo(z->GetSHDB(), dem, z->GetDEMDRW(), page, s, rounded, exact);
        }
        // Each pass ends in one undo step, including the pass whose failed pick ends the loop.
        dem->UndoStep();
        if (got != 1) break;
    }
    if (bar) bar->PopMsg();
}

void PtAttr2Command(CMDINF* inf) {
    // With no command info or drawing, nothing happens; otherwise the settings start
    // default-constructed and are filled by the load in PointInfoCommand.
    if (!inf || !inf->zumen) return;
    PointInfoSettings s;
    if (PointInfoCommand(inf, s) == 1) PointInfoLoop(inf, s);
}
