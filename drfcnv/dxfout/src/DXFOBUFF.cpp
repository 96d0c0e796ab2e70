// Module DXFOBUFF: the DXF writer's buffered line writer, the five section work
// files, the handle counter, the line-type and block name tables and the
// assembly of the DXF file from the section files. It does not write entities
// or the HEADER/table records of the drawing (the group writers do).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "drfcnv/file_srv.h"
#include "drfcnv/str_srv.h"
#include "drfcnv/xdrfcnv.h"
#include "drivecheck/drivecheck.h"
#include "dxfoprm.h"
#include "dxfout.h"
#include "filesvc/filesvc.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/types.h"
#include "win/winapi.h"

namespace {

const char EOL[] = "\r\n";  // CR LF

// Process-wide: 100 when the library is loaded, never reset.
int32_t HANDLE_NO = 100;
bool GDWGFLAG = false;

// The conversion's state; the names below are its fields.
dxfout_state& STATE = g_dxfout_state;
int32_t& BUF_POS = STATE.BUF_POS;
std::vector<ltype_dat>& LTYPE_DAT = STATE.LTYPE_DAT;
std::vector<block_dat>& BLOCK_DAT = STATE.BLOCK_DAT;

// The first failure of the conversion, from the file layer's last error.
int16_t Fail(std::string_view file) {
    const auto code = static_cast<int16_t>(GetLastError());
    DXF_FILE_ERROR_SET(code != 0 ? code : static_cast<int16_t>(ERROR_WRITE_FAULT), file);
    return code != 0 ? code : static_cast<int16_t>(ERROR_WRITE_FAULT);
}

// Writes the buffer out; 0 or the code.
int16_t FlushBuffer() {
    if (BUF_POS == 0) return 0;
    int16_t rtn = 0;
    if (!STATE.FILE_HAN.Write(STATE.WRITE_BUF, static_cast<size_t>(BUF_POS))) rtn = Fail(STATE.FILE_NAME);
    STATE.FILE_BYTES += BUF_POS;
    BUF_POS = 0;
    return rtn;
}

// Closes the open file, if any; 0 or the code of the close.
int16_t CloseFile() {
    if (!STATE.FILE_HAN.IsOpen()) return 0;
    return STATE.FILE_HAN.Close() ? 0 : Fail(STATE.FILE_NAME);
}

// The section files' names.
const char* const SECTION_FILE[] = {"HEADERS.WFP", "TABLES.WFP", "BLOCKS.WFP", "ENTITIES.WFP", "OBJECTS.WFP"};

std::string WorkName(const char* name) {
    std::string dir;
    TEMPDIRECTORYGET(dir);
    return dir + name;
}

// The LTYPE table goes to its own work file and is joined in front of the
// other tables at assembly, so the tables already written are never copied
// or recreated.
std::string LtypeFileName() { return WorkName("LTYPE.WFP"); }
std::string DimBlockFileName() { return WorkName("DIMBLOCK.WFP"); }
std::string CstrBlockFileName() { return WorkName("CSTBLOCK.WFP"); }

int16_t Version() { return GETDXFVERSION(); }
bool V13() { return Version() > 12; }

// Groups of this module go through the writer's one group formatter.
void Group(int32_t code, std::string_view value, int16_t& rtn) { GRP_PUT(code, value, rtn); }
void Real(int32_t code, double v, int16_t& rtn) { REAL_PUT(code, v, rtn); }
void Int6(int32_t code, int32_t v, int16_t& rtn) { GRP6_PUT(code, v, rtn); }

void HandleGroup(int16_t& rtn) {
    if (V13()) HANDLENOPUT();
    (void)rtn;
}

// Direct writes to the open DXF file (section start and end texts).
void DirectWrite(win::File& f, const std::string& name, std::string_view text, int16_t& rtn) {
    if (!f.Write(text)) rtn = Fail(name);
}

// Calls f(code line, value line) for each pair of the dimension blocks, then
// of the composite-string blocks, read back through their units' readers
// (views into the work files' bytes, valid during the call).
template <class F>
void ForEachBlockFilePair(F&& f) {
    std::string_view code, value;
    DIMENSIONBLOCKGETINIT();
    while (DIMENSIONBLOCKGET(code, value)) f(code, value);
    DIMENSIONBLOCKGETFINISH();
    CSTRINGBLOCKGETINIT();
    while (CSTRINGBLOCKGET(code, value)) f(code, value);
    CSTRINGBLOCKGETFINISH();
}

// The pairs ForEachBlockFilePair gives: half the lines of each work file,
// a last odd line making a pair of its own.
size_t BlockFilePairCount() {
    DIMENSIONBLOCKGETINIT();
    const size_t dim = static_cast<size_t>(DIMENSIONBLOCKGETLINECOUNT() + 1) / 2;
    DIMENSIONBLOCKGETFINISH();
    CSTRINGBLOCKGETINIT();
    const size_t cstr = static_cast<size_t>(CSTRINGBLOCKGETLINECOUNT() + 1) / 2;
    CSTRINGBLOCKGETFINISH();
    return dim + cstr;
}

std::string Trimmed(std::string s) {
    SPACE_DEL(s);
    return s;
}

// ---- LTYPE table -------------------------------------------------------------------
const char* LtypeDescription(int16_t lno) {
    switch (lno) {
        case 1:
            return "点線";
        case 2:
            return "破線";
        case 3:
            return "一点鎖線";
        case 4:
            return "二点鎖線";
        case 5:
            return "三点鎖線";
        case 6:
            return "拡張線";
        default:
            return "実線";
    }
}

void Elem49(double v, int16_t& rtn) {
    Real(49, v, rtn);
    if (V13()) Group(74, "     0", rtn);
}

void LtypeRecord(ltype_dat& e, int16_t& rtn) {
    Group(0, "LTYPE", rtn);
    HandleGroup(rtn);
    if (V13()) {
        Group(100, "AcDbSymbolTableRecord", rtn);
        Group(100, "AcDbLinetypeTableRecord", rtn);
    }
    Group(2, e.ltype_name, rtn);
    Group(3, LtypeDescription(e.lno), rtn);
    Group(70, "    64", rtn);
    Group(72, "    65", rtn);
    const float* s = e.segs;
    auto pairs = [&](int n) {
        double total = 0;
        for (int i = 0; i < n; ++i) total += s[i];
        Int6(73, n, rtn);
        Real(40, total, rtn);
        for (int i = 0; i < n; ++i) Elem49(i % 2 == 0 ? s[i] : -s[i], rtn);
    };
    switch (e.lno) {
        case TENSEN:
            e.segs[0] = 0.5f;
            e.segs[1] = 0.5f;
            pairs(2);
            break;
        case HASEN:
            pairs(2);
            break;
        case TEN1SEN:
            pairs(4);
            break;
        case TEN2SEN:
            pairs(6);
            break;
        case TEN3SEN:
        case EXT_SEN:
            if (e.segcnt == 0) {
                Group(73, "     0", rtn);
                Group(40, "0.0", rtn);
            } else {
                // The count states segcnt; only whole dash/gap pairs follow.
                const int n = std::min<int>(e.segcnt, 10);
                double total = 0;
                for (int i = 0; i < n; ++i) total += s[i];
                Int6(73, e.segcnt, rtn);
                Real(40, total, rtn);
                for (int k = 0; k < n / 2; ++k) {
                    Elem49(s[2 * k], rtn);
                    Elem49(-s[2 * k + 1], rtn);
                }
            }
            break;
        default:
            Group(73, "     0", rtn);
            Group(40, "0.0", rtn);
            break;
    }
}

bool DroppedCode(const std::string& code) {
    static const char* const always[] = {"5", "100"};
    static const char* const v12[] = {"9", "44", "45", "46", "50", "74", "75", "340"};
    for (const char* c : always)
        if (code == c) return true;
    if (!V13())
        for (const char* c : v12)
            if (code == c) return true;
    return false;
}

// Copies the definition of `name` from DXFLTYPE.TXT.
void DXFLTYPETEXTWRITE(const std::string& name, int16_t& rtn) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!DXFLTYPE_PAIRS(pairs)) return;
    size_t i = 0;
    for (; i < pairs.size(); ++i) {
        if (Trimmed(pairs[i].first) != "2") continue;
        std::string v = pairs[i].second;
        DXFLTYPE_NAME(v);
        if (v == name) break;
    }
    if (i == pairs.size()) return;
    std::string matched = pairs[i].second;
    DXFLTYPE_NAME(matched);
    Group(0, "LTYPE", rtn);
    HandleGroup(rtn);
    if (V13()) {
        Group(100, "AcDbSymbolTableRecord", rtn);
        Group(100, "AcDbLinetypeTableRecord", rtn);
    }
    Group(2, matched, rtn);
    bool after49 = false;
    for (++i; i < pairs.size(); ++i) {
        const std::string code = Trimmed(pairs[i].first);
        if (code == "0") break;
        if (DroppedCode(code)) continue;
        if (V13() && after49 && code != "74") Group(74, "     0", rtn);
        GRPLINE_PUT(pairs[i].first, pairs[i].second, rtn);
        after49 = code == "49";
    }
    if (V13() && after49) Group(74, "     0", rtn);
}

void BlockRecordWrite(const std::string& name, int16_t& rtn) {
    Group(0, "BLOCK_RECORD", rtn);
    HandleGroup(rtn);
    Group(100, "AcDbSymbolTableRecord", rtn);
    Group(100, "AcDbBlockTableRecord", rtn);
    Group(2, name, rtn);
}


void BlockRecordTable(int16_t& rtn) {
    Group(0, "TABLE", rtn);
    Group(2, "BLOCK_RECORD", rtn);
    HandleGroup(rtn);
    Group(100, "AcDbSymbolTable", rtn);
    Int6(70, static_cast<int32_t>(BLOCK_DAT.size()), rtn);
    BlockRecordWrite("*MODEL_SPACE", rtn);
    BlockRecordWrite("*PAPER_SPACE", rtn);
    // A record for each block of the work files (their code-2 groups).
    std::string code_text, name;
    ForEachBlockFilePair([&](std::string_view code, std::string_view value) {
        code_text.assign(code);
        SPACE_DEL(code_text);
        if (code_text != "2") return;
        name.assign(value);
        BlockRecordWrite(name, rtn);
    });
    for (auto& b : BLOCK_DAT) BlockRecordWrite(b.block_name, rtn);
    Group(0, "ENDTAB", rtn);
}

// The entity groups that open a block's BLOCK and ENDBLK records.
void SpaceEntity(bool paper, int16_t& rtn) {
    HandleGroup(rtn);
    Group(100, "AcDbEntity", rtn);
    if (paper) Group(67, "     1", rtn);
    Group(8, "0", rtn);
}

void SpaceBlock(const char* name, bool paper, int16_t& rtn) {
    Group(0, "BLOCK", rtn);
    SpaceEntity(paper, rtn);
    Group(100, "AcDbBlockBegin", rtn);
    Group(2, name, rtn);
    Group(70, "     0", rtn);
    Group(10, "0.0", rtn);
    Group(20, "0.0", rtn);
    Group(3, name, rtn);
    Group(1, "", rtn);
    Group(0, "ENDBLK", rtn);
    SpaceEntity(paper, rtn);
    Group(100, "AcDbBlockEnd", rtn);
}

// An empty definition for a registered symbol or mark block, so that every
// INSERT names a defined block (the header form of the symbol blocks, base
// point 0,0,0).
void EmptyBlock(const std::string& name, int16_t& rtn) {
    Group(0, "BLOCK", rtn);
    HandleGroup(rtn);
    if (V13()) Group(100, "AcDbEntity", rtn);
    Group(8, "0", rtn);
    if (V13()) Group(100, "AcDbBlockBegin", rtn);
    Group(2, name, rtn);
    Group(70, "    64", rtn);
    Group(10, "0.0", rtn);
    Group(20, "0.0", rtn);
    Group(30, "0.0", rtn);
    Group(3, name, rtn);
    Group(0, "ENDBLK", rtn);
    HandleGroup(rtn);
    if (V13()) Group(100, "AcDbEntity", rtn);
    Group(8, "0", rtn);
    if (V13()) Group(100, "AcDbBlockEnd", rtn);
}

std::string SectionStart(int16_t section) {
    std::string t;
    auto g = [&](const char* code, std::string_view value) {
        t += code;
        t += EOL;
        t += value;
        t += EOL;
    };
    const int16_t ver = Version();
    switch (section) {
        case HEADERS: {
            g("  0", "SECTION");
            g("999", "DRAVELT V DXF/DWG Converter ver011101");
            g("  2", "HEADER");
            g("  9", "$ACADVER");
            g("  1", ver == 13 ? "AC1012" : ver == 14 ? "AC1014" : "AC1009");
            g("  9", "$DWGCODEPAGE");
            g("  3", ver == 14 ? "ANSI_932" : "dos932");
            g("  9", "$COORDS");
            g(" 70", "      1");
            if (ver == 13 || ver == 14) {
                g("  9", "$HANDLING");
                g(" 70", "     1");
                g("  9", "$HANDSEED");
                std::string h;
                HANDLENOTO16STR(HANDLE_NO + 1, h);
                g("  5", h);
            }
            break;
        }
        case TABLES:
            if (ver == 13 || ver == 14) {
                g("  0", "SECTION");
                g("  2", "CLASSES");
                g("  0", "CLASS");
                g("  1", "HATCH");
                g("  2", "AcDbHatch");
                g("  3", "\"ACAD_SEDONA\"");
                g(" 90", "     0");
                g("280", "     0");
                g("281", "     1");
                g("  0", "ENDSEC");
            }
            g("  0", "SECTION");
            g("  2", "TABLES");
            break;
        case BLOCKS:
            g("  0", "SECTION");
            g("  2", "BLOCKS");
            break;
        case ENTITIES:
            g("  0", "SECTION");
            g("  2", "ENTITIES");
            break;
        default:
            g("  0", "SECTION");
            g("  2", "OBJECTS");
            break;
    }
    return t;
}

// Appends the bytes of `path` to `out`; false on the first failing open,
// read, write or close (its code in rtn). The kernel copies the bytes, a
// megabyte at a time, without passing them through this process.
bool CopyInto(win::File& out, const std::string& out_name, const std::string& path, double step, int16_t& rtn) {
    constexpr size_t kChunk = 1 << 20;
    win::File in;
    if (!in.Open(path, win::File::Mode::Read)) {
        rtn = Fail(path);
        return false;
    }
    for (;;) {
        size_t n = 0;
        bool out_failed = false;
        if (!in.CopyTo(out, kChunk, n, out_failed)) {
            rtn = Fail(out_failed ? out_name : path);
            return false;
        }
        if (n == 0) break;
        DXFOBUFF_PROCESSDISPLAY(step * static_cast<double>(n));
    }
    if (!in.Close()) {
        rtn = Fail(path);
        return false;
    }
    return true;
}

}  // namespace

dxfout_state g_dxfout_state;

int16_t DXF_FILE_FLUSH_BUFFER() { return FlushBuffer(); }

// ---- set-up ----------------------------------------------------------------------------
void DXF_BUFF_INIT() {
    STATE = dxfout_state{};
}

void DXF_BUFF_FINISH() {
    LTYPE_DAT.clear();
    BLOCK_DAT.clear();
    BUF_POS = 0;
    // A file still open here belongs to a conversion that already failed.
    if (STATE.FILE_HAN.IsOpen()) CloseFile();
    FileSectionCleanup();
}

void DXFOBUFF_SETDWGFLAG(bool dwgflag) { GDWGFLAG = dwgflag; }
bool DXFOBUFF_GETDWGFLAG() { return GDWGFLAG; }

void DXFOBUFF_PROCESSDISPLAY(double per) {
    STATE.GPROGRESS += per;
    const int32_t level = static_cast<int32_t>(std::lround(STATE.GPROGRESS));
    if (PROCESSDISPLAY() && level != STATE.GLEVEL) {
        STATE.GLEVEL = level;
        XCAD_PRCPERCENT(level);
    }
}

int16_t DXF_FILE_ERROR() { return STATE.FILE_ERROR; }
void DXF_FILE_ERROR_SET(int16_t code, std::string_view file) {
    if (STATE.FILE_ERROR != 0 || code == 0) return;
    STATE.FILE_ERROR = code;
    STATE.ERROR_RECORD = STATE.PRM_CNT;
    LOGOUT(code, "ＤＸＦ作業ファイルの入出力に失敗しました。");
    if (!file.empty()) DOUT("DXFN,Q915," + std::string(file));
}

// ---- section files and the line writer ------------------------------------------------
void GET_SECTION_FNAM(int16_t section, std::string& FNAM) {
    FNAM = section >= HEADERS && section <= OBJECTS ? WorkName(SECTION_FILE[section]) : std::string();
}

void DXF_FILE_WRITE_START(const std::string& FNAM, int32_t open, int16_t& rtn) {
    BUF_POS = 0;
    if (STATE.FILE_HAN.IsOpen()) CloseFile();
    STATE.FILE_NAME = FNAM;
    STATE.FILE_BYTES = 0;
    rtn = STATE.FILE_HAN.Open(FNAM, open == 3 ? win::File::Mode::Append : win::File::Mode::Create) ? 0 : Fail(FNAM);
}

void DXF_FILE_SECTION_WRITE_START(int16_t section, int16_t& rtn) {
    std::string name;
    GET_SECTION_FNAM(section, name);
    if (L_FSTAT(name)) FILEDEL(name);
    DXF_FILE_WRITE_START(name, 2, rtn);
}

void DXF_FILE_SECTION_WRITE_START2(int16_t section, int16_t& rtn) {
    std::string name;
    GET_SECTION_FNAM(section, name);
    DXF_FILE_WRITE_START(name, 3, rtn);
}

void DXF_FILE_WRITE(std::string_view data, int16_t& rtn) {
    if (data.size() > 80) data = data.substr(0, sjis::CutPoint(data, 80));
    char* p = DXF_FILE_LINE_SPACE(data.size() + 2, rtn);
    std::memcpy(p, data.data(), data.size());
    std::memcpy(p + data.size(), EOL, 2);
    DXF_FILE_LINE_COMMIT(data.size() + 2);
}

void DXF_FILE_WRITE2(std::string_view head, std::string_view tail, int16_t& rtn) {
    const size_t n = head.size() + tail.size();
    if (n > 80) {
        std::string text;
        text.reserve(n);
        text.append(head).append(tail);
        DXF_FILE_WRITE(text, rtn);
        return;
    }
    char* p = DXF_FILE_LINE_SPACE(n + 2, rtn);
    std::memcpy(p, head.data(), head.size());
    std::memcpy(p + head.size(), tail.data(), tail.size());
    std::memcpy(p + n, EOL, 2);
    DXF_FILE_LINE_COMMIT(n + 2);
}

int64_t DXF_FILE_OFFSET() { return STATE.FILE_BYTES + BUF_POS; }

void DXF_FILE_WRITE_END(int16_t& rtn) {
    rtn = FlushBuffer();
    const int16_t r = CloseFile();
    if (rtn == 0) rtn = r;
}

// ---- handles ----------------------------------------------------------------------------
int32_t NEXTHANDLENOGET() { return ++HANDLE_NO; }
int32_t NOWHANDLENOGET() { return HANDLE_NO; }

namespace {
// Upper-case hexadecimal digits without leading zeros into out (8 bytes); the length.
size_t HexChars(char* out, int32_t no) {
    auto v = static_cast<uint32_t>(no);
    size_t n = 1;
    for (uint32_t rest = v >> 4; rest != 0; rest >>= 4) ++n;
    for (size_t k = n; k-- > 0; v >>= 4) out[k] = "0123456789ABCDEF"[v & 15];
    return n;
}
}  // namespace

void HANDLENOTO16STR(int32_t no, std::string& strg) {
    strg.clear();
    if (no == 0 || no == -1) return;
    char buf[8];
    strg.assign(buf, HexChars(buf, no));
}

void HANDLENOPUT() {
    if (!V13()) return;
    const int32_t no = NEXTHANDLENOGET();
    char buf[8];
    const size_t n = no == 0 || no == -1 ? 0 : HexChars(buf, no);
    int16_t rtn = 0;
    GRP_PUT_MADE(5, std::string_view(buf, n), rtn);
}

// ---- line types ------------------------------------------------------------------------------
void SERCH_LTYPE_DATA(int16_t lno, uint8_t segcnt, const float (&segs)[10], std::string& ltpnam) {
    ltpnam.clear();
    for (const auto& k : DXFOUTJOKENTABLES().Lknd) {
        if (k.Lkind != lno) continue;
        ltpnam = k.Lstyl;
        break;
    }
    if (!ltpnam.empty()) return;
    const int n = std::min<int>(segcnt, 10);
    for (const auto& e : LTYPE_DAT) {
        if (e.lno != lno || e.segcnt != segcnt) continue;
        bool same = true;
        for (int i = 0; i < n && same; ++i) same = std::fabs(e.segs[i] - segs[i]) <= 0.00001;
        if (same) {
            ltpnam = e.ltype_name;
            return;
        }
    }
}

void LTYPE_BUFF_PUT(int16_t lno, uint8_t segcnt, const float (&segs)[10], std::string& ltpnam) {
    float s[10];
    std::memcpy(s, segs, sizeof s);
    if (lno == JISSEN || lno == TENSEN) {
        segcnt = 0;
        std::memset(s, 0, sizeof s);
    }
    SERCH_LTYPE_DATA(lno, segcnt, s, ltpnam);
    if (!ltpnam.empty()) return;
    if (LTYPE_DAT.size() >= static_cast<size_t>(LTYPE_MAX)) {
        // Every name written must be defined: a full table falls back to the
        // solid line type.
        ltpnam = "CONTINUOUS";
        return;
    }
    if (lno < 1 || lno > 6) {
        // Kinds without a name counter share the one solid line type.
        for (const auto& e : LTYPE_DAT) {
            if (e.ltype_name == "CONTINUOUS") {
                ltpnam = e.ltype_name;
                return;
            }
        }
    }
    static const char* const kind_name[] = {"",        "TENSEN",  "HASEN",  "TEN1SEN",
                                            "TEN2SEN", "TEN3SEN", "EXT_SEN"};
    ltype_dat e;
    e.lno = lno;
    e.segcnt = segcnt;
    std::memcpy(e.segs, s, sizeof s);
    if (lno >= 1 && lno <= 6) {
        e.ltype_name = kind_name[lno] + std::to_string(++STATE.LTYPE_NO[lno]);
    } else {
        e.ltype_name = "CONTINUOUS";
    }
    ltpnam = e.ltype_name;
    LTYPE_DAT.push_back(e);
}

void LTYPE_ADD_PUT(int16_t& rtn) {
    const auto& lknd = DXFOUTJOKENTABLES().Lknd;
    Group(0, "TABLE", rtn);
    Group(2, "LTYPE", rtn);
    HandleGroup(rtn);
    if (V13()) Group(100, "AcDbSymbolTable", rtn);
    Int6(70, static_cast<int32_t>(lknd.size() + LTYPE_DAT.size()), rtn);
    if (V13()) {
        for (const char* name : {"BYBLOCK", "BYLAYER"}) {
            Group(0, "LTYPE", rtn);
            HandleGroup(rtn);
            Group(100, "AcDbSymbolTableRecord", rtn);
            Group(100, "AcDbLinetypeTableRecord", rtn);
            Group(2, name, rtn);
            Group(70, "     0", rtn);
            Group(3, "", rtn);
            Group(72, "    65", rtn);
            Group(73, "     0", rtn);
            Group(40, "0.0", rtn);
        }
    }
    std::vector<std::string> done;
    for (const auto& k : lknd) {
        std::string name = k.Lstyl;
        UPCASE(name);
        if (std::find(done.begin(), done.end(), name) != done.end()) continue;
        done.push_back(name);
        DXFLTYPETEXTWRITE(name, rtn);
    }
    for (auto& e : LTYPE_DAT) LtypeRecord(e, rtn);
    Group(0, "ENDTAB", rtn);
    int16_t r = FlushBuffer();
    if (r != 0) rtn = r;
}

const std::vector<ltype_dat>& LTYPE_TABLE() { return LTYPE_DAT; }
const std::vector<block_dat>& BLOCK_TABLE() { return BLOCK_DAT; }

// ---- blocks -----------------------------------------------------------------------------------
void SERCH_BLOCK_DATA(int8_t kind, int16_t no, std::string& blknam) {
    blknam.clear();
    for (const auto& b : BLOCK_DAT) {
        if (b.kind == kind && b.no == no) {
            blknam = b.block_name;
            return;
        }
    }
}

void BLOCK_BUFF_PUT(int8_t kind, int16_t no, std::string& blknam) {
    SERCH_BLOCK_DATA(kind, no, blknam);
    if (!blknam.empty() || BLOCK_DAT.size() >= static_cast<size_t>(BLOCK_MAX)) return;
    block_dat b;
    b.kind = kind;
    b.no = no;
    b.block_name = (kind == SYMBOL_KIND ? "QOB-SYMBOL" : "QOB-PLOTMK") + std::to_string(no);
    blknam = b.block_name;
    BLOCK_DAT.push_back(b);
}

void BLOCK_ADD_PUT(DBCB& cb, int16_t& rtn) {
    const size_t n = BlockFilePairCount() * 2 + BLOCK_DAT.size();
    const double step = n == 0 ? 0.0 : 50.0 / static_cast<double>(n);
    if (V13()) {
        SpaceBlock("*MODEL_SPACE", false, rtn);
        SpaceBlock("*PAPER_SPACE", true, rtn);
    }
    ForEachBlockFilePair([&](std::string_view code, std::string_view value) {
        // Two line writes, so a value line may use all its 80 characters.
        DXF_FILE_WRITE(code, rtn);
        DXF_FILE_WRITE(value, rtn);
        DXFOBUFF_PROCESSDISPLAY(step);
    });
    // Symbol and mark blocks: every registered name gets a definition, an
    // empty one when the seat or the mark shapes give nothing (marks beyond
    // 15 have no shape).
    BLOCK_ENTITIES_PUT_INIT();
    for (const auto& b : BLOCK_DAT) {
        bool written = false;
        if (b.kind == SYMBOL_KIND) {
            written = USYMBOL_BLOCK_PUT(cb, b.block_name, b.no, rtn);
        } else if (b.no >= 1 && b.no <= 15) {
            written = PLOTMARK_BLOCK_PUT(cb, b.block_name, b.no, rtn);
        }
        if (!written) EmptyBlock(b.block_name, rtn);
        DXFOBUFF_PROCESSDISPLAY(step);
    }
    BLOCK_ENTITIES_PUT_FINISH();
    int16_t r = FlushBuffer();
    if (r != 0) rtn = r;
}

// ---- assembly ---------------------------------------------------------------------------------
namespace {

// The dimension blocks put their definition points on layer DEFPOINTS, as
// CAD programs do; the entity pass, after the tables, tells whether there
// were any. A LAYER table that lists no DEFPOINTS (in any case) then gets
// its record before its ENDTAB and a count one higher, so every layer the
// file names is listed and a reader makes none of its own.
void DefpointsLayerAdd() {
    if (!STATE.DEFPOINTS_USED || STATE.LAYER_DEFPOINTS || STATE.LAYER_COUNT_AT < 0 || STATE.LAYER_END_AT < 0)
        return;
    std::string name, bytes;
    GET_SECTION_FNAM(TABLES, name);
    if (!DXFOUT_READFILE(name, bytes)) return;
    std::string count, more;
    GRP6_TEXT(count, 70, STATE.LAYER_COUNT);
    GRP6_TEXT(more, 70, STATE.LAYER_COUNT + 1);
    const auto at = static_cast<size_t>(STATE.LAYER_COUNT_AT), end = static_cast<size_t>(STATE.LAYER_END_AT);
    if (end > bytes.size() || at + count.size() > end || more.size() != count.size() ||
        bytes.compare(at, count.size(), count) != 0 || bytes.compare(end, 5, "  0\r\n") != 0)
        return;
    std::string out;
    out.reserve(bytes.size() + 200);
    out.append(bytes, 0, at).append(more).append(bytes, at + count.size(), end - at - count.size());
    DEFPOINTS_LAYER_RECORD(out);
    out.append(bytes, end);
    win::File f;
    if (!f.Open(name, win::File::Mode::Create) || !f.Write(out)) {
        Fail(name);
        return;
    }
    if (!f.Close()) Fail(name);
}

}  // namespace

void DXF_FILE_SECTION_CAT(DBCB& cb, const std::string& FNAM, int16_t& rtn) {
    STATE.GPROGRESS = 0;
    STATE.GLEVEL = 0;
    XCAD_PRCMSG("ＤＸＦ生成中");
    DXFOBUFF_PROCESSDISPLAY(0);
    int16_t r = 0;
    // Every step stops at the conversion's first failure: a file that lost
    // text is never assembled.
    auto failed = [] { return DXF_FILE_ERROR() != 0; };
    DefpointsLayerAdd();

    // The LTYPE table in its own work file.
    const std::string ltype_file = LtypeFileName();
    DXF_FILE_WRITE_START(ltype_file, 2, r);
    if (r == 0) {
        LTYPE_ADD_PUT(r);
        DXF_FILE_WRITE_END(r);
    }
    if (!failed() && V13()) {
        DXF_FILE_SECTION_WRITE_START2(TABLES, r);
        if (r == 0) {
            BlockRecordTable(r);
            DXF_FILE_WRITE_END(r);
        }
    }
    if (!failed()) {
        DXF_FILE_SECTION_WRITE_START2(BLOCKS, r);
        if (r == 0) {
            BLOCK_ADD_PUT(cb, r);
            DXF_FILE_WRITE_END(r);
        }
    }
    if (failed()) {
        rtn = DXF_FILE_ERROR();
        FileSectionCleanup();
        return;
    }

    if (L_FSTAT(FNAM)) FILEDEL(FNAM);
    win::File out;
    if (!out.Open(FNAM, win::File::Mode::Create)) {
        rtn = Fail(FNAM);
        FileSectionCleanup();
        return;
    }
    const int16_t last = V13() ? OBJECTS : ENTITIES;
    int64_t total = FILESIZELONG(ltype_file);
    for (int16_t s = HEADERS; s <= last; ++s) {
        std::string name;
        GET_SECTION_FNAM(s, name);
        total += FILESIZELONG(name);
    }
    const double step = total == 0 ? 0.0 : 50.0 / static_cast<double>(total);
    int16_t w = 0;
    for (int16_t s = HEADERS; s <= last && !failed(); ++s) {
        std::string name;
        GET_SECTION_FNAM(s, name);
        if (!L_FSTAT(name)) {
            // A section that was never written: the file would be incomplete.
            SetLastError(ERROR_FILE_NOT_FOUND);
            Fail(name);
            break;
        }
        DirectWrite(out, FNAM, SectionStart(s), w);
        if (!failed() && s == TABLES) CopyInto(out, FNAM, ltype_file, step, w);
        if (!failed()) CopyInto(out, FNAM, name, step, w);
        if (!failed()) DirectWrite(out, FNAM, s == last ? "  0\r\nENDSEC\r\n  0\r\nEOF\r\n" : "  0\r\nENDSEC\r\n", w);
    }
    if (!out.Close()) Fail(FNAM);
    FileSectionCleanup();
    // Any failure of the conversion's file operations is the result.
    rtn = DXF_FILE_ERROR();
}

void FileSectionCleanup() {
    std::string name;
    for (int16_t s = HEADERS; s <= OBJECTS; ++s) {
        GET_SECTION_FNAM(s, name);
        FILEDEL(name);
    }
    FILEDEL(LtypeFileName());
    FILEDEL(DimBlockFileName());
    FILEDEL(CstrBlockFileName());
}

void LTYPE_BUFF_SEED(const ltype_dat& entry) { LTYPE_DAT.push_back(entry); }

bool DXFOUT_READFILE(const std::string& path, std::string& bytes) {
    bytes.clear();
    win::File in;
    if (!in.Open(path, win::File::Mode::Read)) return false;  // no such file
    // Read straight into the string, sized by the file and one byte more so
    // that the end is seen without growing it; a file that grew meanwhile is
    // read on to its end.
    const int64_t size = FILESIZELONG(path);
    bytes.resize(size > 0 ? static_cast<size_t>(size) + 1 : static_cast<size_t>(BUF_MAX));
    size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        size_t n = 0;
        if (!in.Read(bytes.data() + used, bytes.size() - used, n)) {
            // A file that is there but cannot be read is a failure, not an
            // absent file.
            bytes.clear();
            Fail(path);
            return false;
        }
        if (n == 0) break;
        used += n;
    }
    bytes.resize(used);
    if (!in.Close()) {
        bytes.clear();
        Fail(path);
        return false;
    }
    return true;
}

bool DXFOUT_READLINES(const std::string& path, std::vector<std::string>& lines) {
    std::string bytes;
    if (!DXFOUT_READFILE(path, bytes)) return false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        std::string line = bytes.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return true;
}
