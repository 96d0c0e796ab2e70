// Helpers shared by the sources of RegCsv: the exception barrier of its members
// and the one place that shows the module's message box. Not part of the
// exported interface.
#pragma once

#include <array>
#include <string>

#include "RegCsv.h"

// One row item: its name in the key and its value (nullptr or empty: no row).
struct RegCsv::Item {
    const char* name;
    const char* value;
};

// One collected applicant; an empty text is an absent field. The fields are in
// the order of the applicant rows: address, resident-register code, share, name,
// representative's title, representative's name.
struct RegCsv::Applicant {
    std::array<std::string, 6> fields;
};

namespace regcsv {

// Runs a member body; an exception (out of memory) becomes the failure result 0,
// since no exception may leave the exported class.
template <typename Body>
int Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return 0;
    }
}

// Shows `text` (CP932) in a message box without owner, caption "ZMD出力", OK only.
void ShowZmdMessage(const char* text);

}  // namespace regcsv
