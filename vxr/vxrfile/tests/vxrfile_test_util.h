// Test fixture for the VXR 1.01 reader: a throw-away host root, a fresh
// drawing, the read conditions naming C:\DATA\T.VXR, the scripted user
// cleared, and helpers to write a file and list the elements read.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "drawing/transferopts.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "vxr/vxrfile.h"
#include "win/files.h"

namespace vxrfiletest {

// Lines joined with CR LF, each line ending with it.
inline std::string Vxr(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

class VxrFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        z = ZUMEN::Make(1);
    }

    // Writes the bytes as C:\DATA\T.VXR, names it in the read conditions
    // (changed by `edit` first) and reads it into `z`.
    int Read(const std::string& bytes, unsigned short type = 1,
             const std::function<void(VXRJKN_READ&)>& edit = nullptr) {
        root.WriteFile("drives/c/DATA/T.VXR", bytes);
        VXRJKN_READ cond;
        cond.path = "C:\\DATA\\T.VXR";
        if (edit) edit(cond);
        EXPECT_TRUE(cond.Save());
        return VxrReadFile(z.get(), type, &paper);
    }
    int ReadLines(const std::vector<std::string>& lines, unsigned short type = 1,
                  const std::function<void(VXRJKN_READ&)>& edit = nullptr) {
        return Read(Vxr(lines), type, edit);
    }
    static void KeepLineTypes(VXRJKN_READ& c) { c.keep_lntype = true; }

    // Every live element in block order.
    std::vector<const DEMELM*> Elements() const {
        std::vector<const DEMELM*> out;
        const DEM* dem = z->GetDEM();
        for (size_t i = 1; i <= dem->BlockCount(); ++i) {
            const DEMBLOCK* b = dem->Block(static_cast<uint16_t>(i));
            if (!b || b->deleted) continue;
            for (const DEMELM& e : b->elems) out.push_back(&e);
        }
        return out;
    }
    std::vector<const DEMELM*> ElementsOf(uint16_t code) const {
        std::vector<const DEMELM*> out;
        for (const DEMELM* e : Elements())
            if (e->code == code) out.push_back(e);
        return out;
    }
    // Files left in the work folder (host folder 10).
    size_t WorkCopies() const {
        size_t n = 0;
        const std::filesystem::path dir = win::MapPath(hostenv::FolderPath(10));
        if (!std::filesystem::exists(dir)) return 0;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().rfind("VXRMAKE", 0) == 0) ++n;
        return n;
    }

    karvo_testing::TempHostRoot root;
    std::unique_ptr<ZUMEN> z;
    PAPERSET paper{"A3"};
};

}  // namespace vxrfiletest
