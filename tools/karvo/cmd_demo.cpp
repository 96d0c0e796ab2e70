// `karvo demo`, the main job: makes sure of a host root (./karvo-demo-root unless
// --root says otherwise), runs every registered demo step in order, each saying
// what it wrote where, and lists the deliverables. A failed step does not stop
// the others; the exit code then says that one failed.
#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "command.h"
#include "listing.h"

namespace karvo {
namespace {

int RunDemo(Context& ctx, const std::vector<std::string>& args) {
    if (!args.empty()) {
        ctx.err << "usage: karvo demo [--root DIR]\n";
        return 2;
    }
    std::vector<std::string> failed;
    for (const DemoStep& step : DemoSteps()) {
        // Flushed, so that a step that brings the program down is named.
        ctx.out << "== " << TerminalName(step.name) << "\n" << std::flush;
        int code = 1;
        try {
            code = step.run(ctx);
        } catch (const std::exception& e) {
            ctx.err << "karvo demo: " << TerminalName(step.name) << ": " << TerminalError(e) << "\n";
        }
        if (code != 0) {
            ctx.out << "   step failed (" << code << ")\n";
            failed.push_back(step.name);
        }
        ctx.out.flush();
    }
    ctx.out << "== deliverables\n";
    PrintDeliverables(ctx);
    ctx.out << "== modules\n";
    PrintModules(ctx, {});
    if (!failed.empty()) {
        ctx.out << "demo: " << failed.size() << " step(s) failed:";
        for (const auto& f : failed) ctx.out << " " << TerminalName(f) << ";";
        ctx.out << "\n";
        return 1;
    }
    ctx.out << "demo: all " << DemoSteps().size() << " steps done\n";
    return 0;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND("demo", "demo [--root DIR]",
              "the main job: set up a host root, run every demo step on the bundled samples, list the deliverables",
              karvo::RunDemo)
