// UnitReg: writes the registration data of one divided building (a one-building
// with its units, attached buildings and site lands) as a ZMD file through
// RegCsv, from the legal case settings and the DSelect hand-over file. It does
// not choose the building or the file: the legal dialogs did that.
#pragma once

#include <string>

struct ZRDB;
namespace owl {
class TWindow;
}

extern "C" {
// 1 when the run ended by itself (also when it was refused with a message),
// 0 when the user aborted it.
int UNITREGOUT(ZRDB* db, owl::TWindow* parent);
}

namespace unitreg {
// A name field split at "/" or "／" into name, title and representative; a
// fourth part is dropped.
struct ApplicantName {
    std::string name, title, representative;
};
ApplicantName SplitApplicantName(const std::string& field);
}  // namespace unitreg
