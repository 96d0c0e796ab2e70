// The terminal's side of the host program: its arguments and the names it
// prints follow the locale, as Linux programs do. Under a locale whose code
// set is UTF-8 an argument typed as UTF-8 is turned into the system's CP932
// before any command sees it, and printed paths and names are UTF-8; under
// any other locale (C, POSIX) arguments are CP932 bytes as given and names
// are printed as the bytes they are.
//
// Bytes that are well-formed UTF-8 with a character beyond ASCII are UTF-8
// under a UTF-8 locale, although a few CP932 strings are well-formed UTF-8 too
// (a pair of half-width katakana such as "ﾃｰ", a kanji followed by one): such
// CP932 bytes are read as UTF-8 there, and are passed under LC_ALL=C as they
// are.
#pragma once
#include <string>
#include <string_view>

namespace karvo {

// Whether the locale the environment names for characters (LC_ALL, else
// LC_CTYPE, else LANG) has the UTF-8 code set. A locale this machine lacks
// counts by the code set its name gives ("ja_JP.UTF-8"), as the terminal
// still sends and shows UTF-8 then. Nothing of the process's locale changes.
bool LocaleIsUtf8();

// The code set of this run's terminal, set by Main from the locale and read
// by TerminalName (command.h).
void SetTerminalUtf8(bool utf8);
bool TerminalUtf8();

// One argument as the system takes it. Under a UTF-8 locale an argument that
// is well-formed UTF-8 holding a character beyond ASCII becomes CP932;
// anything else stays as given. A path in the Linux form whose first name
// beyond ASCII exists on this machine as typed but not in CP932 (a folder
// the desktop named in UTF-8, such as ~/ダウンロード) stays as typed, since
// that is the file the user names. Returns false, with the first character
// CP932 lacks in `lacking`, when the argument cannot be passed on.
bool SystemArgument(const std::string& typed, bool utf8, std::string& text, char32_t& lacking);

// The message for an argument refused by SystemArgument (without a newline).
std::string RefusedArgumentMessage(const std::string& typed, char32_t lacking);

}  // namespace karvo
