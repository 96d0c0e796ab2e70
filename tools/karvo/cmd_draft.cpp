// `karvo draft sample OUT [--records N | --sxf]` writes a sample draft holding
// every primitive kind (with --sxf followed by the cases the SXF converter
// treats specially); `karvo draft dump FILE` prints a draft's header, layers,
// attributes and records; and the demo step that does both in the host root.
// Terminal paths are Linux paths; the draft is built and read in a private copy.
#include <charconv>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "draftdb/builder.h"
#include "win/files.h"

namespace karvo {

int DraftBreakdown(Context& ctx, const std::vector<std::string>& args);  // cmd_breakdown.cpp

namespace {

namespace fs = std::filesystem;

// A Windows path handed straight to draftdb by the demo step; win::MapPath gives its place under
// the host root for the message.
constexpr const char* kDemoDraft = "C:\\DRAFT\\SAMPLE.DRF";

// Turns a nonzero draftdb result into a message; codes other than 1 to 3 all get the generic text.
const char* Problem(int16_t code) {
    switch (code) {
        case 1: return "the file does not exist or cannot be read";
        case 2: return "not a draft file, or a damaged one";
        case 3: return "the file cannot be written";
        default: return "the draft database failed";
    }
}

// Builds the draft in a private work folder, then copies it to OUT. With sxf set, records is not
// used.
int Sample(Context& ctx, const std::string& out, int32_t records, bool sxf) {
    if (!EnsureHostRoot(ctx)) return 1;
    WorkFolder work("draft");
    const fs::path draft = work.path / "sample.drf";
    // The work folder's path is empty when it could not be made, and this check comes before
    // anything is written to `draft`.
    if (work.path.empty()) {
        ctx.err << "karvo draft: cannot make a private work folder\n";
        return 1;
    }
    int16_t r = sxf ? draftdb::WriteSxfSample(draft.string()) : draftdb::WriteSample(draft.string(), records);
    if (r != 0) {
        ctx.err << "karvo draft: " << Problem(r) << " (" << r << ")\n";
        return 1;
    }
    std::error_code ec;
    // An existing OUT is replaced. The error_code overload reports the failure here instead of
    // throwing.
    fs::copy_file(draft, out, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        ctx.err << "karvo draft: cannot write " << TerminalPath(out) << ": " << ec.message() << "\n";
        return 1;
    }
    ctx.out << "wrote " << TerminalPath(out) << "\n";
    return 0;
}

// draftdb only ever reads a copy in the work folder, never FILE itself.
int DumpFile(Context& ctx, const std::string& file) {
    if (!EnsureHostRoot(ctx)) return 1;
    WorkFolder work("draft");
    const fs::path copy = work.path / "dump.drf";
    std::error_code ec;
    // A missing work folder, a FILE that is not a regular file (a directory, or nothing at all)
    // and a failed copy all give the same message.
    if (work.path.empty() || !fs::is_regular_file(file, ec) || !fs::copy_file(file, copy, ec)) {
        ctx.err << "karvo draft: cannot read " << TerminalPath(file) << "\n";
        return 1;
    }
    // This is printed before the dump, so partial output from a failing dump is still labelled
    // with the file.
    ctx.out << "draft " << TerminalPath(file) << "\n";
    if (int16_t r = draftdb::Dump(copy.string(), ctx.out); r != 0) {
        ctx.err << "karvo draft: " << TerminalPath(file) << ": " << Problem(r) << " (" << r << ")\n";
        return 1;
    }
    return 0;
}

int RunDraft(Context& ctx, const std::vector<std::string>& args) {
    // "dump" is taken only with exactly one FILE. Other counts fall through to the usage line.
    if (args.size() == 2 && args[0] == "dump") return DumpFile(ctx, LinuxPathArgument(args[1]));
    // args is non-empty here because RunDraftChecked checks it. The whole list, "breakdown"
    // included, is passed on.
    if (args[0] == "breakdown") return DraftBreakdown(ctx, args);
    if (args[0] == "sample" && (args.size() == 2 || (args.size() == 4 && args[2] == "--records"))) {
        int32_t records = 0;
        if (args.size() == 4) {
            const std::string& n = args[3];
            // The whole text must parse. "12x" stops at 'x' and "99999999999" sets
            // result_out_of_range, so both are rejected. "-3" parses but fails records < 0.
            auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), records);
            if (ec != std::errc() || p != n.data() + n.size() || records < 0) {
                ctx.err << "karvo draft: --records needs a whole number\n";
                return 2;
            }
        }
        return Sample(ctx, LinuxPathArgument(args[1]), records, false);
    }
    // The SXF sample takes no record count, so 0 is passed only to fill the parameter.
    if (args[0] == "sample" && args.size() == 3 && args[2] == "--sxf")
        return Sample(ctx, LinuxPathArgument(args[1]), 0, true);
    ctx.err << "usage: karvo draft sample OUT [--records N | --sxf] | karvo draft dump FILE"
               " | karvo draft breakdown FILE ...\n";
    return 2;
}

// Guards RunDraft, which reads args[0] without checking.
int RunDraftChecked(Context& ctx, const std::vector<std::string>& args) {
    if (args.empty()) {
        ctx.err << "usage: karvo draft sample OUT [--records N | --sxf] | karvo draft dump FILE"
               " | karvo draft breakdown FILE ...\n";
        return 2;
    }
    return RunDraft(ctx, args);
}

// Unlike Sample, this writes straight to the mapped Windows path with no work folder. The
// directory error is not inspected.
int Demo(Context& ctx) {
    std::error_code ec;
    fs::create_directories(win::MapPath("C:\\DRAFT"), ec);
    if (int16_t r = draftdb::WriteSample(kDemoDraft, 0); r != 0) {
        ctx.err << "draft demo: " << Problem(r) << " (" << r << ")\n";
        return 1;
    }
    ctx.out << "draft: wrote a sample draft with every primitive kind to " << kDemoDraft << " ("
            << win::MapPath(kDemoDraft).string() << ")\n";
    // A dump failure only sets the exit code, with no message of its own.
    return draftdb::Dump(kDemoDraft, ctx.out) == 0 ? 0 : 1;
}

}  // namespace

// RunDraftChecked is registered instead of RunDraft, so an empty argument list gets the usage
// line.
KARVO_COMMAND("draft",
              "draft sample OUT [--records N | --sxf] | draft dump FILE | draft breakdown FILE [--mask N] [--mode 1|2] "
              "[--in-place]",
              "write a sample draft with every primitive kind, or print a draft", RunDraftChecked)
KARVO_DEMO_STEP(400, "draft database: sample draft written and dumped", Demo)

}  // namespace karvo
