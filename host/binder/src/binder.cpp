// The binder object, management attributes, survey data, parcel-group managers
// and the host's open binder. Reads answer from the loaded model; calls that
// change a binder or open a dialog are recorded in the host call log.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "binderdata.h"
#include "bindervault.h"
#include "condset.h"
#include "hostenv/control.h"
#include "internal.h"
#include "jobinfo.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace binder {
namespace {

// Text handed out by WINS32GETLASTERRSTRING; only SetLastErrorText changes it, so it keeps the
// last text until the next one replaces it.
std::string g_last_error;
// The host's open binder, owned here: OpenHostBinder replaces it, CloseOpenBinder releases it, and
// the save hook reads it at the moment it is called.
std::unique_ptr<TBCooNs> g_open;

std::string Num(long long v) { return std::to_string(v); }
// Renders a possibly-null C string for the call log, so a null argument is logged as "(null)"
// instead of being read.
std::string Text(const char* s) { return s ? s : "(null)"; }

// The host's own folder table, not XS_GETPATH: the system did not ask.
std::string OpenBinderFolder() { return hostenv::FolderPath(31); }

}  // namespace

void SetLastErrorText(const std::string& text) { g_last_error = text; }

// Loads the new binder before touching the current one, so a folder without a readable binder
// leaves the open binder as it was; it only fills *error (when given) and returns null.
TBCooNs* OpenHostBinder(const std::string& folder, std::string* error) {
    auto data = std::make_unique<TBCooNs>(folder.c_str());
    if (!data->IsValid()) {
        if (error) *error = "no readable binder in " + folder;
        return nullptr;
    }
    // Closing first clears the host's pointer and save hook before g_open drops the old binder.
    CloseOpenBinder();
    g_open = std::move(data);
    hostenv::SetOpenBinder(folder, g_open.get());
    // The host keeps the open binder's folder in its INI, where the notes'
    // memo panes look for it.
    std::error_code ec;
    // Errors from creating the INI's folder land in ec and are not checked; the INI write below
    // runs either way.
    std::filesystem::create_directories(win::MapPath(hostenv::HostIniPath()).parent_path(), ec);
    ::WritePrivateProfileString("PATH", "Binder", folder.c_str(), hostenv::HostIniPath().c_str());
    // The hook captures nothing and reads g_open each time, answering 1 only while a binder is
    // open and its Save succeeds.
    hostenv::SetSaveBinderHook([](int) { return g_open && g_open->Save() ? 1 : 0; });
    return g_open.get();
}

// The host's record and the hook are cleared before g_open is reset, so neither is left pointing
// at a destroyed binder.
void CloseOpenBinder() {
    hostenv::SetOpenBinder("", nullptr);
    hostenv::SetSaveBinderHook(nullptr);
    g_open.reset();
}

// Copies at most size-1 bytes, cut where sjis::Cut decides, and always writes the terminator;
// returns the length without it. A null buffer or size <= 0 copies nothing and gives 0. Example: a
// 10-byte text into size 4 copies at most 3 bytes.
int CopyText(const std::string& text, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    std::string cut = sjis::Cut(text, static_cast<size_t>(size - 1));
    std::memcpy(buf, cut.c_str(), cut.size() + 1);
    return static_cast<int>(cut.size());
}

}  // namespace binder

// ---- TBinderObj ---------------------------------------------------------------

TBinderObj::TBinderObj(const char* folder) { Open(folder); }
TBinderObj::~TBinderObj() { Close(); }

// Every call closes first, so any failure leaves the object closed with no items. The folder must
// both load as a model and contain the survey file.
BOOL TBinderObj::Open(const char* folder) {
    hostenv::RecordCall("TBinderObj::Open", {binder::Text(folder)});
    Close();
    if (!folder) return FALSE;
    binder::Model m;
    if (!binder::Load(folder, m)) return FALSE;
    // A folder is a binder when it holds the survey file.
    std::string survey = std::string(folder) + "\\" + binder::kSurveyFile;
    if (!std::filesystem::exists(win::MapPath(survey))) return FALSE;
    folder_ = folder;
    items_ = std::move(m.items);
    open_ = true;
    return TRUE;
}

void TBinderObj::Close() {
    open_ = false;
    folder_.clear();
    items_.clear();
}

// A number item is written low byte first; a buffer under 4 bytes gets only the low bytes.
// Example: 0x01020304 with size 2 writes 04 03 and returns 2.
int TBinderObj::GetData(DWORD item, void* buf, int size) {
    if (!open_ || !buf || size <= 0) return 0;
    auto it = items_.find(item);
    if (it == items_.end()) return 0;
    if (it->second.is_number) {
        unsigned char bytes[4];
        DWORD v = it->second.number;
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
        int n = size < 4 ? size : 4;
        std::memcpy(buf, bytes, static_cast<size_t>(n));
        return n;
    }
    const std::string& text = it->second.text;
    // A text fits with its terminator only when shorter than size: a 5-byte text needs size 6.
    // Otherwise the bytes up to sjis::CutPoint within size are copied and no terminator is
    // written.
    if (text.size() < static_cast<size_t>(size)) {
        std::memcpy(buf, text.c_str(), text.size() + 1);
        return static_cast<int>(text.size());
    }
    size_t n = sjis::CutPoint(text, static_cast<size_t>(size));
    std::memcpy(buf, text.data(), n);
    return static_cast<int>(n);
}

// Looking up before checking open_ is harmless because Close empties items_. A text item also
// gives 0.
DWORD TBinderObj::GetDWord(DWORD item) {
    auto it = items_.find(item);
    if (!open_ || it == items_.end() || !it->second.is_number) return 0;
    return it->second.number;
}

BOOL TBinderObj::PutDWord(DWORD item, DWORD value) {
    hostenv::RecordCall("TBinderObj::PutDWord", {binder::Num(item), binder::Num(value)});
    if (!open_) return FALSE;
    // The whole map is copied so a failed write restores memory exactly, keeping memory and the
    // item file alike.
    auto saved = items_;
    items_[item] = binder::Item{true, value, {}};
    if (binder::SaveItems(folder_, items_)) return TRUE;
    items_ = std::move(saved);
    return FALSE;
}

BOOL TBinderObj::PutString(DWORD item, const char* text) {
    hostenv::RecordCall("TBinderObj::PutString", {binder::Num(item), binder::Text(text)});
    // A null text fails without changing anything.
    if (!open_ || !text) return FALSE;
    auto saved = items_;
    items_[item] = binder::Item{false, 0, text};
    if (binder::SaveItems(folder_, items_)) return TRUE;
    items_ = std::move(saved);
    return FALSE;
}

// ---- TBinderAttrData ----------------------------------------------------------

TBinderAttrData::TBinderAttrData() : TBinderAttrData(binder::OpenBinderFolder().c_str()) {}

// With a null or empty folder nothing is loaded, and Save always returns FALSE.
TBinderAttrData::TBinderAttrData(const char* folder) : folder_(folder ? folder : "") {
    if (!folder_.empty()) binder::LoadAttrs(folder_, attrs_);
}

int TBinderAttrData::GetString(int no, char* buf, int size) {
    auto it = attrs_.find(no);
    return binder::CopyText(it == attrs_.end() ? std::string() : it->second, buf, size);
}

void TBinderAttrData::SetString(int no, const char* text) {
    hostenv::RecordCall("TBinderAttrData::SetString", {binder::Num(no), binder::Text(text)});
    attrs_[no] = text ? text : "";
}

BOOL TBinderAttrData::Save() {
    hostenv::RecordCall("TBinderAttrData::Save", {});
    return !folder_.empty() && binder::SaveAttrs(folder_, attrs_);
}

namespace {
// Logs the window's address as printed by %p, or "0" for a null window; the result comes from the
// script, 0 when none is set.
int AttrDialog(const char* name, owl::TWindow* window) {
    char ptr[32];
    std::snprintf(ptr, sizeof ptr, "%p", static_cast<void*>(window));
    hostenv::RecordCall(name, {window ? ptr : "0"});
    return hostenv::ScriptedResult(name, 0);
}
}  // namespace

extern "C" {
int SETTOCHIATTRDLG(owl::TWindow* window) { return AttrDialog("SETTOCHIATTRDLG", window); }
int SETKUBUNATTRDLG(owl::TWindow* window) { return AttrDialog("SETKUBUNATTRDLG", window); }
int SETFUTUATTRDLG(owl::TWindow* window) { return AttrDialog("SETFUTUATTRDLG", window); }
int SETKENRIATTRDLG(owl::TWindow* window) { return AttrDialog("SETKENRIATTRDLG", window); }
// Unlike the attribute dialogs, this one defaults to 1 when no result is scripted.
int SETATTRDATAFROMDATABASE(int kind) {
    hostenv::RecordCall("SETATTRDATAFROMDATABASE", {binder::Num(kind)});
    return hostenv::ScriptedResult("SETATTRDATAFROMDATABASE", 1);
}
const char* WINS32GETLASTERRSTRING() { return binder::g_last_error.c_str(); }
}

// ---- TBCooNs ------------------------------------------------------------------

TBCooNs::TBCooNs(const char* folder)
    : folder_(folder ? folder : ""), conditions_(std::make_unique<TJyouken>()) {
    // jyouken starts at the binder's own condition block; Save reads conditions_ directly, so
    // repointing jyouken does not change what is saved.
    jyouken = conditions_.get();
    if (folder_.empty()) return;
    std::string survey = folder_ + "\\" + binder::kSurveyFile;
    // The condition fields below are copied from model_ whether or not the load succeeded.
    valid_ = std::filesystem::exists(win::MapPath(survey)) && binder::Load(folder_, model_);
    conditions_->set = model_.condition_marked;
    conditions_->number = model_.condition_set;
    conditions_->chiseki.FineDecimals = model_.area_fine_decimals;
    conditions_->chiseki.CoarseDecimals = model_.area_coarse_decimals;
}

TBCooNs::~TBCooNs() = default;

BOOL TBCooNs::IsJyoukenSet() const { return conditions_->set ? TRUE : FALSE; }

void TBCooNs::SetJyoukenSet(BOOL set) { conditions_->set = set != 0; }

// Loads the system folder lazily; a folder that is invalid or not of kSystemDataType is not kept,
// so each later call tries again.
TBCooNs* TBCooNs::GetSysData() {
    if (!sysdata_ && !model_.system_folder.empty()) {
        auto sys = std::make_unique<TBCooNs>(model_.system_folder.c_str());
        if (sys->IsValid() && sys->GetType() == binder::kSystemDataType) sysdata_ = std::move(sys);
    }
    return sysdata_.get();
}

// An unknown part counts as not read-only.
BOOL TBCooNs::IsReadOnly(DWORD part) const {
    const binder::Part* p = model_.FindPart(part);
    return p && p->read_only;
}

// index is the 0-based position in model_.points; the name is cut to out->name's size.
BOOL TBCooNs::GetPoint(int index, TBPoint* out) const {
    if (!out || index < 0 || static_cast<size_t>(index) >= model_.points.size()) return FALSE;
    const binder::Point& p = model_.points[static_cast<size_t>(index)];
    out->no = p.no;
    binder::CopyText(p.name, out->name, sizeof out->name);
    out->x = p.x;
    out->y = p.y;
    out->z = p.z;
    return TRUE;
}

// Linear search returning the position of the first point with that number, -1 when none.
int TBCooNs::FindPoint(int no) const {
    for (size_t i = 0; i < model_.points.size(); ++i)
        if (model_.points[i].no == no) return static_cast<int>(i);
    return -1;
}

BOOL TBCooNs::Save() {
    hostenv::RecordCall("TBCooNs::Save", {folder_});
    if (!valid_) return FALSE;
    // Items and attributes may have been changed through their own objects
    // since this binder was loaded: keep what is on disk for those.
    std::map<DWORD, binder::Item> items;
    std::map<int, std::string> attrs;
    binder::Model out = model_;
    // The binder's own block, also while a caller points `jyouken` elsewhere.
    out.condition_marked = conditions_->set;
    out.area_fine_decimals = conditions_->chiseki.FineDecimals;
    out.area_coarse_decimals = conditions_->chiseki.CoarseDecimals;
    // When the item or attribute file loads, the disk version replaces the one in memory; when it
    // does not, model_'s copy is written.
    if (binder::LoadItems(folder_, items)) out.items = items;
    if (binder::LoadAttrs(folder_, attrs)) out.attrs = attrs;
    if (!binder::Save(folder_, out)) return FALSE;
    // Only after a successful write are these fields taken back into model_; a failed write leaves
    // model_ unchanged.
    model_.items = out.items;
    model_.attrs = out.attrs;
    model_.condition_marked = out.condition_marked;
    model_.area_fine_decimals = out.area_fine_decimals;
    model_.area_coarse_decimals = out.area_coarse_decimals;
    return TRUE;
}

// ---- parcel groups ------------------------------------------------------------

WORD TUGrpM::GetBtm() const {
    // Highest group number, 0 with no groups or no binder; cut to a WORD.
    int top = 0;
    if (bd_)
        for (const binder::Group& g : bd_->model().groups) top = g.no > top ? g.no : top;
    return static_cast<WORD>(top);
}

int TUGrpM::SortCnt() const { return bd_ ? static_cast<int>(bd_->model().groups.size()) : 0; }

// The caller's buffer must hold 128 bytes; a missing group or an empty name writes "" and returns
// 0.
int TUGrpM::GetFullNm(int group, char* text) const {
    const binder::Group* g = bd_ ? bd_->model().FindGroup(group) : nullptr;
    if (!g || g->full_name.empty()) {
        if (text) text[0] = '\0';
        return 0;
    }
    return binder::CopyText(g->full_name, text, 128);
}

// Searches the group's slots in order and returns the first part whose program matches.
DWORD TUGrpM::GetPartNo_L(int group, int program) const {
    const binder::Group* g = bd_ ? bd_->model().FindGroup(group) : nullptr;
    if (!g) return 0;
    for (DWORD part : g->slots) {
        const binder::Part* p = bd_->model().FindPart(part);
        if (p && p->program == program) return part;
    }
    return 0;
}

// Empty names never match, so "" or a null name gives 0, the same as no match.
int TUGrpM::GetNo(const char* name) const {
    if (!bd_ || !name) return 0;
    for (const binder::Group& g : bd_->model().groups)
        if (!g.full_name.empty() && g.full_name == name) return g.no;
    return 0;
}

// ---- part attribute items and program tables ----------------------------------

int PRONO_KAKUTIATNCD(int code, int) {
    // Codes 1 to 4 map to themselves, 5 to program 13, 6 to program 75, all others to 0; the
    // second argument is ignored.
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 4:
            return code;
        case 5:
            return 13;
        case 6:
            return 75;
        default:
            return 0;
    }
}

// Keeps a pointer to the part inside bd's model, so bd must outlive this object.
TGedNs::TGedNs(TBCooNs* bd, int /*kind*/, DWORD part) : part_(bd ? bd->model().FindPart(part) : nullptr) {}

// A missing item still writes "" to text but returns FALSE.
BOOL TGedNs::GetStr(char* text, int block, int record, int item) const {
    const std::string* value = nullptr;
    if (part_) {
        auto it = part_->items.find({block, record, item});
        if (it != part_->items.end()) value = &it->second;
    }
    binder::CopyText(value ? *value : std::string(), text, binder::kUnsizedBuffer);
    return value ? TRUE : FALSE;
}

// Parsed with strtol base 10, so a non-numeric item gives 0, the same as a missing one.
long TGedNs::GetData(int block, int record, int item) const {
    if (!part_) return 0;
    auto it = part_->items.find({block, record, item});
    return it == part_->items.end() ? 0 : std::strtol(it->second.c_str(), nullptr, 10);
}

// Counts the parts whose program equals table; the comparison adds 1 or 0.
int TUUDShe::NumPart_Tbl(int table, int /*kind*/) const {
    int n = 0;
    if (bd_)
        for (const binder::Part& p : bd_->model().parts) n += p.program == table;
    return n;
}

// index is 1-based over the parts of that program in creation order. Example: parts with programs
// 1, 3, 1, table 1, index 2 gives the third part; index below 1 gives 0.
DWORD TUUDShe::GetPartNo_Tbl(int table, int index, int /*kind*/) const {
    if (!bd_ || index < 1) return 0;
    for (const binder::Part& p : bd_->model().parts)
        if (p.program == table && --index == 0) return p.handle;
    return 0;
}

int TUUDShe::GetProNo(DWORD part) const {
    const binder::Part* p = bd_ ? bd_->model().FindPart(part) : nullptr;
    return p ? p->program : 0;
}
