// `karvo draft breakdown FILE [--mask N] [--mode 1|2] [--in-place]`: runs the
// primitive breakdown of PrimSplit (loaded by name, as the converter's writers
// load it) on a draft and prints its live records by kind before and after.
// The draft is worked on in a private copy; only --in-place writes it back.
// Demo step: the sample draft of the draft step, broken down in a copy.
#include <charconv>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/runtime.h"

namespace karvo {

// Declared outside the anonymous namespace and defined after it, so it has external linkage and
// can be reached from outside this file. Its `args` start with "breakdown", then FILE, then
// options.
int DraftBreakdown(Context& ctx, const std::vector<std::string>& args);

namespace {

namespace fs = std::filesystem;

using BreakdownMaskFn = void (*)(DBCB*, int32_t, int32_t);

// Printed both when FILE is missing and when any option is unknown or has a bad value; both cases
// return 2.
constexpr const char* kUsage = "usage: karvo draft breakdown FILE [--mask N] [--mode 1|2] [--in-place]\n";

// True only when the whole string is one decimal int32. "15x" and "" fail, and so does a value too
// large for int32. "-1" parses, so callers check the range themselves.
bool ParseNumber(const std::string& s, int32_t& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// Live records by kind name, in kind order.
std::map<int16_t, int32_t> CountKinds(DBCB cb) {
    // Takes the control block by value. Records are numbered from 1 to one below the count DB_RTN
    // gives after DB_EOF. A record is skipped when its status call fails or it is marked deleted.
    // The map keeps kinds in ascending order.
    std::map<int16_t, int32_t> counts;
    DB_EOF(cb);
    int32_t end = 0;
    DB_RTN(cb, end);
    for (int32_t i = 1; i < end; ++i) {
        int32_t len = 0;
        uint8_t deleted = 0, work = 0;
        int16_t kind = 0, layer = 0, leaf = 0;
        if (REP_PRM_STATUS(cb, i, len, deleted, work, kind, layer, leaf) == 0 && !deleted) ++counts[kind];
    }
    return counts;
}

// Merges both maps into one row per kind; a kind found on only one side gets 0 on the other.
// Example: before {1:5, 3:2}, after {1:9} prints "7 -> 9", then kind 1 as "5 -> 9" and kind 3 as
// "2 -> 0".
void PrintCounts(Context& ctx, const std::map<int16_t, int32_t>& before,
                 const std::map<int16_t, int32_t>& after) {
    std::map<int16_t, std::pair<int32_t, int32_t>> rows;
    int32_t total_before = 0, total_after = 0;
    for (const auto& [k, n] : before) rows[k].first = n, total_before += n;
    for (const auto& [k, n] : after) rows[k].second = n, total_after += n;
    ctx.out << "live records " << total_before << " -> " << total_after << "\n";
    for (const auto& [k, n] : rows)
        ctx.out << "  " << draftdb::KindName(k) << " (" << k << ") " << n.first << " -> " << n.second << "\n";
}

// Opens the draft at `path` (a Linux path), breaks it down and saves it;
// prints the counts. 0, or 1 after a message.
int BreakDownFile(Context& ctx, BreakdownMaskFn breakdown, const std::string& path, const std::string& shown,
                  int32_t mode, int32_t mask) {
    DBCB cb{};
    if (int16_t r = DB_OPEN_LONG(cb, path); r != 0) {
        ctx.err << "karvo draft: " << TerminalPath(shown) << ": not a draft file, or a damaged one (" << r
                << ")\n";
        return 1;
    }
    // Both counts come from the same open handle, so they show what the breakdown call changed in
    // memory.
    const auto before = CountKinds(cb);
    breakdown(&cb, mode, mask);
    const auto after = CountKinds(cb);
    // Closing is what saves the broken-down draft. Counts are printed only after the save
    // succeeds.
    if (int16_t r = DB_CLOSE(cb); r != 0) {
        ctx.err << "karvo draft: the broken-down draft cannot be saved (" << r << ")\n";
        return 1;
    }
    ctx.out << "breakdown " << TerminalPath(shown) << " (mode " << mode << ", mask " << mask << ")\n";
    PrintCounts(ctx, before, after);
    return 0;
}

// The export is looked up by name. On null a message is written and the caller returns 1. Callers
// keep `prim` in scope for as long as they call the returned pointer.
BreakdownMaskFn LoadBreakdown(Context& ctx, win::Module& prim) {
    auto breakdown = prim.function<BreakdownMaskFn>("DB_PRM_BREAKDOWN_MASK");
    if (breakdown == nullptr)
        ctx.err << "karvo draft: PrimSplit (or its export DB_PRM_BREAKDOWN_MASK) is missing from "
                << win::ModuleFolder().string() << "\n";
    return breakdown;
}

int Demo(Context& ctx) {
    const char* sample = "C:\\DRAFT\\SAMPLE.DRF";
    const char* copy = "C:\\DRAFT\\BREAKDOWN.DRF";
    std::error_code ec;
    // Fails when the sample does not exist. An earlier BREAKDOWN.DRF is overwritten, so the sample
    // itself is never broken down.
    fs::copy_file(win::MapPath(sample), win::MapPath(copy), fs::copy_options::overwrite_existing, ec);
    if (ec) {
        ctx.err << "breakdown demo: the sample draft of the draft step is missing\n";
        return 1;
    }
    win::Module prim("PrimSplit");
    BreakdownMaskFn breakdown = LoadBreakdown(ctx, prim);
    if (breakdown == nullptr) return 1;
    // Opens the mapped Linux path but shows the Windows path. Uses mode 1 and mask 15, the same
    // defaults as the command.
    if (BreakDownFile(ctx, breakdown, win::MapPath(copy).string(), copy, 1, 15) != 0) return 1;
    ctx.out << "breakdown: wrote " << copy << " (" << win::MapPath(copy).string() << ")\n";
    return 0;
}

}  // namespace

KARVO_DEMO_STEP(410,
                "primitive breakdown: the sample draft's long texts, leaders, dimensions, inserts and "
                "hatched areas taken apart",
                Demo)

int DraftBreakdown(Context& ctx, const std::vector<std::string>& args) {
    // args: "breakdown" FILE options...
    if (args.size() < 2) {
        ctx.err << kUsage;
        return 2;
    }
    const std::string file = LinuxPathArgument(args[1]);
    // These defaults apply when --mask or --mode is not given.
    int32_t mask = 15, mode = 1;
    bool in_place = false;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--in-place") {
            in_place = true;
        } else if (args[i] == "--mask" && i + 1 < args.size() && ParseNumber(args[i + 1], mask) &&
                   mask >= 0 && mask <= 15) {
            ++i;
        } else if (args[i] == "--mode" && i + 1 < args.size() && ParseNumber(args[i + 1], mode) &&
                   (mode == 1 || mode == 2)) {
            ++i;
        } else {
            ctx.err << kUsage;
            return 2;
        }
    }
    if (!EnsureHostRoot(ctx)) return 1;
    win::Module prim("PrimSplit");
    BreakdownMaskFn breakdown = LoadBreakdown(ctx, prim);
    if (breakdown == nullptr) return 1;
    // The breakdown works on work.drf inside a private work folder, so a failure at any step
    // leaves FILE untouched.
    WorkFolder work("breakdown");
    const fs::path copy = work.path / "work.drf";
    std::error_code ec;
    if (work.path.empty() || !fs::is_regular_file(file, ec) || !fs::copy_file(file, copy, ec)) {
        ctx.err << "karvo draft: cannot read " << TerminalPath(file) << "\n";
        return 1;
    }
    if (BreakDownFile(ctx, breakdown, copy.string(), file, mode, mask) != 0) return 1;
    if (!in_place) {
        ctx.out << TerminalPath(file) << " left as it was (worked on a copy)\n";
        return 0;
    }
    // Replace the file only once the whole result is beside it.
    const fs::path target(file);
    // The staged copy sits in the target's own directory, e.g. /d/a.drf gives /d/a.drf.breakdown,
    // so the rename stays inside one directory.
    const fs::path staged = target.parent_path() / (target.filename().string() + ".breakdown");
    fs::copy_file(copy, staged, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(staged, target, ec);
    if (ec) {
        // The staged file is cleared after a failed copy or rename, so only FILE is left behind.
        fs::remove(staged);
        ctx.err << "karvo draft: cannot write " << TerminalPath(file) << ": " << ec.message() << "\n";
        return 1;
    }
    ctx.out << "wrote " << TerminalPath(file) << "\n";
    return 0;
}

}  // namespace karvo
