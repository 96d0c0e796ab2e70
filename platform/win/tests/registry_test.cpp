// Tests of the registry reads from the host root's "registry.ini": keys by
// path (case-insensitive, intermediate keys), REG_SZ and REG_DWORD values, the
// default value, buffer sizes and the Windows error codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "karvo_testing/host_root.h"
#include "win/winapi.h"

namespace {

// Each section names a full key path, "@" holds the default value, and "dword:" marks a DWORD
// written in hex ("0000000a" reads back as 10). A fresh root per test keeps the file the same for
// every test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.WriteFile("registry.ini",
                       "[HKEY_CURRENT_USER\\SOFTWARE\\QOB\\SXF]\r\n"
                       "@=C:\\QOB\\SXF\r\n"
                       "SymbolDir=C:\\QOB\\記号\r\n"
                       "Version=dword:0000000a\r\n"
                       "Broken=dword:xyz\r\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroDist.exe]\r\n"
                       "@=C:\\Acrobat\\AcroDist.exe\r\n");
    }
    karvo_testing::TempHostRoot root;
};

// Queries into a zeroed 128-byte buffer. On success the size written back counts the terminating
// NUL, so size-1 bytes are the text; a size of 0 is guarded against wrapping around. On failure it
// returns an empty string and leaves the code in `rc`.
std::string QueryText(HKEY key, const char* name, LONG* rc, DWORD* type) {
    char buf[128] = {};
    DWORD size = sizeof buf;
    *rc = RegQueryValueEx(key, name, nullptr, type, reinterpret_cast<LPBYTE>(buf), &size);
    return *rc == 0 ? std::string(buf, size ? size - 1 : 0) : std::string();
}

TEST_F(RegistryTest, ReadsStringsDwordsAndTheDefaultValue) {
    HKEY key = nullptr;
    // Lower-case path parts still match the upper-case section name.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\qob\\SXF", 0, KEY_READ, &key), 0);
    LONG rc = 0;
    DWORD type = 0;
    EXPECT_EQ(QueryText(key, "symboldir", &rc, &type), "C:\\QOB\\記号");
    EXPECT_EQ(type, REG_SZ);
    // A null name and an empty name both read the "@" default value.
    EXPECT_EQ(QueryText(key, nullptr, &rc, &type), "C:\\QOB\\SXF");
    EXPECT_EQ(QueryText(key, "", &rc, &type), "C:\\QOB\\SXF");
    // A malformed DWORD reads as the text it is.
    EXPECT_EQ(QueryText(key, "Broken", &rc, &type), "dword:xyz");
    EXPECT_EQ(type, REG_SZ);

    // `size` goes in as the 4-byte buffer length and must come back as 4.
    DWORD v = 0, size = sizeof v;
    EXPECT_EQ(RegQueryValueEx(key, "Version", nullptr, &type, reinterpret_cast<LPBYTE>(&v), &size), 0);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(v, 10u);
    EXPECT_EQ(size, 4u);

    // Only the return code matters here; the text is empty on failure.
    QueryText(key, "Missing", &rc, &type);
    EXPECT_EQ(rc, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegCloseKey(key), 0);
}

TEST_F(RegistryTest, SizesAndMoreData) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE,
                           "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroDist.exe", 0, KEY_READ, &key),
              0);
    // 23 characters, so the expected size is 24.
    const std::string want = "C:\\Acrobat\\AcroDist.exe";
    DWORD size = 0, type = 0;
    // No buffer: the size needed, with the terminating NUL.
    EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, &size), 0);
    EXPECT_EQ(size, want.size() + 1);
    char small[4];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(small), &size),
              static_cast<LONG>(ERROR_MORE_DATA));
    // A buffer that is too small still gets the full needed size, 24, written back.
    EXPECT_EQ(size, want.size() + 1);
    EXPECT_EQ(RegCloseKey(key), 0);
}

TEST_F(RegistryTest, OpeningKeys) {
    HKEY key = nullptr;
    // An intermediate key exists when one of its subkeys does.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\QOB", 0, KEY_READ, &key), 0);
    HKEY sub = nullptr;
    // The subkey is opened relative to `key`, and a trailing backslash and a different case are
    // accepted.
    ASSERT_EQ(RegOpenKeyEx(key, "Sxf\\", 0, KEY_READ, &sub), 0);
    LONG rc = 0;
    DWORD type = 0;
    QueryText(sub, "Version", &rc, &type);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(RegCloseKey(sub), 0);
    EXPECT_EQ(RegCloseKey(key), 0);

    // "QO" is only a text prefix of "QOB", not a whole path part, so no key exists.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\QO", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // A failed open clears the result to null.
    EXPECT_EQ(key, nullptr);
    // The same path under the other root key is not found; the two roots do not share keys.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\QOB\\SXF", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // A null result pointer is refused.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE", 0, KEY_READ, nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
}

TEST(Registry, MissingFileAndBadHandles) {
    karvo_testing::TempHostRoot root;  // no registry.ini
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\QOB", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    int not_a_key = 0;
    // A pointer that RegOpenKeyEx never returned, rejected for both the query and the close.
    HKEY bogus = reinterpret_cast<HKEY>(&not_a_key);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(bogus, "x", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegCloseKey(bogus), static_cast<LONG>(ERROR_INVALID_HANDLE));
    // Closing a predefined root key succeeds.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), 0);
}

}  // namespace
