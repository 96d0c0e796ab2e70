// `karvo hostenv`: prints the host folders behind the XS_GETPATH ids, the host
// INI and the capability switches; and the init step that makes those folders,
// writes the host INI's missing defaults and the sheet layouts, and installs
// the stand-in sibling programs in the program folder. It changes no value or
// file a user set.
#include <ostream>
#include <string>
#include <vector>

#include "command.h"
#include "gridlayout.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "siblings/siblings.h"
#include "win/files.h"
#include "win/sjis.h"

namespace karvo {
namespace {

int Show(Context& ctx, const std::vector<std::string>& args) {
    if (!args.empty()) {
        ctx.err << "usage: karvo hostenv\n";
        return 2;
    }
    ctx.out << "host INI " << TerminalPath(hostenv::HostIniPath()) << " ("
            << TerminalPath(win::MapPath(hostenv::HostIniPath()).string()) << ")\nfolders:\n";
    for (int id : hostenv::FolderIds()) {
        std::string path = hostenv::FolderPath(id);
        ctx.out << "  " << id << "  " << (path.empty() ? "(none)" : sjis::ToUtf8(path)) << "\n";
    }
    char title[80];
    XS_GETKARVOTITLE(title, sizeof title);
    ctx.out << "title \"" << sjis::ToUtf8(title) << "\", type " << XS_GETKARVOTYPE() << "\n"
            << "capabilities: commission ledger " << XS_ISJTSYSTEM() << ", thumbnail cabinet " << XS_ISCLB()
            << ", cabinet " << XS_ISCABINET() << ", rack " << XS_ISLUCK() << "\n";
    return 0;
}

int Init(Context& ctx) {
    if (!hostenv::EnsureHostFolders()) {
        ctx.err << "karvo: cannot make the host folders or the host INI defaults\n";
        return 1;
    }
    if (!gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET))) {
        ctx.err << "karvo: cannot write the sheet layouts into host folder 10\n";
        return 1;
    }
    std::string error;
    if (!siblings::Install(&error, true)) {
        ctx.err << "karvo: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND("hostenv", "hostenv", "print the host folders by id, the host INI and the capability switches",
              karvo::Show)
KARVO_INIT_STEP(20, "host folders and sibling programs", karvo::Init)
