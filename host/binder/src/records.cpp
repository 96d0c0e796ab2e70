// The point index (TZa), the part records (TNKp), the class tables (TCooNTb)
// and the class-table copies to and from the standard binder.
#include <filesystem>
#include <string>
#include <system_error>

#include "binderdata.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "internal.h"
#include "pointindex.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

const binder::Point* PointOf(TBCooNs* bd, DWORD point) {
    if (!bd || point == 0 || point > bd->model().points.size()) return nullptr;
    return &bd->model().points[point - 1];
}

// The program of a class table, 0 for another table number.
int ClassProgram(int table) {
    switch (table) {
        case 123:
            return 73;
        case 124:
            return 74;
        case 125:
            return 76;
        default:
            return 0;
    }
}

const char* ClassName(int program) {
    return program == 73 ? "点区分" : program == 74 ? "現況区分" : "精度区分";
}

std::string StandardBinderFolder() { return hostenv::FolderPath(XS_PATH_MAINDATA) + "\\STDBINDER"; }

int CopyFailed(const char* call, const std::string& text) {
    binder::SetLastErrorText(text);
    hostenv::RecordCall(std::string(call) + ":failed", {text});
    return 0;
}

}  // namespace

// ---- TZa ----

TZa::TZa(TBCooNs* bd) : bd_(bd) {}

DWORD TZa::FindFirst() const { return bd_ && !bd_->model().points.empty() ? 1 : 0; }

DWORD TZa::FindNext(DWORD point) const {
    return bd_ && point != 0 && point < bd_->model().points.size() ? point + 1 : 0;
}

int TZa::CheckXY(DWORD point) const {
    const binder::Point* p = PointOf(bd_, point);
    return p && p->has_xy ? 2 : 0;
}

bool TZa::HasNo(DWORD point) const {
    const binder::Point* p = PointOf(bd_, point);
    return p && p->no > 0;
}

unsigned long TZa::GetNo(DWORD point) const {
    const binder::Point* p = PointOf(bd_, point);
    return p && p->no > 0 ? static_cast<unsigned long>(p->no) : 0;
}

bool TZa::HasName(DWORD point) const {
    const binder::Point* p = PointOf(bd_, point);
    return p && !p->name.empty();
}

bool TZa::GetName(DWORD point, char* out, int size) const {
    const binder::Point* p = PointOf(bd_, point);
    binder::CopyText(p ? p->name : "", out, size);
    return p && !p->name.empty();
}

bool TZa::GetFullName(DWORD point, char* out, int size) const { return GetName(point, out, size); }

bool TZa::GetXY(DWORD point, double* first, double* second) const {
    const binder::Point* p = PointOf(bd_, point);
    if (!p || !p->has_xy) return false;
    if (first) *first = p->x;
    if (second) *second = p->y;
    return true;
}

// ---- TNKp ----

TNKp::TNKp(TBCooNs* bd, long a, long b, int /*c*/, int /*d*/, int /*e*/) {
    if (!bd) return;
    auto it = bd->model().records.find({a, b});
    if (it != bd->model().records.end()) members_ = &it->second;
}

int TNKp::Num_Record(int table) const {
    int n = 0;
    if (members_)
        for (const auto& [at, value] : *members_)
            if (at[0] == table && at[1] > n) n = at[1];
    return n;
}

bool TNKp::GetMember(int table, int record, int item, DWORD& value) const {
    value = 0;
    if (!members_) return false;
    auto it = members_->find({table, record, item});
    if (it == members_->end()) return false;
    value = it->second;
    return true;
}

// ---- TCooNTb ----

TCooNTb::TCooNTb(TBCooNs* bd, int table) {
    const int program = ClassProgram(table);
    if (!bd || program == 0) return;
    binder::Model& m = bd->model();
    for (const binder::Part& p : m.parts)
        if (p.program == program) {
            part_ = p.handle;
            return;
        }
    binder::Part p;
    p.handle = m.NextHandle();
    p.program = program;
    p.name = ClassName(program);
    m.parts.push_back(p);
    part_ = p.handle;
    hostenv::RecordCall("TCooNTb", {std::to_string(table), std::to_string(part_)});
}

// ---- class copies ----

extern "C" int KPCPYTOSTDBINDER(DWORD part, TBCooNs* bd) {
    const binder::Part* p = bd ? bd->model().FindPart(part) : nullptr;
    hostenv::RecordCall("KPCPYTOSTDBINDER", {std::to_string(part), std::to_string(p ? p->program : 0)});
    if (!p) return CopyFailed("KPCPYTOSTDBINDER", "コピーするパートがありません。");
    const std::string folder = StandardBinderFolder();
    binder::Model standard;
    std::error_code ec;
    if (std::filesystem::exists(win::MapPath(folder) / binder::kSurveyFile, ec) &&
        !binder::Load(folder, standard))
        return CopyFailed("KPCPYTOSTDBINDER", "標準バインダーが読めません。");
    std::erase_if(standard.parts, [&](const binder::Part& x) { return x.program == p->program; });
    if (!standard.FindProgram(p->program))
        if (const binder::Program* prog = bd->model().FindProgram(p->program))
            standard.programs.push_back(*prog);
    binder::Part copy = *p;
    copy.handle = standard.NextHandle();
    copy.tiban = 0;
    standard.parts.push_back(copy);
    std::filesystem::create_directories(win::MapPath(folder), ec);
    if (!binder::Save(folder, standard))
        return CopyFailed("KPCPYTOSTDBINDER", "標準バインダーに書き込めません。");
    return 1;
}

extern "C" int KPCPYFROMSTDBINDER(DWORD part, TBCooNs* bd) {
    binder::Part* p = bd ? bd->model().FindPart(part) : nullptr;
    hostenv::RecordCall("KPCPYFROMSTDBINDER", {std::to_string(part), std::to_string(p ? p->program : 0)});
    if (!p) return CopyFailed("KPCPYFROMSTDBINDER", "コピー先のパートがありません。");
    binder::Model standard;
    if (!binder::Load(StandardBinderFolder(), standard))
        return CopyFailed("KPCPYFROMSTDBINDER", "標準バインダーが読めません。");
    for (const binder::Part& x : standard.parts)
        if (x.program == p->program) {
            p->items = x.items;
            return 1;
        }
    return CopyFailed("KPCPYFROMSTDBINDER", "標準バインダーにコピーするデータがありません。");
}
