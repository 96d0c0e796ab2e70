// Benchmark of the repair tool's check on large healthy cabinets: for each
// binder count (1,000, 2,000, 4,000 and 8,000 unless counts are given) it
// builds a cabinet of that many binders, loads it and times the whole check
// and the CLB cross-link pass alone, with the time per binder, so that growth
// faster than the binder count shows. It measures; it checks nothing beyond
// that the healthy cabinet checks without findings.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

// A healthy cabinet of `count` binders B_00001.. at `path`, their slots filled
// cabinet by cabinet, rack by rack.
bool BuildCabinet(const std::string& path, unsigned count) {
    const std::string mgmt = bindervault::ManagementFolder(path, bindervault::DataKind::Cabinet);
    std::error_code ec;
    std::filesystem::create_directories(win::MapPath(mgmt), ec);
    if (ec) return false;
    DB_RFAF numbers;
    numbers.init(1, 0, 1, kNumberRecordSize, 0);
    TreeCLB tree(nullptr, mgmt.c_str());
    for (unsigned n = 1; n <= count; ++n) {
        const unsigned i = n - 1, cabinet = i / (kSlotsPerRack * kRacksPerCabinet) + 1,
                       rack = i / kSlotsPerRack % kRacksPerCabinet + 1, slot = i % kSlotsPerRack + 1;
        const std::string cab_name = "本社" + std::to_string(cabinet), rack_name = "棚" + std::to_string(rack),
                          name = "測量" + std::to_string(n);
        char folder[16];
        std::snprintf(folder, sizeof folder, "\\B_%05u", n);
        if (!bindervault::WriteBinderFolder(path + folder, name, cab_name, rack_name)) return false;
        uint32_t zero = 0;
        if (!numbers.put(static_cast<unsigned short>(n), &zero, sizeof zero)) return false;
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
    const int h = numbers.w_openf((mgmt + "\\Binder.DFF").c_str());
    return h != -1 && numbers.writef(h) && numbers.closef(h) && tree.UpdateInfoEx(0);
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
        const std::string path = "C:\\BIGCAB" + std::to_string(count);
        double t0 = karvo_bench::Now();
        if (!BuildCabinet(path, count)) {
            std::printf("%u binders: the cabinet could not be built\n", count);
            ++failures;
            continue;
        }
        const double built = karvo_bench::Now() - t0;
        TRepairOutCabinet data;
        t0 = karvo_bench::Now();
        if (!LoadRepairData(&data, path)) {
            std::printf("%u binders: the cabinet does not load\n", count);
            ++failures;
            continue;
        }
        const double loaded = karvo_bench::Now() - t0;
        RowCounter rows;
        karvo_bench::Phase check;
        data.Check(rows);
        check.Stop();
        RowCounter cross_rows;
        karvo_bench::Phase cross;
        CheckClbCrossLinks(data, cross_rows, [&] {
            std::vector<unsigned> n(count);
            for (unsigned i = 0; i < count; ++i) n[i] = i + 1;
            return n;
        }(), 0, false);
        cross.Stop();
        std::printf(
            "%5u binders: built %.2f s, loaded %.2f s; check %.3f s (processor %.3f s) = %.1f us a binder, "
            "%d findings; cross-link pass %.3f s = %.1f us a binder\n",
            count, built, loaded, check.Seconds(), check.CpuSeconds(), check.Seconds() / count * 1e6, rows.rows,
            cross.Seconds(), cross.Seconds() / count * 1e6);
        if (rows.rows != 0 || cross_rows.rows != 0) ++failures;
        std::filesystem::remove_all(win::MapPath(path));
    }
    return failures == 0 ? 0 : 1;
}
