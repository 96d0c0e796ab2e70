// The binder fixture builder and the bundled sample binder.
#include "binder/fixture.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "win/files.h"

namespace binder {

// Every fixture starts with a version text in item 3; Version overwrites it.
Fixture::Fixture() { model_.items[3] = Item{false, 0, "KARVO 1.0"}; }

Fixture& Fixture::Version(const std::string& text) {
    model_.items[3] = Item{false, 0, text};
    return *this;
}

// A number item; using item 3 here would replace the version text.
Fixture& Fixture::DataVersion(DWORD item, DWORD value) {
    model_.items[item] = Item{true, value, {}};
    return *this;
}

Fixture& Fixture::Attr(int no, const std::string& text) {
    model_.attrs[no] = text;
    return *this;
}

Fixture& Fixture::Program(int no, const std::string& name) {
    model_.programs.push_back(binder::Program{no, name});
    return *this;
}

Fixture& Fixture::Menu(int no, const std::string& title, const std::vector<int>& cells) {
    model_.menus.push_back(binder::Menu{no, title, cells});
    return *this;
}

// Returns the new handle rather than the fixture, so it ends a chain; parts keep their creation
// order.
DWORD Fixture::Part(int program, const std::string& name, const std::string& date,
                    const std::string& full_name) {
    binder::Part p;
    p.handle = model_.NextHandle();
    p.program = program;
    p.name = name;
    p.full_name = full_name;
    p.date = date;
    model_.parts.push_back(p);
    return p.handle;
}

// An unknown handle is ignored silently, as in FullName and PartItem.
Fixture& Fixture::ReadOnly(DWORD part) {
    if (binder::Part* p = model_.FindPart(part)) p->read_only = true;
    return *this;
}

Fixture& Fixture::FullName(DWORD part, const std::string& full_name) {
    if (binder::Part* p = model_.FindPart(part)) p->full_name = full_name;
    return *this;
}

Fixture& Fixture::PartItem(DWORD part, int block, int record, int item, const std::string& text) {
    if (binder::Part* p = model_.FindPart(part)) p->items[{block, record, item}] = text;
    return *this;
}

// Inserts before the first group whose number is not lower, so groups stay ordered by number.
// Example: groups 1 and 3, adding 2 places it between; a duplicate number goes before the existing
// group.
Fixture& Fixture::Group(int no, const std::string& full_name, DWORD addr) {
    binder::Group g;
    g.no = no;
    g.full_name = full_name;
    g.addr = addr;
    auto at = model_.groups.begin();
    while (at != model_.groups.end() && at->no < no) ++at;
    model_.groups.insert(at, g);
    return *this;
}

// A slot outside 0..6 or an unknown group changes no slot; the land number is set on the part
// whenever it is non-zero, even if no group matched.
Fixture& Fixture::GroupPart(int group, int slot, DWORD part, DWORD tiban) {
    for (binder::Group& g : model_.groups)
        if (g.no == group && slot >= 0 && slot < 7) g.slots[slot] = part;
    if (binder::Part* p = model_.FindPart(part); p && tiban) p->tiban = tiban;
    return *this;
}

Fixture& Fixture::GroupArea(int group, const std::string& area) {
    for (binder::Group& g : model_.groups)
        if (g.no == group) g.area = area;
    return *this;
}

Fixture& Fixture::Point(int no, const std::string& name, double x, double y, double z) {
    model_.points.push_back(binder::Point{no, name, x, y, z});
    return *this;
}

Fixture& Fixture::PointWithoutXY(int no, const std::string& name) {
    binder::Point p{no, name, 0, 0, 0};
    p.has_xy = false;
    model_.points.push_back(p);
    return *this;
}

// A point's handle is its 1-based position in insertion order, for the first point with that
// number; 0 when none. Example: the third point added has handle 3.
DWORD Fixture::PointHandle(int no) const {
    for (size_t i = 0; i < model_.points.size(); ++i)
        if (model_.points[i].no == no) return static_cast<DWORD>(i + 1);
    return 0;
}

// Records are keyed by the (a, b) pair and then by (table, record, item); the same key again
// overwrites the value.
Fixture& Fixture::Record(long a, long b, int table, int record, int item, DWORD value) {
    model_.records[{a, b}][{table, record, item}] = value;
    return *this;
}

// Instrument and backsight go to table 0, record 1, items 1 and 2, each skipped when 0; sighted
// point r goes to table 1, record r+1, item 1.
Fixture& Fixture::RadialRecords(DWORD part, DWORD instrument, DWORD backsight,
                                const std::vector<DWORD>& sighted) {
    const long p = static_cast<long>(part);
    if (instrument) Record(6, p, 0, 1, 1, instrument);
    if (backsight) Record(6, p, 0, 1, 2, backsight);
    for (size_t r = 0; r < sighted.size(); ++r) Record(6, p, 1, static_cast<int>(r + 1), 1, sighted[r]);
    return *this;
}

Fixture& Fixture::ParcelPoints(int group, const std::vector<DWORD>& points) {
    // Stored under key (group, 1), table 1, one record per point numbered from 1.
    for (size_t r = 0; r < points.size(); ++r) Record(group, 1, 1, static_cast<int>(r + 1), 1, points[r]);
    return *this;
}

Fixture& Fixture::DataType(int type, const std::string& system_folder) {
    model_.data_type = type;
    model_.system_folder = system_folder;
    return *this;
}

Fixture& Fixture::NameTable(int table) {
    // operator[] creates the table empty, so it exists even with no rows.
    model_.name_tables[table];
    return *this;
}

Fixture& Fixture::NameRow(int table, DWORD code, const std::string& name, const std::string& remark) {
    model_.name_tables[table].push_back({code, name, remark});
    return *this;
}

Fixture& Fixture::ConditionSet(int number, bool marked) {
    model_.condition_set = number;
    model_.condition_marked = marked;
    return *this;
}

Fixture& Fixture::File(const std::string& name, const std::string& bytes) {
    files_.emplace_back(name, bytes);
    return *this;
}

// Extra files are written, truncating any old ones, before the model; the first failure returns
// false and leaves whatever was already written.
bool Fixture::Write(const std::string& folder) const {
    std::error_code ec;
    std::filesystem::create_directories(win::MapPath(folder), ec);
    if (ec) return false;
    for (const auto& [name, bytes] : files_) {
        std::ofstream out(win::MapPath(folder + "\\" + name), std::ios::binary | std::ios::trunc);
        if (!(out << bytes) || !out.flush()) return false;
    }
    return Save(folder, model_);
}

namespace {

// Menu 6 of the land note: the tool commands sit in its empty cells (24 rows
// of two), so only the class-table programs fill cells where no tool is:
// point classes at row 0, column 0, current-state classes at row 1, column 0.
std::vector<int> CoordinateMenuCells() {
    // 48 cells are 24 rows of two, cell = row * 2 + column: row 0 column 0 is cell 0, row 1 column
    // 0 is cell 2.
    std::vector<int> cells(48, 0);
    cells[0] = 73;
    cells[2] = 74;
    return cells;
}

}  // namespace

Fixture SampleBinder() {
    Fixture f;
    f.Version("KARVO 1.0")
        .Attr(1, "見本町一丁目")
        .Attr(14, "見本法務局")
        .Attr(20, "見本太郎")
        .Program(1, "一筆地")
        .Program(2, "現況測量")
        .Program(3, "分筆")
        .Program(4, "合筆")
        .Program(5, "地積更正")
        .Program(6, "観測・放射")
        .Program(7, "多角計算")
        .Program(8, "座標計算")
        .Program(9, "交点計算")
        .Program(10, "面積計算")
        .Program(11, "逆算")
        .Program(12, "測量図")
        .Program(13, "登記簿")
        .Program(14, "J-基準点計算")
        .Program(15, "野帳入力")
        .Program(16, "線形計算")
        .Program(17, "特殊計算")
        .Program(18, "基準点計算")
        .Program(67, "申請書")
        .Program(73, "点種別")
        .Program(74, "現況種別")
        .Program(75, "円弧画地")
        .Program(76, "精度管理")
        .Menu(0, "画地", {1, 2, 3, 4, 5, 75})
        .Menu(1, "計測値", {6, 0})
        .Menu(2, "多角測量", {7, 76})
        .Menu(3, "座標計算", {8, 9})
        .Menu(4, "面積計算", {10, 0})
        .Menu(5, "逆算成果", {11, 0})
        .Menu(6, "座標・外部", CoordinateMenuCells())
        .Menu(7, "測量図", {12, 0})
        .Menu(8, "登記申請", {67, 0})
        .Menu(9, "登記簿情報", {13, 0})
        .Menu(10, "J-基準点", {14, 0})
        .Menu(11, "野帳", {15, 0})
        .Menu(12, "線形", {16, 0})
        .Menu(13, "特殊計算", {17, 0})
        .Menu(14, "基準点", {18, 0})
        .ConditionSet(1, false)
        .File("自動退避1.HEI", "HEI\r\n");
    // These handles are kept for the outlines, groups and parcel records below.
    DWORD a = f.Part(1, "1番1", "2026/01/10", "見本町一丁目1番1");
    DWORD b = f.Part(3, "1番1分筆", "2026/01/11", "見本町一丁目1番1分筆");
    DWORD c = f.Part(1, "2番", "2026/01/12", "見本町一丁目2番");
    DWORD d = f.Part(75, "3番円弧", "2026/01/12", "見本町一丁目3番円弧");
    // The radial part has no full name.
    const DWORD radial = f.Part(6, "放射1", "2026/01/13");
    f.Part(67, "申請書1", "2026/01/14");
    // Outlines through the survey points (attribute block 30, record 1), as
    // the sketch draws them.
    const std::pair<DWORD, std::vector<const char*>> outlines[] = {
        {a, {"1", "2", "3"}}, {b, {"1", "2"}}, {c, {"2", "3"}}, {d, {"3", "1"}}};
    // Outline point k becomes item k+1 of block 30, record 1, stored as the point number's text.
    for (const auto& [part, points] : outlines)
        for (size_t k = 0; k < points.size(); ++k) f.PartItem(part, 30, 1, static_cast<int>(k + 1), points[k]);
    // Group 1 holds a in slot 1 with land number 1001, and b in slot 3 with none.
    f.Group(1, "見本町一丁目1番1", 101).GroupPart(1, 1, a, 1001).GroupPart(1, 3, b);
    f.Group(2, "見本町一丁目2番", 102).GroupPart(2, 1, c, 1002);
    f.Group(3, "見本町一丁目3番", 103).GroupPart(3, 6, d, 1003);
    // Register records (area and land-category code) and computed areas of the parcels.
    struct Register {
        int group;
        const char *name, *area, *category, *computed;
    } const registers[] = {{1, "1番1登記簿", "250.50", "1", "248.765"},
                           {2, "2番登記簿", "180", "11", "181.234"},
                           {3, "3番登記簿", "95.25", "1", "96.1"}};
    // Each register part takes slot 0 of its group, with its area as item 3 and category as item 2
    // of block 1, record 1; the computed area goes on the group.
    for (const Register& r : registers) {
        const DWORD part = f.Part(13, r.name, "2026/01/14");
        f.PartItem(part, 1, 1, 3, r.area).PartItem(part, 1, 1, 2, r.category);
        f.GroupPart(r.group, 0, part).GroupArea(r.group, r.computed);
    }
    f.Point(1, "K1", 1000.0, 2000.0, 10.5)
        .Point(2, "K2", 1010.25, 2005.5, 10.75)
        .Point(3, "T1", 995.0, 1990.0);
    // The radial part sights seven boundary points from K1 with K2 behind;
    // parcels 1 and 2 share two of them.
    std::vector<DWORD> sighted;
    // Points 11 to 17, named P1 to P7; i = 1 gives (1003.5, 996.25). With three points before
    // them, point 11 gets handle 4.
    for (int i = 1; i <= 7; ++i) {
        f.Point(10 + i, "P" + std::to_string(i), 1001.0 + i * 2.5, 1995.0 + i * 1.25);
        sighted.push_back(f.PointHandle(10 + i));
    }
    f.RadialRecords(radial, f.PointHandle(1), f.PointHandle(2), sighted);
    // sighted[2] and sighted[3] are the two points both parcels share.
    f.ParcelPoints(1, {sighted[0], sighted[1], sighted[2], sighted[3]});
    f.ParcelPoints(2, {sighted[2], sighted[3], sighted[4], sighted[5], sighted[6]});
    // A point-class and an accuracy-class part (no current-state classes).
    f.Part(73, "点区分");
    f.Part(76, "精度区分");
    return f;
}

// Marked with kSystemDataType, the type GetSysData requires of a system folder; its name tables
// hold rows of code and name.
Fixture SystemSampleBinder() {
    Fixture f;
    f.Version("KARVO 1.0")
        .DataType(kSystemDataType)
        .Attr(1, "システムデータ")
        .Program(90, "名称コード表")
        .Program(91, "法務局コード表")
        .Program(92, "登記目的コード表")
        .Program(93, "建物コード表")
        .Menu(0, "名称・コード", {90, 91})
        .Menu(1, "登記", {92, 0})
        .Menu(2, "建物", {93, 0});
    f.Part(90, "名称コード");
    f.Part(91, "法務局");
    f.Part(92, "土地登記目的");
    f.Part(93, "建物種類構造");
    f.NameRow(49, 1, "東京法務局")
        .NameRow(49, 2, "横浜地方法務局")
        .NameRow(51, 1, "土地表示登記")
        .NameRow(51, 2, "地目変更登記")
        .NameRow(51, 3, "分筆登記")
        .NameRow(52, 1, "申請書副本")
        .NameRow(52, 2, "調査書")
        .NameRow(52, 3, "登録証済")
        .NameRow(52, 4, "地積測量図")
        .NameRow(62, 1, "居宅")
        .NameRow(62, 2, "店舗")
        .NameRow(63, 1, "木造")
        .NameRow(63, 2, "煉瓦造")
        .NameRow(64, 1, "瓦葺")
        .NameRow(64, 2, "スレート葺")
        .NameRow(64, 3, "亜鉛メッキ銅板葺");
    return f;
}

// Three groups, the third with an empty full name, so GetNo and GetFullNm treat it as unnamed.
Fixture RightsSampleBinder() {
    Fixture f;
    f.Version("KARVO 1.0")
        .Attr(1, "見本町権利")
        .Program(4, "土地登記簿")
        .Program(5, "建物登記簿")
        .Program(6, "区分建物登記簿")
        .Program(14, "所有権移転")
        .Program(15, "抵当権設定")
        .Program(16, "根抵当権設定")
        .Program(20, "権利調査")
        .Program(21, "登記事項要約")
        .Menu(30, "権利調査", {20, 21})
        .Menu(31, "登記簿", {4, 5, 6, 0})
        .Menu(32, "権利登記", {14, 15, 16, 0});
    const DWORD land1 = f.Part(4, "1番の土地");
    const DWORD house1 = f.Part(5, "1番の建物");
    const DWORD land2 = f.Part(4, "2番の土地");
    f.FullName(land1, "見本町一丁目1番の土地").FullName(house1, "見本町一丁目1番の建物");
    f.FullName(land2, "見本町一丁目2番の土地");
    f.Part(14, "所有権移転1");
    f.Part(20, "調査票");
    const DWORD fixedMortgage = f.Part(16, "根抵当権1");
    // IsReadOnly answers TRUE for this part, so DelPart refuses it.
    f.ReadOnly(fixedMortgage);
    f.Group(1, "見本町一丁目1番", 201).GroupPart(1, 1, land1).GroupPart(1, 2, house1);
    f.Group(2, "見本町一丁目2番", 202).GroupPart(2, 1, land2);
    f.Group(3, "", 203);
    return f;
}

}  // namespace binder
