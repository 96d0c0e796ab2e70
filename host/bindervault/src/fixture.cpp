// The management data fixture builder: healthy trees plus one seeded fault,
// written through TBinderBank, TreeCLB and the record files, so the fixture and
// the readers agree by construction. It does not check what it builds.
#include <cstdio>
#include <cstring>

#include "binder/model.h"
#include "bindervault/bindervault_mgmt.h"
#include "bindervault/mgmt_fixture.h"
#include "recstore/recstore.h"
#include "win/files.h"
#include "win/winapi.h"

namespace bindervault {
namespace {

// Makes the folder and its parents at the mapped host place; a folder that already exists is no
// error.
bool MakeDirs(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(win::MapPath(folder), ec);
    return !ec;
}

// n = 10 gives "B_00010" for a cabinet and "BND010" otherwise.
std::string FolderName(DataKind kind, unsigned n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, kind == DataKind::Cabinet ? "B_%05u" : "BND%03u", n);
    return buf;
}

// snprintf cuts names to the field and ends them with NUL; every other byte stays zero.
INFO_C Cab(const char* name) {
    INFO_C c{};
    std::snprintf(c.name, sizeof c.name, "%s", name);
    return c;
}
INFO_L Rack(const char* name) {
    INFO_L l{};
    std::snprintf(l.name, sizeof l.name, "%s", name);
    return l;
}
INFO_B Slot(unsigned number, const std::string& name) {
    INFO_B b{};
    b.number = number;
    std::snprintf(b.name, sizeof b.name, "%s", name.c_str());
    return b;
}

std::string BinderName(unsigned n) { return "測量" + std::to_string(n); }

}  // namespace

std::string ManagementFolder(const std::string& path, DataKind kind) {
    return path + (kind == DataKind::Cabinet ? "\\subdata" : "\\subdata\\karvosys");
}

// Items with empty text are left out, and item 3 is always "Ver.5.00"; the folder is made before
// the model is saved.
bool WriteBinderFolder(const std::string& folder, const std::string& name, const std::string& cabinet,
                       const std::string& rack, const std::string& commission, const std::string& reception) {
    binder::Model m;
    auto put = [&](DWORD item, const std::string& text) {
        if (!text.empty()) m.items[item] = binder::Item{false, 0, text};
    };
    put(1, name);
    put(3, "Ver.5.00");
    put(4, cabinet);
    put(5, rack);
    put(10, commission);
    put(11, reception);
    return MakeDirs(folder) && binder::Save(folder, m);
}

bool BuildTree(const std::string& path, DataKind kind, Fault fault) {
    const std::string mgmt = ManagementFolder(path, kind);
    if (!MakeDirs(mgmt)) return false;
    const bool main = kind != DataKind::Cabinet;
    // Once a step fails, each later `ok && ...` skips its write, and the result is false.
    bool ok = true;

    // Binder folders 1-3 (number 3 with a commission in that fault).
    for (unsigned n = 1; n <= 3; ++n) {
        bool commission = fault == Fault::NoSlotWithCommission && n == 3;
        ok = ok && WriteBinderFolder(path + "\\" + FolderName(kind, n), BinderName(n), "本社", "棚A",
                                     commission ? "R8-0042" : "", commission ? "2026/03/01" : "");
    }
    if (fault == Fault::UnmanagedFolder)
        ok = ok && WriteBinderFolder(path + "\\" + FolderName(kind, 10), "測量10", "本社", "棚A");

    // Management numbers.
    std::vector<unsigned> numbers = {1, 2, 3};
    if (fault == Fault::MissingFolder || fault == Fault::PathCrossLink) numbers.push_back(4);
    if (main) {
        TBinderBank bank(mgmt.c_str());
        for (unsigned n : numbers) {
            // On a fresh bank Append must give 1, 2, 3 (and 4) in order; any other number means
            // the folder already held a bank, and the build stops.
            if (bank.Append(0, nullptr) != n) return false;
            // With PathCrossLink, number 4 is given BND001's folder path.
            unsigned folder_no = fault == Fault::PathCrossLink && n == 4 ? 1 : n;
            std::string p = path + "\\" + FolderName(kind, folder_no);
            ok = ok && bank.SetPath(n, 0, p.c_str());
        }
        if (fault == Fault::Locked) ok = ok && bank.Lock(1);
        // The stale line is written straight into bndpath.lst, so number 9 gets no bank record.
        if (fault == Fault::StalePathLine)
            ok = ok && WRITEBINDERPATH((mgmt + "\\bndpath.lst").c_str(), (path + "\\BND009").c_str(), 9);
    } else {
        // The other management form has only Binder.DFF: one 4-byte zero record per number, and no
        // paths.
        DB_RFAF dff;
        dff.init(1, 0, 1, 4, 0);
        uint32_t zero = 0;
        for (unsigned n : numbers) ok = ok && dff.put(static_cast<unsigned short>(n), &zero, sizeof zero);
        int h = dff.w_openf((mgmt + "\\Binder.DFF").c_str());
        ok = ok && h != -1 && dff.writef(h) && dff.closef(h);
    }

    // The CLB tree.
    {
        // The bank pointer is null because TreeCLB's constructor never uses it.
        TreeCLB tree(nullptr, mgmt.c_str());
        INFO_C c = Cab("本社");
        INFO_L l = Rack("棚A");
        // The small form gets binder slots but no cabinet or rack records.
        if (kind != DataKind::Small) {
            tree.SetInfo(TCLB{1, 0, 0}, c);
            tree.SetInfo(TCLB{1, 1, 0}, l);
        }
        for (unsigned n = 1; n <= 3; ++n) {
            if ((fault == Fault::NoSlot || fault == Fault::NoSlotWithCommission) && n == 3) continue;
            INFO_B b = Slot(n, fault == Fault::NameDiffers && n == 2 ? "違う名前" : BinderName(n));
            tree.SetInfo(TCLB{1, 1, n}, b);
        }
        if (fault == Fault::SlotFolderMissing) {
            INFO_B b = Slot(7, "測量7");
            tree.SetInfo(TCLB{1, 1, 5}, b);
        }
        if (fault == Fault::ClbCrossLink) {
            INFO_B b = Slot(1, BinderName(1));
            tree.SetInfo(TCLB{1, 1, 4}, b);
            tree.SetInfo(TCLB{1, 1, 5}, b);
        }
        if (fault == Fault::ClbFileUnmanaged) {
            INFO_B b = Slot(0, "新規");
            tree.SetInfo(TCLB{2, 1, 1}, b);
        }
        // Writes the list and every changed cabinet, including cabinet 2 for ClbFileUnmanaged,
        // which has a CLB file but no cabinet or rack record.
        ok = ok && tree.UpdateInfoEx(0);
    }

    // The broken file goes last so that the steps before it could write valid files first.
    if (fault == Fault::UnreadableManagement)
        ok = ok && win::WriteFileAtomic(mgmt + (main ? "\\binder.bnk" : "\\Binder.DFF"), "broken");
    return ok;
}

}  // namespace bindervault
