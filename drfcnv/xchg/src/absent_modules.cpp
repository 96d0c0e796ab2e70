// Stand-ins for the conversion modules that this build of DraftXchg does not
// hold yet. They are weak definitions: a module source that defines the same
// entry point replaces its stand-in at link time. Each answers
// ERROR_CONVERTER_ABSENT and touches nothing.
#include "drfcnv/convmods.h"

#define DRFCNV_STAND_IN __attribute__((weak))

DRFCNV_STAND_IN void VXRINCONVERTMAIN(DBCB&, std::string_view, int32_t& rtn) { rtn = ERROR_CONVERTER_ABSENT; }

DRFCNV_STAND_IN void VXROUTCONVERTMAIN(DBCB&, std::string_view, int32_t& rtn) { rtn = ERROR_CONVERTER_ABSENT; }

DRFCNV_STAND_IN void DXFOUTCONVERTMAIN(DBCB&, std::string_view, bool, int16_t, int32_t& rtn) {
    rtn = ERROR_CONVERTER_ABSENT;
}

DRFCNV_STAND_IN int32_t DXFOUTJOKENWRITE(DXFOUTJOKEN&) { return ERROR_CONVERTER_ABSENT; }

DRFCNV_STAND_IN void DXFINCONVERTMAIN(DBCB&, std::string_view, bool, bool, int16_t, bool, double, bool,
                                      int32_t& rtn) {
    rtn = ERROR_CONVERTER_ABSENT;
}

DRFCNV_STAND_IN int32_t DXFINJOKENWRITE(DXFINJOKEN&) { return ERROR_CONVERTER_ABSENT; }

DRFCNV_STAND_IN void FILL_BUFF_HEAP_FINISH() {}
