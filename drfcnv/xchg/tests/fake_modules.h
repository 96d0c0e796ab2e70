// Test conversion modules: each entry point of the conversion modules calls
// the function a test put here (or, when none is set, succeeds and writes a
// small result file), and counts its calls.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "draftdb/records.h"
#include "drfcnv/convmods.h"

namespace fake {

struct Calls {
    int vxr_in = 0, vxr_out = 0, dxf_in = 0, dxf_out = 0, dxf_in_joken = 0, dxf_out_joken = 0, fill_finish = 0;
    std::string last_name;  // file name handed to the last conversion module
    DXFOUTJOKEN out_joken{};
    DXFINJOKEN in_joken{};
    bool dwg = false, auto_size = false, auto_scale = false, pdmflg = false;
    int16_t coord_mode = 0;
    double scale = 0;
};

// The behaviour of a reader (fills the open draft) or writer (writes `name`).
using Reader = std::function<void(DBCB& cb, const std::string& name, int32_t& rtn)>;
using Writer = std::function<void(DBCB& cb, const std::string& name, int32_t& rtn)>;

extern Calls calls;
extern Reader vxr_reader, dxf_reader;
extern Writer vxr_writer, dxf_writer;
extern int32_t joken_result;

// Back to the defaults: readers append one line record, writers write
// "RESULT\r\n", condition writers succeed.
void Reset();

}  // namespace fake
