// Test conversion modules for the converter shell's tests: the entry points of
// the VXR and DXF readers and writers, driven by the test through fake_modules.h.
#include "fake_modules.h"

#include <cstdio>

#include "draftdb/draftdb.h"
#include "win/files.h"

namespace fake {

// Counters and recorded arguments that the entry points below fill and the tests read; Reset
// clears them.
Calls calls;
// Behaviour each entry point forwards to after recording its call; a test may swap one after
// Reset.
Reader vxr_reader, dxf_reader;
Writer vxr_writer, dxf_writer;
// The value both condition writers return: 0 after Reset, so conditions succeed unless a test
// changes it.
int32_t joken_result = 0;

namespace {

// The default reader ignores the name and appends one line record to the open draft, then reports
// 0; DB_EOF comes first so the record lands after whatever the draft already holds.
void AppendLine(DBCB& cb, const std::string&, int32_t& rtn) {
    line_rec line{PKD_Line, 1, 1, ATT_LINE(cb, 1, 0), 0, 0, 10, 10};
    DB_EOF(cb);
    DB_PUT(cb, &line, sizeof line);
    DB_SKP(cb);
    rtn = 0;
}

// The default writer puts "RESULT\r\n" into the named file; rtn is 0 when the write succeeds and 9
// when it fails.
void WriteResult(DBCB&, const std::string& name, int32_t& rtn) {
    rtn = win::WriteFileAtomic(name, "RESULT\r\n") ? 0 : 9;
}

}  // namespace

// Restores every hook and counter; it has to run before any entry point is called, because a hook
// left as an empty std::function throws std::bad_function_call when invoked.
void Reset() {
    calls = Calls{};
    vxr_reader = dxf_reader = AppendLine;
    vxr_writer = dxf_writer = WriteResult;
    joken_result = 0;
}

}  // namespace fake

// Each entry point counts its call and copies the name into calls before forwarding, so the hook
// gets a std::string and the test can still read the name afterwards.
void VXRINCONVERTMAIN(DBCB& cb, std::string_view vxr_name, int32_t& rtn) {
    ++fake::calls.vxr_in;
    fake::calls.last_name = std::string(vxr_name);
    fake::vxr_reader(cb, fake::calls.last_name, rtn);
}

void VXROUTCONVERTMAIN(DBCB& cb, std::string_view vxr_name, int32_t& rtn) {
    ++fake::calls.vxr_out;
    fake::calls.last_name = std::string(vxr_name);
    fake::vxr_writer(cb, fake::calls.last_name, rtn);
}

// The DXF entry points also keep their flags and coordinate mode, so a test can check what the
// shell passed.
void DXFOUTCONVERTMAIN(DBCB& cb, std::string_view name, bool dwg, int16_t coord_mode, int32_t& rtn) {
    ++fake::calls.dxf_out;
    fake::calls.last_name = std::string(name);
    fake::calls.dwg = dwg;
    fake::calls.coord_mode = coord_mode;
    fake::dxf_writer(cb, fake::calls.last_name, rtn);
}

// The condition writers keep only a copy of the condition block and return joken_result; they
// touch no file.
int32_t DXFOUTJOKENWRITE(DXFOUTJOKEN& joken) {
    ++fake::calls.dxf_out_joken;
    fake::calls.out_joken = joken;
    return fake::joken_result;
}

void DXFINCONVERTMAIN(DBCB& cb, std::string_view name, bool dwg, bool auto_size, int16_t coord_mode, bool auto_scale,
                      double scale, bool pdmflg, int32_t& rtn) {
    ++fake::calls.dxf_in;
    fake::calls.last_name = std::string(name);
    fake::calls.dwg = dwg;
    fake::calls.auto_size = auto_size;
    fake::calls.coord_mode = coord_mode;
    fake::calls.auto_scale = auto_scale;
    fake::calls.scale = scale;
    fake::calls.pdmflg = pdmflg;
    fake::dxf_reader(cb, fake::calls.last_name, rtn);
}

int32_t DXFINJOKENWRITE(DXFINJOKEN& joken) {
    ++fake::calls.dxf_in_joken;
    fake::calls.in_joken = joken;
    return fake::joken_result;
}

void FILL_BUFF_HEAP_FINISH() { ++fake::calls.fill_finish; }
