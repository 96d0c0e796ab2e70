// Program menus, part lists, parcel-group rows and part operations on a
// binder's survey data. Texts handed to buffers without a size are cut at 127
// bytes; part deletion is recorded in the host call log.
#include "partmenus.h"

#include <algorithm>
#include <cstdio>

#include "hostenv/control.h"
#include "internal.h"

namespace {

// Filled only by XMENUSETUPTBL, so XMENUSEARCHINDEX and XMENUGETNO see the menu numbers as they
// stood at the last setup. The table is empty before any setup and after a setup with a null
// binder.
std::vector<int> g_menu_numbers;  // the menu table of XMENUSETUPTBL

// Picks a menu by its zero-based position in the model's menu list. Returns null for a null binder
// or an index outside 0..size-1.
const binder::Menu* MenuAt(TBCooNs* bd, int index) {
    if (!bd || index < 0 || static_cast<size_t>(index) >= bd->model().menus.size()) return nullptr;
    return &bd->model().menus[static_cast<size_t>(index)];
}

// Picks a menu by its number, not its position. The first menu with that number wins, and the
// result is null when none matches.
const binder::Menu* MenuNumbered(TBCooNs* bd, int no) {
    if (!bd) return nullptr;
    for (const binder::Menu& m : bd->model().menus)
        if (m.no == no) return &m;
    return nullptr;
}

// Collects, in the model's part order, the handles of parts whose program is one of the menu's
// cells. Parts with program 0 are skipped even when a cell holds 0. For example, cells {3, 7} and
// parts with programs 7, 5 and 3 yield the first and third handles. The result is empty for a null
// binder or menu.
std::vector<DWORD> PartsOf(TBCooNs* bd, const binder::Menu* menu) {
    std::vector<DWORD> out;
    if (!bd || !menu) return out;
    for (const binder::Part& p : bd->model().parts)
        if (p.program != 0 &&
            std::find(menu->cells.begin(), menu->cells.end(), p.program) != menu->cells.end())
            out.push_back(p.handle);
    return out;
}

// Writes the text, or an empty string when nothing was found, so a given buffer is always
// terminated. At most kUnsizedBuffer bytes are written, terminator included. The result is TRUE
// only when found.
BOOL PutText(const std::string& text, char* out, bool found) {
    if (out) binder::CopyText(found ? text : std::string(), out, binder::kUnsizedBuffer);
    return found ? TRUE : FALSE;
}

}  // namespace

extern "C" {

void XMENUSETUPTBL(TBCooNs* bd) {
    // The call is logged before the null check, with "0" standing in for the folder.
    hostenv::RecordCall("XMENUSETUPTBL", {bd ? bd->GetFolder() : "0"});
    // Cleared first, so a null binder leaves an empty table rather than the previous one.
    g_menu_numbers.clear();
    if (!bd) return;
    for (const binder::Menu& m : bd->model().menus) g_menu_numbers.push_back(m.no);
}

// Returns the zero-based position of the first occurrence of n in the snapshot, or 0xFFFF when it
// is absent. For example, with table {10, 20, 30}, 20 gives 1 and 40 gives 0xFFFF.
WORD XMENUSEARCHINDEX(int n) {
    auto it = std::find(g_menu_numbers.begin(), g_menu_numbers.end(), n);
    return it == g_menu_numbers.end() ? 0xFFFF : static_cast<WORD>(it - g_menu_numbers.begin());
}

int XMENUGETNO(int index) {
    // An index out of range gives -1 rather than a menu number.
    if (index < 0 || static_cast<size_t>(index) >= g_menu_numbers.size()) return -1;
    return g_menu_numbers[static_cast<size_t>(index)];
}

}  // extern "C"

// ---- XMenuProgram ---------------------------------------------------------------

XMenuProgram::XMenuProgram(TBCooNs* bd, int /*menu*/) : bd_(bd) {}

// Counts the live model's menus, not the XMENUSETUPTBL snapshot.
int XMenuProgram::GetBlkCnt() const { return bd_ ? static_cast<int>(bd_->model().menus.size()) : 0; }

const char* XMenuProgram::GetBlkTitle(int index) const {
    const binder::Menu* m = MenuAt(bd_, index);
    // The pointer refers to the model's own title string. Out-of-range indexes give "".
    return m ? m->title.c_str() : "";
}

// index selects the menu by position and idx selects the cell within it. Either one out of range
// gives 0.
int XMenuProgram::GetProgramNo(int index, int idx) const {
    const binder::Menu* m = MenuAt(bd_, index);
    if (!m || idx < 0 || static_cast<size_t>(idx) >= m->cells.size()) return 0;
    return m->cells[static_cast<size_t>(idx)];
}

const char* XMenuProgram::GetProgramName(int index, int idx) const {
    int no = GetProgramNo(index, idx);
    // Program 0 means no program. bd_ is dereferenced only for a nonzero number, which
    // GetProgramNo returns only when bd_ is non-null.
    const binder::Program* p = no ? bd_->model().FindProgram(no) : nullptr;
    return p ? p->name.c_str() : "";
}

// ---- XParts -----------------------------------------------------------------------

XParts::XParts(TBCooNs* bd, int mode) : bd_(bd), flag_(mode) {}

// Rows reads the flag on every call, so a change applies at once.
void XParts::SetPrjFlg(int flag) { flag_ = flag; }

// Flag 2 keeps only parts of program 2; any other flag keeps every part, in model order.
std::vector<DWORD> XParts::Rows() const {
    std::vector<DWORD> out;
    if (!bd_) return out;
    for (const binder::Part& p : bd_->model().parts)
        if (flag_ != 2 || p.program == 2) out.push_back(p.handle);
    return out;
}

int XParts::GetCnt() const { return static_cast<int>(Rows().size()); }

// The row list is rebuilt on each call, so row numbers follow the current parts. A row out of
// range gives 0.
DWORD XParts::GetPartNo(int row) const {
    auto rows = Rows();
    return row >= 0 && static_cast<size_t>(row) < rows.size() ? rows[static_cast<size_t>(row)] : 0;
}

BOOL XParts::GetPartFullNamePlus(DWORD part, char* out) const {
    const binder::Part* p = bd_ ? bd_->model().FindPart(part) : nullptr;
    // The full name is preferred, with the short name used when the full name is empty.
    return PutText(p ? (p->full_name.empty() ? p->name : p->full_name) : "", out, p != nullptr);
}

BOOL XParts::GetPartName(DWORD part, char* out) const {
    const binder::Part* p = bd_ ? bd_->model().FindPart(part) : nullptr;
    return PutText(p ? p->name : "", out, p != nullptr);
}

BOOL XParts::GetProgramName(DWORD part, char* out) const {
    const binder::Part* p = bd_ ? bd_->model().FindPart(part) : nullptr;
    const binder::Program* prog = p ? bd_->model().FindProgram(p->program) : nullptr;
    // The result is TRUE whenever the part exists. If its program is not registered, the buffer
    // gets an empty string.
    return PutText(prog ? prog->name : "", out, p != nullptr);
}

BOOL XParts::GetDateString(DWORD part, char* out) const {
    const binder::Part* p = bd_ ? bd_->model().FindPart(part) : nullptr;
    return PutText(p ? p->date : "", out, p != nullptr);
}

int XParts::GetProgramNo(DWORD part) const {
    const binder::Part* p = bd_ ? bd_->model().FindPart(part) : nullptr;
    return p ? p->program : 0;
}

// ---- XMenuPart --------------------------------------------------------------------

XMenuPart::XMenuPart(TBCooNs* data) : bd(data), parts(new XParts(data)) {}
// The XParts made in the constructor is owned here and freed with this object.
XMenuPart::~XMenuPart() { delete parts; }

// index is a menu position as in MenuAt, whereas XCooWins's menu methods take a menu number.
std::vector<DWORD> XMenuPart::MenuParts(int index) const { return PartsOf(bd, MenuAt(bd, index)); }

int XMenuPart::GetElmCnt(int index) const { return static_cast<int>(MenuParts(index).size()); }

DWORD XMenuPart::GetPartNo(int index, int i) const {
    auto list = MenuParts(index);
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : 0;
}

// An out-of-range i gives part 0, for which FindPart finds nothing, so the result is 0.
int XMenuPart::GetProgramNo(int index, int i) const { return parts->GetProgramNo(GetPartNo(index, i)); }

// The groups are copied, so the rows stay as loaded until the next SetBGrpRec even if the model's
// groups change.
void XMenuPart::SetBGrpRec() { rows_ = bd ? bd->model().groups : std::vector<binder::Group>{}; }

int XMenuPart::GetBGrpRecCnt() const { return static_cast<int>(rows_.size()); }

DWORD XMenuPart::GetBGrpPartNo(int row, int entry) const {
    // entry selects one of the seven slots, 0..6.
    if (row < 0 || static_cast<size_t>(row) >= rows_.size() || entry < 0 || entry > 6) return 0;
    DWORD part = rows_[static_cast<size_t>(row)].slots[entry];
    // A part deleted since the rows were loaded is no longer there.
    return bd && bd->model().FindPart(part) ? part : 0;
}

BOOL XMenuPart::GetBGrpFullNamePlus(int row, char* out) const {
    // A row whose full name is empty counts as not found.
    bool ok = row >= 0 && static_cast<size_t>(row) < rows_.size() &&
              !rows_[static_cast<size_t>(row)].full_name.empty();
    return PutText(ok ? rows_[static_cast<size_t>(row)].full_name : "", out, ok);
}

DWORD XMenuPart::GetBGrpAddr(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return 0;
    return rows_[static_cast<size_t>(row)].addr;
}

// ---- XCooWins ---------------------------------------------------------------------

DWORD XCooWins::IsOpenProgram(int program) const {
    // Returns the handle of the first part using the program. Program 0 never matches.
    if (!bd_ || program == 0) return 0;
    for (const binder::Part& p : bd_->model().parts)
        if (p.program == program) return p.handle;
    return 0;
}

BOOL XCooWins::DelPart(DWORD part) {
    // The call is logged before the part is looked up, so failed deletions appear in the log too.
    hostenv::RecordCall("XCooWins::DelPart", {std::to_string(part)});
    // A scripted result of 0 makes the deletion refused, the same as a read-only part. The default
    // -1 leaves the decision to the data.
    int scripted = hostenv::ScriptedResult("XCooWins::DelPart", -1);
    binder::Part* p = bd_ ? bd_->model().FindPart(part) : nullptr;
    if (!p) {
        binder::SetLastErrorText("パートが見つかりません。");
        return FALSE;
    }
    // A refused part stays in the model, and only the error text changes.
    if (p->read_only || scripted == 0) {
        binder::SetLastErrorText("パートは使用中のため削除できません。");
        return FALSE;
    }
    auto& parts = bd_->model().parts;
    // p points into the parts vector, so p - parts.data() is its index. The erase invalidates p,
    // and p is not used after it.
    parts.erase(parts.begin() + (p - parts.data()));
    // Clears the handle from every group slot in the model. Row copies made earlier by
    // XMenuPart::SetBGrpRec still hold it, which is why GetBGrpPartNo checks it again.
    for (binder::Group& g : bd_->model().groups)
        for (DWORD& slot : g.slots)
            if (slot == part) slot = 0;
    // Success clears the error text.
    binder::SetLastErrorText("");
    return TRUE;
}

int XCooWins::GetProgramNo(DWORD part) const {
    const binder::Part* p = bd_ ? bd_->model().FindPart(part) : nullptr;
    return p ? p->program : 0;
}

DWORD XCooWins::GetTibanNo(DWORD part) const {
    const binder::Part* p = bd_ ? bd_->model().FindPart(part) : nullptr;
    return p ? p->tiban : 0;
}

int XCooWins::GetMenuNo(int program) const {
    // Gives -1 when no menu lists the program, including for program 0.
    const binder::Menu* m = bd_ ? bd_->model().MenuOfProgram(program) : nullptr;
    return m ? m->no : -1;
}

int XCooWins::MenuGetPartCnt(int menu) const {
    // menu is a menu number, looked up with MenuNumbered.
    return static_cast<int>(PartsOf(bd_, MenuNumbered(bd_, menu)).size());
}

DWORD XCooWins::GetPartNoFromMenu(int menu, int i) const {
    auto list = PartsOf(bd_, MenuNumbered(bd_, menu));
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : 0;
}

BOOL XCooWins::GetTibanFullNamePlus(int group, char* out) const {
    const binder::Group* g = bd_ ? bd_->model().FindGroup(group) : nullptr;
    // A group whose full name is empty counts as a failure.
    bool ok = g && !g->full_name.empty();
    return PutText(ok ? g->full_name : "", out, ok);
}

BOOL XCooWins::IsOpenKakuti(DWORD tiban) const {
    // True when any part with this tiban has the item at key {9, 1, 1} equal to "open". A tiban of
    // 0 never matches.
    if (!bd_ || tiban == 0) return FALSE;
    for (const binder::Part& p : bd_->model().parts) {
        if (p.tiban != tiban) continue;
        auto it = p.items.find({9, 1, 1});
        if (it != p.items.end() && it->second == "open") return TRUE;
    }
    return FALSE;
}

BOOL XCooWins::IsArcKakuti(DWORD tiban) const {
    // True when a single group holds, among the slots whose parts still exist, a part with this
    // tiban and a part of program 75; one part may be both. For example, slots holding part A
    // (tiban 5, program 73) and part B (program 75) make IsArcKakuti(5) TRUE.
    if (!bd_ || tiban == 0) return FALSE;
    const binder::Model& m = bd_->model();
    for (const binder::Group& g : m.groups) {
        bool holds = false, arc = false;
        for (DWORD slot : g.slots) {
            const binder::Part* p = m.FindPart(slot);
            if (!p) continue;
            holds = holds || p->tiban == tiban;
            arc = arc || p->program == 75;
        }
        if (holds && arc) return TRUE;
    }
    return FALSE;
}

BOOL XCooWins::IsInputModeNo() const { return bd_ && bd_->model().input_mode == 1; }

void XCooWins::SetInputMode(int mode) {
    // Any mode other than 1 is stored as 0.
    if (bd_) bd_->model().input_mode = mode == 1 ? 1 : 0;
}

// ---- XCW_TOOL ---------------------------------------------------------------------

namespace {
// Prepends the window pointer formatted with %p, or "0" for null, to the arguments. It logs the
// call and returns the scripted result, which defaults to 0. No window is shown.
int ToolDialog(const char* name, owl::TWindow* window, std::vector<std::string> args) {
    char ptr[32];
    std::snprintf(ptr, sizeof ptr, "%p", static_cast<void*>(window));
    args.insert(args.begin(), window ? ptr : "0");
    hostenv::RecordCall(name, std::move(args));
    return hostenv::ScriptedResult(name, 0);
}
}  // namespace

int XCW_TOOL::SortPart(owl::TWindow* window, DWORD part) {
    return ToolDialog("XCW_TOOL::SortPart", window, {std::to_string(part)});
}
int XCW_TOOL::SortChiban(owl::TWindow* window, DWORD part) {
    return ToolDialog("XCW_TOOL::SortChiban", window, {std::to_string(part)});
}
int XCW_TOOL::EditPrj(owl::TWindow* window) { return ToolDialog("XCW_TOOL::EditPrj", window, {}); }
int XCW_TOOL::CalcPrj(owl::TWindow* window, int a, int b) {
    return ToolDialog("XCW_TOOL::CalcPrj", window, {std::to_string(a), std::to_string(b)});
}
