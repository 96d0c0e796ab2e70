// The exports of DraftXchg (module XDRFCNV): the four conversions between
// draft files and VXR/DXF files, the two DXF condition exports, and the start
// and finish of a conversion; their result codes; and the state queries that
// the conversion modules ask. Texts are NUL-terminated CP932 paths of any
// length; booleans are bytes of which only bit 0 counts; rtn receives the code.
#pragma once
#include <cstdint>

#include "draftdb/records.h"
#include "drfcnv/convmods.h"

// Result codes (0 is success), the constants of module XDRFCNV. They live in
// a namespace because the Windows error codes use some of the same names.
namespace XDRFCNV {
constexpr int32_t ERROR_PARAMETA = 1000;
constexpr int32_t ERROR_DRIVE_NOT_READY = 1100;
constexpr int32_t ERROR_DRIVE_PROTECT = 1101;
constexpr int32_t ERROR_DISK_FREE_SIZE = 1102;
constexpr int32_t ERROR_FILE_NOT_FOUND = 1103;
constexpr int32_t ERROR_DIR_NOT_FOUND = 1104;
constexpr int32_t DXFIN_ERROR_BLOCK_FORMAT = 1201;
constexpr int32_t DXFIN_ERROR_BLOCK_OVER = 1202;
// The DXF writer met a placed part or hatched area that the breakdown could
// not replace by its contents (output limit, self-insertion, nesting depth),
// or a clothoid whose polyline would pass its point limit. The VXR writer
// fails with it on such a part or area too, and the VXR reader and writer
// when a conversion would pass the output bound below.
constexpr int32_t DXFOUT_ERROR_BREAKDOWN = 1203;
// The bound of one conversion against hostile input (the breakdown's output
// limit): what a conversion adds beyond what grows with its source (exploded
// parts, unfolded symbols, expanded line symbols), counted over the whole
// run. Past it the run stops, logs one entry and fails, and the target is
// left untouched.
constexpr int32_t CONVERT_MAX_RECORDS = 4000000;
constexpr int64_t CONVERT_MAX_BYTES = int64_t{256} << 20;
constexpr int32_t ERROR_OUTOFSUPPORT_VER = 1300;
constexpr int32_t NURBS_ERROR_DXFDATA_BROKEN = 1401;
constexpr int32_t ERROR_SRC_WORKFILE_COPY_DENIED = 1500;
constexpr int32_t ERROR_DST_WORKFILE_COPY_DENIED = 1501;
constexpr int32_t ERROR_CONVERTER_ABSENT = ::ERROR_CONVERTER_ABSENT;  // 1600, drfcnv/convmods.h
}  // namespace XDRFCNV

extern "C" {
void DRAFTCONVERTINIT();
void DRAFTCONVERTFINISH();
void VXR2NEWDRAFTCONVERT(const char* VxrName, const char* DrfName, uint8_t PrcDisp, int32_t* rtn);
void EXTDRAFT2VXRCONVERT(const char* DrfName, const char* VxrName, uint8_t PrcDisp, int32_t* rtn);
void DXF2NEWDRAFTJOKEN(int16_t Font, int32_t* rtn);
void DXF2NEWDRAFTCONVERT(const char* DxfName, const char* DrfName, uint8_t AutoSize, double SizH, double SizW,
                         int16_t Kei, uint8_t AutoScale, double Scale, uint8_t DwgFlag, uint8_t PrcDisp,
                         uint8_t pdmflg, int32_t* rtn);
void EXTDRAFT2DXFJOKEN(int16_t Version, int16_t LayKind, int16_t Haiti, int16_t Kinto, int16_t Font, int16_t BFont,
                       int32_t* rtn);
void EXTDRAFT2DXFCONVERT(const char* DrfName, const char* DxfName, int16_t Kei, uint8_t DwgFlag, uint8_t PrcDisp,
                         int32_t* rtn);
}

// State queries and hooks of the module, for the conversion modules.
bool PROCESSDISPLAY();
bool CURRENTDRAFTOK();
bool PELTADRAVELTSYSTEM();
void WRAP_LAYDISP(DBCB& cb, int16_t layer, int16_t disp);
// Deletes every "*.WF" file of the work directory.
void DELETEWF();
