// XS_KarvoData: the host data object. Every instance speaks for the process's
// one open binder and selection (kept in the hostenv state); every member call
// is recorded. The binder itself is written by the save hook, not here.
#include <string>

#include "hostenv/hostenv.h"
#include "state.h"
#include "win/winapi.h"

using hostenv::detail::List;
using hostenv::detail::Num;
using hostenv::detail::Ptr;
using hostenv::detail::Record;
using hostenv::detail::ResultOr;
using hostenv::detail::S;
using hostenv::detail::Text;

XS_KarvoData::XS_KarvoData() = default;
XS_KarvoData::~XS_KarvoData() = default;

TBCooNs* XS_KarvoData::GetBCooNs() {
    Record("XS_KarvoData::GetBCooNs", {});
    return S().binder_data;
}

ZRDB* XS_KarvoData::GetZrDb() {
    Record("XS_KarvoData::GetZrDb", {});
    return S().building_db;
}

owl::TPrinter* XS_KarvoData::GetPrinterA() {
    Record("XS_KarvoData::GetPrinterA", {});
    return S().printer;
}

int XS_KarvoData::GetSelPartCnt() {
    Record("XS_KarvoData::GetSelPartCnt", {});
    if (S().sel_part_count) return *S().sel_part_count;
    return static_cast<int>(S().selection.parts.size());
}

DWORD XS_KarvoData::GetSelPart(int index) {
    Record("XS_KarvoData::GetSelPart", {Num(index)});
    const auto& parts = S().selection.parts;
    if (index < 0 || static_cast<size_t>(index) >= parts.size()) return 0;
    return parts[static_cast<size_t>(index)];
}

void XS_KarvoData::SetSelPart(const DWORD* parts, int count) {
    Record("XS_KarvoData::SetSelPart", {List(parts, count), Num(count)});
    S().selection.parts.assign(parts && count > 0 ? parts : nullptr,
                               parts && count > 0 ? parts + count : nullptr);
}

void XS_KarvoData::SetSelMark(const DWORD* marks, int count) {
    Record("XS_KarvoData::SetSelMark", {List(marks, count), Num(count)});
    S().selection.marks.assign(marks && count > 0 ? marks : nullptr,
                               marks && count > 0 ? marks + count : nullptr);
    // The host takes the rows a note marked as its selected parts: the sibling
    // program started next works on them, and GetSelPartCnt counts them.
    S().selection.parts = S().selection.marks;
}

void XS_KarvoData::SetSelProgramNo(int program) {
    Record("XS_KarvoData::SetSelProgramNo", {Num(program)});
    S().selection.program = program;
}

void XS_KarvoData::SetSelItem(DWORD item) {
    Record("XS_KarvoData::SetSelItem", {Num(static_cast<long long>(item))});
    S().selection.item = item;
}

int XS_KarvoData::Goto(int view) {
    Record("XS_KarvoData::Goto", {Num(view)});
    S().selection.last_view = view;
    return ResultOr("Goto", 1);
}

namespace {
int Save(int mode) {
    int scripted = ResultOr("SaveBinder", -1);
    if (scripted != -1) return scripted;
    return S().save_hook ? S().save_hook(mode) : 1;
}
}  // namespace

int XS_KarvoData::SaveBinder(int mode) {
    Record("XS_KarvoData::SaveBinder", {Num(mode)});
    return Save(mode);
}

int XS_KarvoData::AutoSaveBinder() {
    Record("XS_KarvoData::AutoSaveBinder", {});
    int scripted = ResultOr("AutoSaveBinder", -1);
    if (scripted != -1) return scripted;
    if (GetPrivateProfileInt("Karvo", "AutoSaveBinder", 0, hostenv::HostIniPath().c_str()) == 0) return 0;
    return Save(4);
}

void XS_KarvoData::SetMsg(const char* text, int error) {
    Record("XS_KarvoData::SetMsg", {Text(text), Num(error)});
    S().status = hostenv::StatusLine{text ? text : "", error};
}
