// The conversion modules that the draft converter's exports run, as they plug
// into DraftXchg: the VXR reader and writer and the DXF reader and writer with
// their condition writers. Each is defined by its own module source; until one
// is built into the library, a stand-in answers ERROR_CONVERTER_ABSENT (never
// success) and writes nothing. File names are passed whole, never cut.
#pragma once
#include <cstdint>
#include <string_view>

#include "draftdb/records.h"

// A conversion module that is not part of this build of DraftXchg.
constexpr int32_t ERROR_CONVERTER_ABSENT = 1600;

// VXR reader: reads the VXR file `vxr_name` into the open new draft; rtn := 0
// or its code (1300 for an unsupported version).
void VXRINCONVERTMAIN(DBCB& cb, std::string_view vxr_name, int32_t& rtn);
// VXR writer: writes the open draft as the VXR file `vxr_name`; rtn := 0 or
// its code (1102 when the free space does not suffice).
void VXROUTCONVERTMAIN(DBCB& cb, std::string_view vxr_name, int32_t& rtn);

struct DXFOUTJOKEN {
    int16_t Version;
    int16_t LayKind;
    int8_t Haiti;
    int8_t Kinto;
    int16_t Font;
    int16_t BFont;
};
struct DXFINJOKEN {
    int16_t Font;
};

// DXF writer: writes the open draft as the DXF (DWG when dwg) file `name`.
void DXFOUTCONVERTMAIN(DBCB& cb, std::string_view name, bool dwg, int16_t coord_mode, int32_t& rtn);
// Writes the DXF output conditions; 0 on success, else the file service's
// nonzero code (a condition file that cannot be written is never success).
int32_t DXFOUTJOKENWRITE(DXFOUTJOKEN& joken);
// DXF reader: reads the DXF (DWG when dwg) file `name` into the open new draft.
void DXFINCONVERTMAIN(DBCB& cb, std::string_view name, bool dwg, bool auto_size, int16_t coord_mode,
                      bool auto_scale, double scale, bool pdmflg, int32_t& rtn);
int32_t DXFINJOKENWRITE(DXFINJOKEN& joken);
// Frees the DXF reader's fill-boundary buffers (nothing when none are held).
void FILL_BUFF_HEAP_FINISH();
