// PtAttr's command: the mode choice, the three ways of choosing points (one
// picked point, a box, all stored points) and the placement of one block of
// kind 152 per point with one undo step each. The settings are loaded at the
// start of every mode and saved at its end, whatever happened between.
#include "ptattr/PtAttr.h"

#include <cstring>
#include <memory>

#include "cmdcursor/cmdinf.h"
#include "drawing/zumen.h"
#include "ptattr/SetAttrDlg.h"
#include "ptattr/attrcommon.h"

namespace {

constexpr uint8_t kBlockKind = 152;

TPswMBWindow* Bar(XPSW* page) { return page ? page->MBWindow() : nullptr; }

owl::TWindow* DialogParent(XPSW* page) { return page ? page->Parent() : nullptr; }

// The settings' label pointers are set to the module's label buffers, which LoadAttrSettings has
// just filled. The dialog and the save then work on those buffers.
void StartMode(AttrSettings& s) {
    LoadAttrSettings(s);
    PtAttrModule& m = PtAttrState();
    s.XMonji = m.XMonji;
    s.YMonji = m.YMonji;
    s.ZMonji = m.ZMonji;
}

// The end of every mode: the settings go back to the file and the INI, and
// the user hears when they could not (the next run would read older ones).
void EndMode(XPSW* page, AttrSettings& s) {
    if (!SaveAttrSettings(s)) ptattr::StopMessage(page, "座標属性の設定を保存できませんでした。", "座標属性配置");
}

// The points stay highlighted while the settings dialog and the placement run. The highlight is
// removed afterwards whatever the dialog's result.
void MarkAndPlace(ZUMEN* z, ZAHYOU_TBL& list, AttrSettings& s) {
    XPSW* page = z->GetXPSW();
    ShowMarks(page, &list);
    PlaceAttributes(z->GetSHDB(), z->GetDEM(), z->GetDEMDRW(), page, &list, &s);
    EraseMarks(page);
}

}  // namespace

// Returns 0 when an input is missing or the dialog did not end with OK. Otherwise it returns 1,
// even when some points got no block.
int PlaceAttributes(SHDB* db, DEM* dem, DEMDRW* drw, XPSW* page, ZAHYOU_TBL* list, AttrSettings* s) {
    if (!list || list->Count() == 0 || !s || !dem || !page || !db) return 0;
    if (RunSetAttrDlg(DialogParent(page), s) != 1) return 0;

    // The current line and text attributes are set once, so every string added below takes this
    // layer, colour and text size.
    dem->Cur().width = 0;
    dem->Cur().layer = s->Layer;
    dem->Cur().color = s->Color;
    MEASSTR& meas = dem->CurMeas();
    meas.Ctrl(static_cast<uint8_t>(meas.Ctrl() & ~(0x0F | 0x40 | 0x80)));
    meas.DCode(0);
    // Keeps the high nibble of the font byte, takes the low nibble from the module font, then
    // clears bits 0x30. For example, 0xA7 with module font 0x03 gives 0xA3, then 0x83.
    meas.Font(static_cast<uint8_t>(((meas.Font() & 0xF0) | (PtAttrState().font & 0x0F)) & ~0x30));
    meas.Size(s->StrSize);
    meas.Angle(F_C_ANGLE(0.0));

    for (uint16_t number : list->numbers) {
        const uint16_t block = dem->AppendBlk(kBlockKind);
        ZAHYOU_REC rec;
        const bool stored = db->Zahyou().Get(number, &rec) != 0;
        bool holds = false;
        if (block != DEM_NO_BLOCK && stored) {
            // The layout is done in paper units, and each line is mapped back to drawing
            // coordinates when it is stored.
            const PT paper = page->CoordToPaper().Apply(PT(rec.x, rec.y));
            for (const AttrLine& line : LayoutAttributes(*s, number, rec, paper)) {
                dem->AppendVStr(block, page->PaperToCoord().Apply(line.paper), line.text);
                holds = true;
            }
            if (s->PmkSw) {
                // The stored mark code is PmkCode + 15, wrapped to 256 entries, the same offset as
                // byte 16 of EdPmkx.diz.
                const uint16_t code = db->MarkCodes()[(s->PmkCode + 15) % 256];
                dem->Append(block, code, PT(rec.x, rec.y), s->PmkSize, 0.0);
                holds = true;
            }
        }
        // A block that got neither text nor mark is deleted. A filled block is drawn only when a
        // drawing context was given.
        if (block != DEM_NO_BLOCK) {
            if (holds && drw)
                _DRAWBLK(*page, *dem, *drw, block, 0);
            else if (!holds)
                dem->DelBlk(block);
        }
        // One undo step per point, taken even when the block could not be made.
        dem->UndoStep();
    }
    return 1;
}

void PickOnePoint(CMDINF* inf) {
    ZUMEN* z = inf->zumen;
    XPSW* page = z->GetXPSW();
    AttrSettings& s = PtAttrState().settings;
    StartMode(s);
    TPswMBWindow* bar = Bar(page);
    if (bar) bar->PushMsg();
    static char prompt[] = "対象となる点を指示してください";
    int got = 0;
    do {
        PT point(0.0, 0.0);
        got = inf->cursor ? inf->cursor->Select(&point, ptattr::ShowPrompt, prompt) : 0;
        if (got == 1 && page && z->GetSHDB()) {
            // A place that Srch does not find is skipped, and picking goes on until the cursor
            // returns something other than 1.
            const uint16_t n = z->GetSHDB()->Zahyou().Srch(page->PaperToCoord().Apply(point), 1000.0);
            if (n != ZAHYOU_MNG::kNone) {
                auto list = std::make_unique<ZAHYOU_TBL>(z->GetSHDB());
                list->Append(n);
                MarkAndPlace(z, *list, s);
            }
        }
    } while (got == 1);
    if (bar) bar->PopMsg();
    EndMode(page, s);
}

void PickArea(CMDINF* inf) {
    ZUMEN* z = inf->zumen;
    XPSW* page = z->GetXPSW();
    AttrSettings& s = PtAttrState().settings;
    StartMode(s);
    TPswMBWindow* bar = Bar(page);
    if (bar) bar->PushMsg();
    static char prompt[] = "対象となる領域を二点指示してください";
    PT corners[2] = {PT(0.0, 0.0), PT(0.0, 0.0)};
    if (inf->cursor &&
        inf->cursor->GetBox(corners, nullptr, nullptr, ptattr::ShowPrompt, prompt, nullptr, nullptr) == 1 &&
        page && z->GetSHDB()) {
        const double xmin = std::min(corners[0].x, corners[1].x), xmax = std::max(corners[0].x, corners[1].x);
        const double ymin = std::min(corners[0].y, corners[1].y), ymax = std::max(corners[0].y, corners[1].y);
        auto list = std::make_unique<ZAHYOU_TBL>(z->GetSHDB());
        for (uint32_t n = 0; n < ZAHYOU_MNG::kNumbers; ++n) {
            ZAHYOU_REC rec;
            if (!z->GetSHDB()->Zahyou().Get(static_cast<uint16_t>(n), &rec)) continue;
            const PT p = page->CoordToPaper().Apply(PT(rec.x, rec.y));
            // Points are compared in paper units with strict bounds, so a point on the box edge is
            // left out.
            if (xmin < p.x && p.x < xmax && ymin < p.y && p.y < ymax) list->Append(static_cast<uint16_t>(n));
        }
        if (list->Count() > 0) MarkAndPlace(z, *list, s);
    }
    if (bar) bar->PopMsg();
    EndMode(page, s);
}

void PickAll(CMDINF* inf) {
    ZUMEN* z = inf->zumen;
    AttrSettings& s = PtAttrState().settings;
    StartMode(s);
    if (SHDB* db = z->GetSHDB()) {
        auto list = std::make_unique<ZAHYOU_TBL>(db);
        for (uint32_t n = 0; n < ZAHYOU_MNG::kNumbers; ++n)
            if (db->Zahyou().Get(static_cast<uint16_t>(n), nullptr)) list->Append(static_cast<uint16_t>(n));
        if (list->Count() > 0 && z->GetXPSW()) MarkAndPlace(z, *list, s);
    }
    EndMode(z->GetXPSW(), s);
}

void PtAttrCommand(CMDINF* inf) {
    if (!inf || !inf->zumen) return;
    XPSW* page = inf->zumen->GetXPSW();
    // The labels are writable arrays because the dialog takes char**.
    char one[80] = "１点指定", area[80] = "領域指定", all[80] = "全座標値";
    char* labels[3] = {one, area, all};
    uint16_t choice = 0;
    if (RunSelectFuncDlg(DialogParent(page), "座標属性配置", 3, labels, &choice) != 1) return;
    // Choice 1 runs the one-point mode and 2 the box mode; any other value runs the all-points
    // mode.
    if (choice == 1)
        PickOnePoint(inf);
    else if (choice == 2)
        PickArea(inf);
    else
        PickAll(inf);
}
