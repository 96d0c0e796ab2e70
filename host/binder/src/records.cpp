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

// Point handles are 1-based positions: handle n is points[n-1]. For example, with 3 points handle
// 3 is valid and 0 or 4 gives null.
const binder::Point* PointOf(TBCooNs* bd, DWORD point) {
    if (!bd || point == 0 || point > bd->model().points.size()) return nullptr;
    return &bd->model().points[point - 1];
}

// The program of a class table, 0 for another table number.
int ClassProgram(int table) {
    // Only these three table numbers get a class part in the TCooNTb constructor.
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
    // Any program other than 73 and 74 gets the third name. Callers pass only ClassProgram
    // results.
    return program == 73 ? "点区分" : program == 74 ? "現況区分" : "精度区分";
}

std::string StandardBinderFolder() { return hostenv::FolderPath(XS_PATH_MAINDATA) + "\\STDBINDER"; }

// Sets the error text and logs the call name with a ":failed" suffix. It always returns 0, so
// callers return it directly as their failure result.
int CopyFailed(const char* call, const std::string& text) {
    binder::SetLastErrorText(text);
    hostenv::RecordCall(std::string(call) + ":failed", {text});
    return 0;
}

}  // namespace

// ---- TZa ----

TZa::TZa(TBCooNs* bd) : bd_(bd) {}

DWORD TZa::FindFirst() const { return bd_ && !bd_->model().points.empty() ? 1 : 0; }

// Walks the handles 1..size in turn. With 3 points, 1 gives 2, 2 gives 3 and 3 gives 0.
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
    // The copy runs even without a point, so the buffer gets an empty string. The result is true
    // only for a non-empty name.
    binder::CopyText(p ? p->name : "", out, size);
    return p && !p->name.empty();
}

bool TZa::GetFullName(DWORD point, char* out, int size) const { return GetName(point, out, size); }

// On false both outputs are left untouched. Null outputs are skipped.
bool TZa::GetXY(DWORD point, double* first, double* second) const {
    const binder::Point* p = PointOf(bd_, point);
    if (!p || !p->has_xy) return false;
    if (first) *first = p->x;
    if (second) *second = p->y;
    return true;
}

// ---- TNKp ----

TNKp::TNKp(TBCooNs* bd, long a, long b, int /*c*/, int /*d*/, int /*e*/) {
    // members_ stays null for a null binder or when no record exists under {a, b}. The getters
    // then report nothing.
    if (!bd) return;
    auto it = bd->model().records.find({a, b});
    if (it != bd->model().records.end()) members_ = &it->second;
}

// Returns the highest record number seen for the table, or 0 when there is none. For example, keys
// {5, 1, x} and {5, 3, y} give 3 for table 5.
int TNKp::Num_Record(int table) const {
    int n = 0;
    if (members_)
        for (const auto& [at, value] : *members_)
            if (at[0] == table && at[1] > n) n = at[1];
    return n;
}

bool TNKp::GetMember(int table, int record, int item, DWORD& value) const {
    // value is set to 0 first, so every failure also yields 0.
    value = 0;
    if (!members_) return false;
    auto it = members_->find({table, record, item});
    if (it == members_->end()) return false;
    value = it->second;
    return true;
}

// ---- TCooNTb ----

TCooNTb::TCooNTb(TBCooNs* bd, int table) : table_(table) {
    // On system data a table it holds is a name-and-code table.
    if (bd && bd->GetType() == binder::kSystemDataType) {
        // On system data a matching name table takes priority, and no class part is created.
        auto it = bd->model().name_tables.find(table);
        if (it != bd->model().name_tables.end()) {
            rows_ = &it->second;
            return;
        }
    }
    // Otherwise only the three class table numbers go on. Other tables leave both rows_ and part_
    // unset.
    const int program = ClassProgram(table);
    if (!bd || program == 0) return;
    binder::Model& m = bd->model();
    // The first existing part of the class program is reused.
    for (const binder::Part& p : m.parts)
        if (p.program == program) {
            part_ = p.handle;
            return;
        }
    // When no such part exists, one is added to the model with the next handle and the class name.
    // Constructing the object therefore changes the binder's data.
    binder::Part p;
    p.handle = m.NextHandle();
    p.program = program;
    p.name = ClassName(program);
    m.parts.push_back(p);
    part_ = p.handle;
    hostenv::RecordCall("TCooNTb", {std::to_string(table), std::to_string(part_)});
}

// Gives 0 when no name table is attached, as in the class-part case.
int TCooNTb::GetMax() const { return rows_ ? static_cast<int>(rows_->size()) : 0; }

int TCooNTb::GetRowNm(const char* name, int column) const {
    // Column 2 matches names and column 3 matches remarks. The result is the 1-based row of the
    // first match, or 0.
    if (!rows_ || !name || (column != 2 && column != 3)) return 0;
    for (size_t i = 0; i < rows_->size(); ++i) {
        const binder::NameRow& r = (*rows_)[i];
        if ((column == 2 ? r.name : r.remark) == name) return static_cast<int>(i + 1);
    }
    return 0;
}

BOOL TCooNTb::PutNm(const char* text, int row, int column) {
    // Row 0 stands for the row this object last appended with AppendNm.
    if (row == 0) row = appended_;
    if (!rows_ || !text || (column != 2 && column != 3) || row < 1 || row > GetMax()) return FALSE;
    binder::NameRow& r = (*rows_)[static_cast<size_t>(row - 1)];
    (column == 2 ? r.name : r.remark) = text;
    hostenv::RecordCall("TCooNTb::PutNm",
                        {std::to_string(table_), std::to_string(row), std::to_string(column)});
    return TRUE;
}

BOOL TCooNTb::AppendNm(const char* name, int column) {
    if (!rows_ || !name || (column != 2 && column != 3)) return FALSE;
    binder::NameRow r;
    // A new row takes the code after the highest one.
    for (const binder::NameRow& x : *rows_)
        if (x.code >= r.code) r.code = x.code + 1;
    (column == 2 ? r.name : r.remark) = name;
    // The appended row's 1-based number is kept in appended_, so PutNm(text, 0, column) edits it.
    rows_->push_back(r);
    appended_ = GetMax();
    hostenv::RecordCall("TCooNTb::AppendNm", {std::to_string(table_), std::to_string(appended_)});
    return TRUE;
}

DWORD TCooNTb::GetCdNm(int row, int /*column*/) const {
    // The column is ignored. Rows are 1-based, and a row out of range gives 0.
    if (!rows_ || row < 1 || row > GetMax()) return 0;
    return (*rows_)[static_cast<size_t>(row - 1)].code;
}

DWORD TUMoji::Append(const char* name) {
    // Stores the text and returns its 1-based id, which TNKp::Put reads from member 2. A closed
    // table or null text gives 0.
    if (!table_ || !table_->IsOpen() || !name) return 0;
    table_->texts_.emplace_back(name);
    return static_cast<DWORD>(table_->texts_.size());
}

TNKp::TNKp(TCooNTb* table) : table_(table) {}

void TNKp::PutMember(int record, int member, DWORD value) {
    // Values are only staged here. Member 1 is the code and member 2 a TUMoji text id. Nothing
    // reaches the table until Put.
    if (!table_ || record < 1 || (member != 1 && member != 2)) return;
    staged_[record][static_cast<size_t>(member - 1)] = value;
}

BOOL TNKp::Put() {
    if (!table_ || !table_->IsOpen()) return FALSE;
    binder::NameTable& rows = *table_->rows_;
    for (const auto& [record, members] : staged_) {
        const DWORD id = members[1];
        // Each staged record must be an existing row or exactly one past the end, and its text id
        // must be 1..number of texts. For example, with 4 rows record 5 appends and record 6
        // fails. A failure returns FALSE at once, keeps records already applied and leaves staged_
        // uncleared.
        if (record > static_cast<int>(rows.size()) + 1 || id < 1 || id > table_->texts_.size()) return FALSE;
        if (record == static_cast<int>(rows.size()) + 1) rows.emplace_back();
        binder::NameRow& r = rows[static_cast<size_t>(record - 1)];
        r.code = members[0];
        r.name = table_->texts_[id - 1];
        hostenv::RecordCall("TNKp::Put",
                            {std::to_string(table_->table_), std::to_string(record), std::to_string(r.code)});
    }
    staged_.clear();
    return TRUE;
}

// ---- class copies ----

extern "C" int KPCPYTOSTDBINDER(DWORD part, TBCooNs* bd) {
    const binder::Part* p = bd ? bd->model().FindPart(part) : nullptr;
    // Logs the part and its program, 0 when the part is missing.
    hostenv::RecordCall("KPCPYTOSTDBINDER", {std::to_string(part), std::to_string(p ? p->program : 0)});
    if (!p) return CopyFailed("KPCPYTOSTDBINDER", "コピーするパートがありません。");
    const std::string folder = StandardBinderFolder();
    binder::Model standard;
    std::error_code ec;
    // A standard binder without a survey file starts from an empty model, while one that exists
    // but cannot be read is a failure.
    if (std::filesystem::exists(win::MapPath(folder) / binder::kSurveyFile, ec) &&
        !binder::Load(folder, standard))
        return CopyFailed("KPCPYTOSTDBINDER", "標準バインダーが読めません。");
    // Any part of the same program in the standard binder is replaced.
    std::erase_if(standard.parts, [&](const binder::Part& x) { return x.program == p->program; });
    // The program entry is copied across only when the standard binder lacks it.
    if (!standard.FindProgram(p->program))
        if (const binder::Program* prog = bd->model().FindProgram(p->program))
            standard.programs.push_back(*prog);
    // The copy takes a handle in the standard binder's numbering and a tiban of 0.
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
    // Missing files load as empty, so an absent standard binder reaches the no-data failure below
    // rather than this one.
    if (!binder::Load(StandardBinderFolder(), standard))
        return CopyFailed("KPCPYFROMSTDBINDER", "標準バインダーが読めません。");
    // The first part of the same program supplies the items, which replace the target's items
    // whole. The target's other fields are unchanged.
    for (const binder::Part& x : standard.parts)
        if (x.program == p->program) {
            p->items = x.items;
            return 1;
        }
    return CopyFailed("KPCPYFROMSTDBINDER", "標準バインダーにコピーするデータがありません。");
}
