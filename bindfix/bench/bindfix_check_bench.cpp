// Benchmark of the repair tool's check on large healthy data: for each binder
// count (1,000, 2,000, 4,000 and 8,000 unless counts are given) it builds a
// cabinet and an installation's main data of that many binders, loads each
// and times the whole check, with the time per binder, so that growth faster
// than the binder count shows; for the cabinet also the CLB cross-link pass
// alone. It measures; it checks nothing beyond that the healthy data check
// without findings.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "bindervault/bindervault_mgmt.h"
#include "bindervault/mgmt_fixture.h"
#include "hostenv/control.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/bench_phase.h"
#include "karvo_testing/host_root.h"
#include "recstore/recstore.h"
#include "repair_kinds.h"
#include "win/files.h"

namespace {

// A list view that only counts rows: the bench measures the passes, not a
// recorder's copies of them.
class RowCounter : public TRepairListView {
public:
    int rows = 0;
    void Clear() override { rows = 0; }
    int RowCount() const override { return rows; }
    void AppendRow(const std::vector<std::string>&) override { ++rows; }
    int Message(const std::string&, const std::string&, unsigned) override { return 1; }
};

constexpr unsigned kSlotsPerRack = 64, kRacksPerCabinet = 12;

// The folder name of binder n: "B_nnnnn" in a cabinet, "BNDnnnnn" in main
// data.
std::string FolderName(bindervault::DataKind kind, unsigned n) {
    char name[16];
    std::snprintf(name, sizeof name, kind == bindervault::DataKind::Cabinet ? "B_%05u" : "BND%05u", n);
    return name;
}

// The binder folders 1..count at `path` and a CLB tree in `mgmt` holding them,
// their slots filled cabinet by cabinet, rack by rack. Each binder is written
// in an empty scratch folder and moved into place by its Linux name: written
// in place, every new name would be matched against all the names already
// there, ignoring case, and the build would take time growing with the
// square of the count.
bool WriteBindersAndTree(const std::string& path, const std::string& mgmt, bindervault::DataKind kind,
                         unsigned count) {
    const std::string scratch = "C:\\BENCHSCRATCH\\BINDER";
    const std::filesystem::path linux_path = win::MapPath(path);
    TreeCLB tree(nullptr, mgmt.c_str());
    for (unsigned n = 1; n <= count; ++n) {
        const unsigned i = n - 1, cabinet = i / (kSlotsPerRack * kRacksPerCabinet) + 1,
                       rack = i / kSlotsPerRack % kRacksPerCabinet + 1, slot = i % kSlotsPerRack + 1;
        const std::string cab_name = "本社" + std::to_string(cabinet), rack_name = "棚" + std::to_string(rack),
                          name = "測量" + std::to_string(n);
        if (!bindervault::WriteBinderFolder(scratch, name, cab_name, rack_name)) return false;
        std::error_code ec;
        std::filesystem::rename(win::MapPath(scratch), linux_path / FolderName(kind, n), ec);
        if (ec) return false;
        if (slot == 1) {
            INFO_C c{};
            std::snprintf(c.name, sizeof c.name, "%s", cab_name.c_str());
            if (rack == 1) tree.SetInfo(TCLB{cabinet, 0, 0}, c);
            INFO_L l{};
            std::snprintf(l.name, sizeof l.name, "%s", rack_name.c_str());
            tree.SetInfo(TCLB{cabinet, rack, 0}, l);
        }
        INFO_B b{};
        b.number = n;
        std::snprintf(b.name, sizeof b.name, "%s", name.c_str());
        tree.SetInfo(TCLB{cabinet, rack, slot}, b);
    }
    return tree.UpdateInfoEx(0) != 0;
}

bool WriteRecords(DB_RFAF& file, const std::string& name) {
    const int h = file.w_openf(name.c_str());
    return h != -1 && file.writef(h) && file.closef(h);
}

// A healthy cabinet of `count` binders B_00001.. at `path`.
bool BuildCabinet(const std::string& path, unsigned count) {
    const std::string mgmt = bindervault::ManagementFolder(path, bindervault::DataKind::Cabinet);
    std::error_code ec;
    std::filesystem::create_directories(win::MapPath(mgmt), ec);
    if (ec || !WriteBindersAndTree(path, mgmt, bindervault::DataKind::Cabinet, count)) return false;
    DB_RFAF numbers;
    numbers.init(1, 0, 1, kNumberRecordSize, 0);
    uint32_t zero = 0;
    for (unsigned n = 1; n <= count; ++n)
        if (!numbers.put(static_cast<unsigned short>(n), &zero, sizeof zero)) return false;
    return WriteRecords(numbers, mgmt + "\\Binder.DFF");
}

// Healthy main data of `count` binders BND00001.. at `path`. The bank and its
// path list are written directly in their file formats: the bank writes both
// files whole at every change, so filling it number by number would take time
// growing with the square of the count before the check begins.
bool BuildMainData(const std::string& path, unsigned count) {
    const std::string mgmt = bindervault::ManagementFolder(path, bindervault::DataKind::Main);
    std::error_code ec;
    std::filesystem::create_directories(win::MapPath(mgmt), ec);
    if (ec || !WriteBindersAndTree(path, mgmt, bindervault::DataKind::Main, count)) return false;
    DB_RFAF bank;
    bank.init(1, 0, 1, TBinderBank::kRecordSize, 0);
    std::string list;
    for (unsigned n = 1; n <= count; ++n) {
        const std::string folder = path + "\\" + FolderName(bindervault::DataKind::Main, n);
        std::string record(TBinderBank::kRecordSize, '\0');  // no locks, the path from byte 8
        record.replace(8, folder.size(), folder);
        if (!bank.put(static_cast<unsigned short>(n), record.data(), record.size())) return false;
        char head[16];
        std::snprintf(head, sizeof head, "B%05u=", n);
        list += head + folder + "\r\n";
    }
    return WriteRecords(bank, mgmt + "\\binder.bnk") && win::WriteFileAtomic(mgmt + "\\bndpath.lst", list);
}

// Builds, loads and checks data of `count` binders at `path`; prints one line.
// False when the data could not be built or loaded, or the check found
// something.
template <class Data>
bool Measure(const char* what, const std::string& path, unsigned count,
             bool (*build)(const std::string&, unsigned)) {
    double t0 = karvo_bench::Now();
    if (!build(path, count)) {
        std::printf("%5u binders, %s: the data could not be built\n", count, what);
        return false;
    }
    const double built = karvo_bench::Now() - t0;
    Data data;
    t0 = karvo_bench::Now();
    if (!LoadRepairData(&data, path)) {
        std::printf("%5u binders, %s: the data do not load\n", count, what);
        return false;
    }
    const double loaded = karvo_bench::Now() - t0;
    RowCounter rows;
    karvo_bench::Phase check;
    data.Check(rows);
    check.Stop();
    std::printf(
        "%5u binders, %-9s built %6.2f s, loaded %5.2f s; check %7.3f s (processor %7.3f s) = %6.1f us a "
        "binder, %d findings",
        count, what, built, loaded, check.Seconds(), check.CpuSeconds(), check.Seconds() / count * 1e6,
        rows.rows);
    bool ok = rows.rows == 0;
    if constexpr (std::is_same_v<Data, TRepairOutCabinet>) {
        RowCounter cross_rows;
        std::vector<unsigned> numbers(count);
        for (unsigned i = 0; i < count; ++i) numbers[i] = i + 1;
        karvo_bench::Phase cross;
        CheckClbCrossLinks(data, cross_rows, numbers, 0, false);
        cross.Stop();
        std::printf("; cross-link pass %.3f s = %.1f us a binder", cross.Seconds(),
                    cross.Seconds() / count * 1e6);
        ok = ok && cross_rows.rows == 0;
    }
    std::printf("\n");
    std::error_code ec;
    std::filesystem::remove_all(win::MapPath(path), ec);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<unsigned> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(static_cast<unsigned>(std::atol(argv[i])));
    if (counts.empty()) counts = {1000, 2000, 4000, 8000};
    karvo_testing::TempHostRoot root;
    hostenv::Reset();
    int failures = 0;
    for (unsigned count : counts) {
        if (count == 0 || count > 32 * kRacksPerCabinet * kSlotsPerRack) {
            std::printf("%u binders: not a cabinet's size\n", count);
            ++failures;
            continue;
        }
        const std::string n = std::to_string(count);
        if (!Measure<TRepairOutCabinet>("cabinet", "C:\\BIGCAB" + n, count, BuildCabinet)) ++failures;
        if (!Measure<TRepairMainData>("main data", "C:\\BIGMAIN" + n, count, BuildMainData)) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
