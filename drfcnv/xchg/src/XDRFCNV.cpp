// Module XDRFCNV: the exports of DraftXchg. Each conversion checks drives and
// source, works on numbered work files and a work draft in the process's own
// work directory, runs one conversion module, checks free space, copies the
// result to the target and deletes its work files. A failed step never
// reports success and never touches the target. No exception leaves an export.
#include <initializer_list>
#include <string>
#include <string_view>

#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/newdrfmk.h"
#include "drfcnv/pnt_buf.h"
#include "drfcnv/xdrfcnv.h"
#include "filesvc/filesvc.h"
#include "win/paths.h"
#include "win/winapi.h"

namespace {

bool PRC_DISP = false;
bool CUR_DRAF = false;

constexpr int32_t kLengthOfNewDraft = 32000;

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

bool Bit0(uint8_t b) { return (b & 1) != 0; }

// The common checks: readiness of each path in order, protection of the
// target, existence of the source. 0 when all pass.
int32_t Checks(std::initializer_list<std::string_view> ready, std::string_view target, std::string_view source) {
    for (std::string_view p : ready) {
        if (!L_DEVREADY(p)) return XDRFCNV::ERROR_DRIVE_NOT_READY;
    }
    if (L_DEVPROTECT(target)) return XDRFCNV::ERROR_DRIVE_PROTECT;
    if (!L_FSTAT(source)) return XDRFCNV::ERROR_FILE_NOT_FOUND;
    return 0;
}

// Free space of the target's drive (plus an existing target's own size,
// which the move replaces) against the work draft; then the work draft is
// moved onto the target (a rename where both are on one file system).
int32_t CheckSpaceAndCopy(const std::string& work_draft, const std::string& target) {
    int64_t available = L_DEV_USE_REST_UNIT(target);
    if (L_FSTAT(target)) available += (FILESIZELONG(target) + 1023) / 1024;
    const int64_t needed = (FILESIZELONG(work_draft) + 1023) / 1024;
    if (needed > available) return XDRFCNV::ERROR_DISK_FREE_SIZE;
    int32_t rtn = 0;
    FILEMOVELONG(work_draft, target, rtn);
    return rtn;
}

// A work-file name whose reserving empty file is removed again (the draft
// database creates the work draft itself).
std::string FreshWorkName() {
    std::string name;
    COMMON_GET_WFNM(name);
    FILEDEL(name);
    return name;
}

// Creates the new work draft as an empty drawing of the given paper size.
bool OpenNewWorkDraft(DBCB& cb, const std::string& work_draft, double h, double w) {
    cb = DBCB{};
    if (DB_OPEN_LONG_LENGTH(cb, work_draft, kLengthOfNewDraft) != 0) return false;
    NEW_ZUMEN_SETTING(cb, h, w);
    return true;
}

// Closes a work draft that is still open when a conversion module leaves by
// an exception, so the process keeps no draft of a removed work folder.
class OpenDraft {
public:
    explicit OpenDraft(DBCB& cb) : cb_(cb) {}
    ~OpenDraft() {
        if (open_) DB_CLOSE(cb_);
    }
    OpenDraft(const OpenDraft&) = delete;
    OpenDraft& operator=(const OpenDraft&) = delete;
    void Closed() { open_ = false; }

private:
    DBCB& cb_;
    bool open_ = true;
};

// Saves and closes a work draft; false when it could not be written.
bool SaveAndClose(DBCB& cb) {
    bool saved = DB_EXTABLE_SAVE(cb, -1) == 0;
    return DB_CLOSE(cb) == 0 && saved;
}

// When no "DEBUG.STD" is in the process's current folder, the log of the DXF
// conversion is deleted.
void DebugStdRule() {
    char cwd[4096] = {};
    DWORD n = GetCurrentDirectory(sizeof cwd, cwd);
    std::string marker = (n > 0 && n < sizeof cwd) ? std::string(cwd) : std::string();
    marker = win::JoinPath(marker, "DEBUG.STD");
    if (!L_FSTAT(marker)) LOGOUTINIT();
}

// Runs one convert export: start, the checks, the conversion (only when the
// checks pass), finish. No exception leaves it; one that escapes the
// conversion leaves the target untouched and gives 1501 (no result).
template <typename Body>
void ConvertExport(int32_t* rtn, std::initializer_list<std::string_view> ready, std::string_view target,
                   std::string_view source, Body&& body) {
    if (rtn == nullptr) return;
    try {
        DRAFTCONVERTINIT();
        *rtn = Checks(ready, target, source);
        if (*rtn == 0) body(*rtn);
    } catch (...) {
        *rtn = XDRFCNV::ERROR_DST_WORKFILE_COPY_DENIED;
    }
    DRAFTCONVERTFINISH();
}

// The two exports that make a new draft: an empty work draft of the paper
// size, the source copied to a work copy (1500 when it cannot be), the reader,
// then the free-space check and the copy to the target, only when everything
// before succeeded.
template <typename Reader>
int32_t ReadIntoNewDraft(const std::string& source, const std::string& target, double h, double w, Reader&& reader) {
    int32_t rtn = 0;
    const std::string work_draft = FreshWorkName();
    std::string work_copy;
    DBCB cb{};
    if (!OpenNewWorkDraft(cb, work_draft, h, w)) {
        rtn = XDRFCNV::ERROR_DST_WORKFILE_COPY_DENIED;
    } else {
        OpenDraft open(cb);
        DB_EXTABLE_SAVE(cb, -1);
        COMMON_GET_WFNM(work_copy);
        FILECOPYLONG(source, work_copy, rtn);
        // The reader never runs on an empty or partial copy.
        if (rtn != 0) rtn = XDRFCNV::ERROR_SRC_WORKFILE_COPY_DENIED;
        if (rtn == 0) reader(cb, work_copy, rtn);
        open.Closed();
        if (!SaveAndClose(cb) && rtn == 0) rtn = XDRFCNV::ERROR_DST_WORKFILE_COPY_DENIED;
        if (rtn == 0) rtn = CheckSpaceAndCopy(work_draft, target);
    }
    FILEDEL(work_draft);
    if (!work_copy.empty()) FILEDEL(work_copy);
    return rtn;
}

// The two exports that write a draft out: the draft copied onto a work draft
// (the copy's own code when it cannot be), the writer into a work copy, then
// the work copy moved onto the target (1501 when it cannot be).
template <typename Writer>
int32_t WriteOutDraft(const std::string& draft, const std::string& target, uint8_t PrcDisp, Writer&& writer) {
    int32_t rtn = 0;
    std::string work_draft, work_copy;
    COMMON_GET_WFNM(work_draft);
    COMMON_GET_WFNM(work_copy);
    FILECOPYLONG(draft, work_draft, rtn);
    if (rtn == 0) {
        DBCB cb{};
        if (DB_OPEN_LONG(cb, work_draft) != 0) {
            // Not a draft the database can open: nothing can be converted.
            rtn = XDRFCNV::ERROR_SRC_WORKFILE_COPY_DENIED;
        } else {
            OpenDraft open(cb);
            PRC_DISP = Bit0(PrcDisp);
            CUR_DRAF = false;
            writer(cb, work_copy, rtn);
            open.Closed();
            DB_CLOSE(cb);
            if (rtn == 0) {
                int32_t copy = 0;
                FILEMOVELONG(work_copy, target, copy);
                if (copy != 0) rtn = XDRFCNV::ERROR_DST_WORKFILE_COPY_DENIED;
            }
        }
    }
    FILEDEL(work_draft);
    FILEDEL(work_copy);
    return rtn;
}

}  // namespace

bool PROCESSDISPLAY() { return PRC_DISP; }
bool CURRENTDRAFTOK() { return CUR_DRAF; }
bool PELTADRAVELTSYSTEM() { return false; }
void WRAP_LAYDISP(DBCB&, int16_t, int16_t) {}

void DELETEWF() {
    std::string name;
    COMMON_GET_WFNM(name);
    name.resize(win::FolderPart(name).size());
    FILEDEL(name + "*.WF");
}

extern "C" {

void DRAFTCONVERTINIT() {
    try {
        PRC_DISP = false;
        CUR_DRAF = false;
        DELWORKDIRECTORY();
    } catch (...) {
    }
}

void DRAFTCONVERTFINISH() {
    try {
        // A conversion that ended early (an exception) still leaves its
        // entries, whole, in the log.
        LOGOUTEND();
        DELETEWF();
        FILL_BUFF_HEAP_FINISH();
        POINTBUFFERHEEPCLOSE();
        PRC_DISP = false;
        CUR_DRAF = false;
        DELWORKDIRECTORY();
        DEL_MODEINF_BIN();
    } catch (...) {
    }
}

void VXR2NEWDRAFTCONVERT(const char* VxrName, const char* DrfName, uint8_t PrcDisp, int32_t* rtn) {
    const std::string vxr = Text(VxrName), drf = Text(DrfName);
    ConvertExport(rtn, {vxr, drf}, drf, vxr, [&](int32_t& code) {
        PRC_DISP = Bit0(PrcDisp);
        CUR_DRAF = false;
        code = ReadIntoNewDraft(vxr, drf, 841.0, 1189.0, [](DBCB& cb, const std::string& work_copy, int32_t& r) {
            VXRINCONVERTMAIN(cb, work_copy, r);
        });
    });
}

void EXTDRAFT2VXRCONVERT(const char* DrfName, const char* VxrName, uint8_t PrcDisp, int32_t* rtn) {
    const std::string drf = Text(DrfName), vxr = Text(VxrName);
    ConvertExport(rtn, {drf, vxr}, vxr, drf, [&](int32_t& code) {
        code = WriteOutDraft(drf, vxr, PrcDisp, [](DBCB& cb, const std::string& work_copy, int32_t& r) {
            VXROUTCONVERTMAIN(cb, work_copy, r);
        });
    });
}

void DXF2NEWDRAFTJOKEN(int16_t Font, int32_t* rtn) {
    if (rtn == nullptr) return;
    try {
        DXFINJOKEN joken{Font};
        *rtn = DXFINJOKENWRITE(joken);
    } catch (...) {
        *rtn = ERROR_CONVERTER_ABSENT;
    }
}

void DXF2NEWDRAFTCONVERT(const char* DxfName, const char* DrfName, uint8_t AutoSize, double SizH, double SizW,
                         int16_t Kei, uint8_t AutoScale, double Scale, uint8_t DwgFlag, uint8_t PrcDisp,
                         uint8_t pdmflg, int32_t* rtn) {
    const std::string dxf = Text(DxfName), drf = Text(DrfName);
    ConvertExport(rtn, {drf}, drf, dxf, [&](int32_t& code) {
        PRC_DISP = Bit0(PrcDisp);
        CUR_DRAF = false;
        if (Bit0(AutoSize)) {
            SizH = 841.0;
            SizW = 1189.0;
        }
        code = ReadIntoNewDraft(dxf, drf, SizH, SizW, [&](DBCB& cb, const std::string& work_copy, int32_t& r) {
            DXFINCONVERTMAIN(cb, work_copy, Bit0(DwgFlag), Bit0(AutoSize), Kei, Bit0(AutoScale), Scale, Bit0(pdmflg),
                             r);
        });
        // The reader knows only the work copy: the log names the caller's file.
        if (code != 0) DOUT("DXFN,Q915," + dxf);
        DebugStdRule();
    });
}

void EXTDRAFT2DXFJOKEN(int16_t Version, int16_t LayKind, int16_t Haiti, int16_t Kinto, int16_t Font, int16_t BFont,
                       int32_t* rtn) {
    if (rtn == nullptr) return;
    try {
        // Haiti and Kinto keep their low byte.
        DXFOUTJOKEN joken{Version, LayKind, static_cast<int8_t>(Haiti & 0xFF), static_cast<int8_t>(Kinto & 0xFF),
                          Font, BFont};
        *rtn = DXFOUTJOKENWRITE(joken);
    } catch (...) {
        *rtn = ERROR_CONVERTER_ABSENT;
    }
}

void EXTDRAFT2DXFCONVERT(const char* DrfName, const char* DxfName, int16_t Kei, uint8_t DwgFlag, uint8_t PrcDisp,
                         int32_t* rtn) {
    const std::string drf = Text(DrfName), dxf = Text(DxfName);
    ConvertExport(rtn, {drf, dxf}, dxf, drf, [&](int32_t& code) {
        code = WriteOutDraft(drf, dxf, PrcDisp, [&](DBCB& cb, const std::string& work_copy, int32_t& r) {
            DXFOUTCONVERTMAIN(cb, work_copy, Bit0(DwgFlag), Kei, r);
        });
        DebugStdRule();
    });
}

}  // extern "C"
