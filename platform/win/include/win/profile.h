// The one INI engine behind the Windows profile functions, the host's profile
// functions and the GUI library's profile class: parses an INI file's bytes,
// answers lookups and lists, applies edits in place and saves atomically.
// It keeps every line it does not change (comments, blank lines) byte for byte.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace win {

// Rules, as Windows applies them to INI files:
// - "[name]" starts a section; "key=value" lines belong to the last section;
//   lines starting with ';' are comments; lines before the first section and
//   a "[" line without "]" are kept but never read.
// - Section and key names match case-insensitively for ASCII letters only;
//   double-byte characters are compared as bytes. Names are trimmed of blanks
//   (space and tab), both in the file and in the caller's arguments.
// - A value is the text after the first '=', trimmed of blanks; one pair of
//   matching surrounding quotes (' or ") is removed. A key line without '='
//   has no value: it is listed but reads as missing.
// - The first of duplicate sections or keys is the one read and changed.
class Profile {
public:
    Profile() = default;
    explicit Profile(std::string_view bytes);

    // Reads a file (a Linux path). A missing file gives an empty profile and
    // false with ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND for a missing
    // folder); a file that cannot be read gives false with its error.
    bool Load(const std::filesystem::path& file, DWORD* error = nullptr);
    // Writes the profile through a temporary file in the same folder and a
    // rename, keeping the file's permissions. Refuses a read-only file and a
    // missing folder; false with the Windows error code.
    bool Save(const std::filesystem::path& file, DWORD* error = nullptr) const;

    // The value (trimmed, unquoted), or nullopt when the section or key is
    // missing or the key has no '='.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;
    // Section names in file order, each once.
    std::vector<std::string> Sections() const;
    // Key names of a section in file order, each once (comments left out).
    std::vector<std::string> Keys(std::string_view section) const;
    // The entries of a section as "key=value" (value as stored, not unquoted;
    // "key" for a line without '='), comments left out.
    std::vector<std::string> Entries(std::string_view section) const;

    // Sets a value: replaces the first key line in place as "key=value", or
    // appends the key after the section's last entry, or appends the section
    // at the end. False (nothing changed) when the key already holds that
    // value. The caller checks the texts first (IsStorable...).
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes the first key line; false when there was none.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all its lines; false when none.
    bool DeleteSection(std::string_view section);
    // Replaces the entries of a section (created at the end when missing)
    // with "key=value" lines, as WritePrivateProfileSection does.
    void ReplaceSection(std::string_view section, const std::vector<std::string>& entries);

    // The file's bytes: every line ended with CR LF.
    std::string Bytes() const;
    size_t LineCount() const { return lines_.size(); }

    // True when a text can be stored without changing the file's structure:
    // no CR, LF or NUL. Section names must also not hold ']'; key names must
    // not hold '=' nor start with '[' or ';'; neither may end in a lone lead
    // byte (it would swallow the ']' or '=' that follows).
    static bool IsStorableText(std::string_view text);
    static bool IsStorableSection(std::string_view section);
    static bool IsStorableKey(std::string_view key);

private:
    enum class Kind : uint8_t { Other, Section, Entry };
    struct Line {
        std::string text;  // the line as in the file, without its line end
        Kind kind = Kind::Other;
        // For Section: the name. For Entry: the key; value and has_value.
        std::string name;
        std::string value;
        bool has_value = false;
    };
    static Line ParseLine(std::string_view text);
    static Line MakeEntry(std::string_view key, std::string_view value);
    // [first line after the header, end) of the first section with that name;
    // nullopt when it does not exist.
    struct Range { size_t header, begin, end; };
    std::optional<Range> FindSection(std::string_view section) const;
    Range SectionAt(size_t header) const;
    std::optional<size_t> FindEntry(const Range& r, std::string_view key) const;
    size_t InsertPoint(const Range& r) const;
    std::vector<const Line*> EntriesOf(std::string_view section) const;
    Range AppendSection(std::string_view section);

    std::vector<Line> lines_;
};

// The Linux path of a profile file name as the profile functions are given
// it: a name without any folder is in the host root's "WINDOWS" folder (where
// Windows keeps such files), matched case-insensitively; anything else goes
// through MapPath.
std::filesystem::path ProfilePath(std::string_view windows_file);

}  // namespace win
