// The terminal's side of the host program. Its arguments follow the locale,
// as Linux programs do: under a locale whose code set is UTF-8 what the
// terminal types is UTF-8; under any other locale (C, POSIX) arguments are
// CP932 bytes as given. What it prints is UTF-8 under every locale, the
// encoding of today's terminals (a fresh container or a CI runner has no
// locale set, and its terminal still shows UTF-8): the system's names and
// texts, CP932, are converted, so one run never mixes two encodings.
//
// Two worlds meet here. The drive folders of the host root (karvo.cfg
// [drives], by default ROOT/drives/<letter>) hold the system's files, whose
// names on disk are CP932 since the system makes them; every other folder of
// this machine is Linux's, named in the locale's code set. So under a UTF-8
// locale a name or a Windows-form path typed as UTF-8 becomes CP932 whole,
// while a Linux path is turned into CP932 only in its part below a drive
// folder: the part up to the drive folder, and a path outside every drive
// folder, keep the names typed. Main keeps each argument as typed beside its
// system form; which arguments are paths only the commands know, and they
// ask for the path on disk through PathArgument (command.h).
//
// Bytes that are well-formed UTF-8 with a character beyond ASCII are UTF-8
// under a UTF-8 locale, although a few CP932 strings are well-formed UTF-8 too
// (a pair of half-width katakana such as "ﾃｰ", a kanji followed by one): such
// CP932 bytes are read as UTF-8 there, and are passed under LC_ALL=C as they
// are.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

// Whether the locale the environment names for characters (LC_ALL, else
// LC_CTYPE, else LANG) has the UTF-8 code set. A locale this machine lacks
// counts by the code set its name gives ("ja_JP.UTF-8"), as the terminal
// still sends and shows UTF-8 then. Nothing of the process's locale changes.
bool LocaleIsUtf8();

// Whether this run's arguments are typed in UTF-8, set by Main from the
// locale and read by PathArgument (command.h).
void SetTerminalUtf8(bool utf8);
bool TerminalUtf8();

// One argument of the command line as typed, and as the system takes it.
struct TypedArgument {
    std::string typed;
    std::string system;
};

// One argument as the system takes it. Under a UTF-8 locale an argument that
// is well-formed UTF-8 holding a character beyond ASCII becomes CP932;
// anything else stays as given. An argument holding a character CP932 lacks
// stays as typed when it is a Linux path with a folder part whose characters
// CP932 lacks all lie outside the drive folders (a new file of this machine
// may have such a name); it can then serve only as a path. Otherwise returns
// false, with the first character CP932 lacks in `lacking`. Paths are
// resolved against the current folder and the drive map of the host root set
// (win::SetHostRoot), which is only read.
bool SystemArgument(const std::string& typed, bool utf8, std::string& text, char32_t& lacking);

// The arguments of this run (set by Main), which PathArgument looks up.
void SetTypedArguments(std::vector<TypedArgument> arguments);

// The message for an argument refused by SystemArgument (without a newline).
std::string RefusedArgumentMessage(const std::string& typed, char32_t lacking);

// Thrown by PathArgument for a path whose names below a drive folder hold a
// character CP932 lacks; Main says so as for a refused argument.
class RefusedArgument : public std::runtime_error {
public:
    RefusedArgument(const std::string& typed, char32_t lacking)
        : std::runtime_error(RefusedArgumentMessage(typed, lacking)) {}
};

}  // namespace karvo
