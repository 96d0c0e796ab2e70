// Fuzz target of the INI engine: parses any bytes, answers every lookup and
// list, applies edits and checks that what was written reads back, and runs
// the Windows profile calls over the same bytes with small buffers.
// It does not check Windows fidelity; the unit tests do that.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "win/files.h"
#include "win/profile.h"
#include "win/winapi.h"

namespace {

// Stops the run at a broken property, naming the line for the replay log.
void Fail(int line) {
    std::fprintf(stderr, "ini_fuzz: property broken at line %d\n", line);
    std::abort();
}
#define Check(ok) ((ok) ? (void)0 : Fail(__LINE__))

// The file the profile calls read: one per process in a private folder.
const std::string& ScratchFile() {
    static const std::string file = (win::MakeWorkFolder("ini_fuzz") / "fuzz.ini").string();
    return file;
}

void ExerciseEngine(std::string_view bytes) {
    win::Profile p(bytes);
    win::Profile again(p.Bytes());
    Check(again.Sections() == p.Sections());
    // Every lookup scans the lines, so a bounded number of names is asked
    // (the inputs can hold thousands of lines).
    int budget = 64;
    for (const auto& s : p.Sections()) {
        if (--budget < 0) break;
        Check(again.Keys(s) == p.Keys(s));
        for (const auto& k : p.Keys(s)) {
            if (--budget < 0) break;
            Check(again.Get(s, k) == p.Get(s, k));
        }
        p.Entries(s);
    }
    // Edits of storable names read back.
    budget = 32;
    for (const auto& s : again.Sections()) {
        if (--budget < 0) break;
        if (!win::Profile::IsStorableSection(s) || s.empty()) continue;
        for (const auto& k : again.Keys(s)) {
            if (--budget < 0) break;
            if (!win::Profile::IsStorableKey(k) || k.empty()) continue;
            p.Set(s, k, "fuzz value");
            Check(p.Get(s, k) == std::optional<std::string>("fuzz value"));
            p.DeleteKey(s, k);
        }
        p.ReplaceSection(s, {"a=1", "b"});
        Check(p.Get(s, "a") == std::optional<std::string>("1"));
        p.DeleteSection(s);
        Check(!p.HasSection(s));
    }
    p.Set("new", "key", "value");
    Check(win::Profile(p.Bytes()).Get("NEW", "KEY") == std::optional<std::string>("value"));
}

void ExerciseCalls(std::string_view bytes, uint8_t size_seed) {
    const std::string& file = ScratchFile();
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const DWORD size = 1 + size_seed % 24;
    char buf[32];
    std::memset(buf, 0x7F, sizeof buf);
    GetPrivateProfileString(nullptr, nullptr, "d", buf, size, file.c_str());
    Check(buf[size] == 0x7F);  // never past the buffer
    // Each call reads the file again, so only the first few names are asked.
    win::Profile p(bytes);
    int calls = 0;
    for (const auto& s : p.Sections()) {
        if (++calls > 8) break;
        GetPrivateProfileString(s.c_str(), nullptr, "d", buf, size, file.c_str());
        GetPrivateProfileSection(s.c_str(), buf, size, file.c_str());
        for (const auto& k : p.Keys(s)) {
            if (++calls > 8) break;
            DWORD n = GetPrivateProfileString(s.c_str(), k.c_str(), "d", buf, size, file.c_str());
            Check(n < size);
            GetPrivateProfileInt(s.c_str(), k.c_str(), 0, file.c_str());
        }
    }
    Check(buf[size] == 0x7F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ExerciseEngine(bytes);
    ExerciseCalls(bytes, size ? data[0] : 0);
    return 0;
}
