// The VXR reader class: taking the drawing apart, preparing a run (conditions,
// mapping, defaults), the run loop, the figures a run leaves out at its end
// (numbers that are not finite) and the record dispatcher. Record handlers
// live in the neighbouring files by topic.
#include <cstring>

#include "hostenv/hostenv.h"
#include "vxr/figure.h"
#include "vxr/vxr102.h"
#include "win/sjis.h"

VxrRead102::VxrRead102() { initmaster(); }

VxrRead102::VxrRead102(ZUMEN* drawing, unsigned short type, PAPERSET* paper, const char* image_folder, int mode) {
    initmaster();
    Set(drawing, type, paper, image_folder);
    mode_ = mode;
}

VxrRead102::~VxrRead102() {
    finish();
    symtbl_clear();
}

void VxrRead102::initmaster() {
    zumen_ = nullptr;
    dem_ = nullptr;
    psw_ = nullptr;
    drw_ = nullptr;
    sdb_ = nullptr;
    shdb_ = nullptr;
    type_ = 0;
    paper_ = nullptr;
    mode_ = 0;
    image_folder_.clear();
    cond_.reset();
    map_.reset();
    ext_mode_ = false;
    laynames_.clear();
    for (int& b : last_blk_) b = -1;
    for (int& b : made_blk_) b = -1;
}

int VxrRead102::Get_Error(char* text) {
    if (text) text[0] = '\0';
    return VxrRead102Base::Get_Error(text);
}

void VxrRead102::Set(ZUMEN* drawing, unsigned short type, PAPERSET* paper, const char* image_folder) {
    if (!drawing || !paper) return;
    zumen_ = drawing;
    type_ = type;
    paper_ = paper;
    dem_ = drawing->GetDEM();
    psw_ = drawing->GetXPSW();
    drw_ = drawing->GetDEMDRW();
    if (!dem_ || !psw_ || !drw_) return;
    sdb_ = nullptr;
    shdb_ = nullptr;
    if (type == 1) {
        sdb_ = drawing->GetSDB();
        if (!sdb_) return;
    } else if (type == 2) {
        shdb_ = drawing->GetSHDB();
        if (!shdb_) return;
        sdb_ = shdb_;
    }
    if (image_folder) image_folder_ = image_folder;
    Clear_Error();
}

void VxrRead102::init() {
    if (!IsOk()) return;
    finish();
    poly_on_ = cont_on_ = fill_on_ = fill_start_ = first_pass_ = false;
    symtbl_clear();
    code_ = -1;
    stop_ = false;

    DEMATTR& cur = dem_->Cur();
    cur.mtrx = 0;
    cur.layer = 1;
    cur.color = 0;
    cur.color2 = 0;
    cur.width = 0;
    cur.lntype = 0;
    GENESTR& str = dem_->CurStr();
    str.Ctrl(static_cast<uint8_t>(str.Ctrl() & ~0xC0));
    str.Font(static_cast<uint8_t>(str.Font() & ~0x0F));
    str.Width(1.0);

    cond_ = std::make_unique<VXRJKN_READ>();
    if (image_folder_.empty()) {
        // The folder of the file read, without its trailing separator.
        const std::string& p = cond_->path;
        size_t cut = std::string::npos;
        for (size_t i = 0; i < p.size(); i += sjis::CharLen(p, i))
            if (p[i] == '\\' || p[i] == '/') cut = i;
        if (cut != std::string::npos) image_folder_ = p.substr(0, cut);
    }
    if (mode_ >= 2) return;
    char folder[MAX_PATH] = {};
    if (XS_GETPATH(sizeof folder, folder, 13) <= 0) return;
    std::string dizpath = std::string(folder) + "\\" + (mode_ == 0 ? "CADIN" : "SXFIN") + ".DIZ";
    map_ = std::make_unique<SxfCadInfo>(drw_, dizpath.c_str(), 1);
    if (map_->Load(nullptr) != 0) map_.reset();
}

void VxrRead102::initparam() {
    if (!IsOk()) return;
    attr_.init();
    for (int& b : last_blk_) b = -1;
    for (int& b : made_blk_) b = -1;
    group_blk_ = -1;
    paper_area_ = false;
    mtrx_no_ = 0;
    rmtrx_.Identity();
    mtrx_scale1_.Identity();
    mtrx_unequal_.Identity();
    has_scale1_ = has_unequal_ = false;
    page_pending_ = page_fixed_ = false;
    group_ = false;
    sln_ = false;
    skip_ = false;
    cont_height_ = 0;
    GetLNPat();
    ext_mode_ = false;
    aux_layer_ = false;
    dropped_points_ = 0;
    refused_replays_ = 0;
    undefined_symbols_ = 0;
    undefined_numbers_.clear();
    more_numbers_ = false;
    skipped_images_ = 0;
    stopped_by_user_ = false;
    draft_system_ = false;
    fill_start_ = false;
    elements_ = 0;
    element_budget_ = 0;
    bound_logged_ = false;
    truncated_ = 0;
    non_finite_ = 0;
    unread_.fill(0);
    figure_cut_ = false;
    colour_near_ = width_near_ = figure_near_ = false;
    near_colour_figures_ = near_width_figures_ = 0;
    // The half-width rule is the host's setting for the whole read (asking
    // the atom table costs a file read).
    hankaku_ = VxrHankakuRule();
}

void VxrRead102::Run(FILE* stream) {
    if (!IsOk()) {
        if (stream) std::fclose(stream);
        return;
    }
    init();
    // Every block this run makes comes after the blocks the drawing holds.
    const size_t first = dem_->BlockCount() + 1;
    int opened = stream ? readinit(stream) : readinit(cond_->path.c_str());
    if (opened) {
        initparam();
        const int64_t bytes = InputBytes();
        bound_.Start(*dem_, bytes > 0 ? static_cast<uint64_t>(bytes) : 0);
        element_budget_ = static_cast<size_t>(bound_.Limit());
        // Reading stops at the bound: what follows would only be left out,
        // and walking it (a dashed figure piece by piece) costs as much as
        // reading it.
        while (!bound_logged_ && GetParam() && Analyse()) ReplayCheck();
    }
    readfinish();
    finish();
    LeaveOutNonFinite(first);
    ReportUnread();
    ReportUndefinedSymbols();
    if (stopped_by_user_)
        vxr::LogEntry(
            "VXR102READFILE: the user chose to stop reading at the image question: the records after "
            "it are not read");
    if (truncated_ > 0 || non_finite_ > 0 || UnreadFigures() > 0 || undefined_symbols_ > 0) Set_Error(3);
    if (near_colour_figures_ > 0 || near_width_figures_ > 0)
        vxr::LogEntry("VXR102READFILE: " + std::to_string(near_colour_figures_) +
                      " figures take the nearest colour of the mapping table and " +
                      std::to_string(near_width_figures_) +
                      " its nearest width: the table lacks the colour or width their CLRV or WIDTHV gives");
}

size_t VxrRead102::UnreadFigures() const {
    size_t n = 0;
    for (size_t v : unread_) n += v;
    return n;
}

void VxrRead102::ReportUnread() const {
    const size_t n = UnreadFigures();
    if (n == 0) return;
    std::string which;
    for (size_t i = 0; i < unread_.size(); ++i)
        if (unread_[i] > 0)
            which += (which.empty() ? "" : ", ") + std::to_string(unread_[i]) + " " + kUnreadWords[i];
    vxr::LogEntry("VXR102READFILE: " + std::to_string(n) +
                  " figures of records this reader does not read are left out (" + which + ") (result 3)");
}

void VxrRead102::LeaveOutNonFinite(size_t first) {
    for (size_t i = first; i <= dem_->BlockCount(); ++i) {
        const auto blk = static_cast<uint16_t>(i);
        DEMBLOCK* b = dem_->Block(blk);
        if (!b || b->deleted) continue;
        const MTRX m = dem_->GetMtrx(b->mtrx);
        bool left_out = false, drawn = false;
        for (DEMELM& e : b->elems) {
            if (e.deleted) continue;
            if (!vxr::FiniteFigure(e, m)) {
                e.deleted = true;
                left_out = true;
                ++non_finite_;
            } else {
                drawn = drawn || e.code != ELM_VDATA;
            }
        }
        // A special line's block keeps its number in variable data, which
        // draws nothing by itself.
        if (left_out && !drawn) dem_->DelBlk(blk);
    }
    if (non_finite_ > 0)
        vxr::LogEntry(
            "VXR102READFILE: " + std::to_string(non_finite_) +
            " figures are left out: a coordinate or size of theirs is not a finite number (result 3)");
}

void VxrRead102::finish() {
    cond_.reset();
    poly_.Clear();
    poly_on_ = false;
    fill_on_ = false;
    fill_start_ = false;
    ContClear();
    line_.reset();
    split_.reset();
    map_.reset();
    laynames_.clear();
}

void VxrRead102::symtbl_clear() {
    symtbl_.clear();
    replay_.clear();
    open_def_ = SymbDef{};
    replay_lines_ = 0;
}

namespace {

int MapNumber(const VXRJKN_READ* cond, const std::array<int32_t, VXRJKN_READ::kTableSize> VXRJKN_READ::*table,
              unsigned short n) {
    if (n == 0 || !cond) return 0;
    // A number beyond the table has no mapping.
    if (n > VXRJKN_READ::kTableSize) return 0;
    return (cond->*table)[n - 1];
}

}  // namespace

int VxrRead102::ChgrPenNo(unsigned short n) const { return MapNumber(cond_.get(), &VXRJKN_READ::pen, n); }
int VxrRead102::ChgrPltNo(unsigned short n) const { return MapNumber(cond_.get(), &VXRJKN_READ::mark, n); }
int VxrRead102::ChgrSymNo(unsigned short n) const { return MapNumber(cond_.get(), &VXRJKN_READ::symb, n); }
int VxrRead102::ChgrSlnNo(unsigned short n) const { return MapNumber(cond_.get(), &VXRJKN_READ::sln, n); }

int VxrRead102::Analyse() {
    figure_cut_ = figure_near_ = false;  // each record starts a figure of its own
    int c = code_;
    if (c > vxr::VXR_PREFIX) c -= vxr::VXR_PREFIX;
    // The first pass over a definition takes its own frame records, which are
    // never prefixed: a prefixed BPOINT is a nested group's base point.
    if (first_pass_ && code_ != vxr::VXR_BPOINT && code_ != vxr::VXR_BRECT && code_ != vxr::VXR_SYMBE)
        return 1;
    if (page_pending_ && !page_fixed_ && c != vxr::VXR_LAY) FixPendingPage();

    using namespace vxr;
    switch (c) {
        case VXR_ZUMEN:
            if (type_ == 2 && cond_ && cond_->keep_paper)
                ReadZumen3();
            else
                ReadZumen();
            return 1;
        case VXR_LAY: {
            page_pending_ = true;
            if (ext_mode_) {
                LayNameAdd(static_cast<int>(FieldL(1)), Field(2));
            } else if (mode_ == 2 && FieldL(1) == 1 && std::strlen(Field(2)) > 5 &&
                       sjis::EqualsNoCase(std::string_view(Field(2), 6), "HOJOSO")) {
                aux_layer_ = true;
            }
            if (type_ == 2)
                ReadLay1();
            else if (type_ == 4 || type_ == 8)
                ReadLay2();
            else
                ReadLay();
            return 1;
        }
        case VXR_VER: {
            int n = VersionCode(FieldD(1));
            if (n >= kUnreadableFrom) {
                // A version this reader cannot read fails like a file that
                // cannot be opened, so the caller does not take it as read.
                Set_Error(2);
                return 0;
            }
            if (n > kExtensionAbove && mode_ < 2) ext_mode_ = true;
            return 1;
        }
        case VXR_EOV:
        case VXR_END:
            return 0;
        case VXR_SOU: return ReadSou();
        case VXR_PEN: return ReadPen();
        case VXR_SEN: return ReadSen();
        case VXR_YKIND: return ReadYkind();
        case VXR_YPOS: return ReadYpos();
        case VXR_YSIZE: return ReadYsize();
        case VXR_FONT: return ReadFont();
        case VXR_MOJISIZE: return ReadMojiSize();
        case VXR_MOJIANG: return ReadMojiang();
        case VXR_CMOJISIZE: return ReadCMojiSize();
        case VXR_CMOJIANG: return ReadCmojiang();
        case VXR_PMK: return ReadPmk();
        case VXR_PMSIZE: return ReadPmsize();
        case VXR_SYMBSIZE: return ReadSymbsize();
        case VXR_SYMBANG: return ReadSymbang();
        case VXR_SYSTEM:
            // The draft converter writes its image clip where the crop stands.
            draft_system_ = std::strcmp(Field(1), "VELDiN+") == 0;
            return 1;
        case VXR_PCOL:
        case VXR_PPAT:
        case VXR_BPOLYS:
        case VXR_BPOLYE:
        case VXR_PPATEX:
            return 1;
        // Figures this reader has no element for: counted, so that the read
        // does not pass for whole.
        case VXR_CLOTH:
            if (!skip_) CountUnread(kUnreadCloth);
            return 1;
        case VXR_POINT:
            if (!skip_) CountUnread(kUnreadPoint);
            return 1;
        case VXR_BIMG:
            if (!skip_) CountUnread(kUnreadBimg);
            return 1;
        case VXR_LINE: if (!skip_) ReadLine(); return 1;
        case VXR_ARC: if (!skip_) ReadArc(); return 1;
        case VXR_CIR: if (!skip_) ReadCir(); return 1;
        case VXR_PCIR: if (!skip_) ReadPCir(); return 1;
        case VXR_HIKI: if (!skip_) ReadHiki(); return 1;
        case VXR_SUNPO: if (!skip_) ReadSunpo(); return 1;
        case VXR_ASUNPO: if (!skip_) ReadASunpo(); return 1;
        case VXR_MOJI: if (!skip_) ReadMoji(); return 1;
        case VXR_CMOJI: if (!skip_) ReadCMoji(); return 1;
        case VXR_MARK: if (!skip_) ReadMark(); return 1;
        case VXR_SYMB: if (!skip_) ReadSymb(); return 1;
        case VXR_BPOINT: if (!skip_) ReadBPoint(); return 1;
        case VXR_BRECT: if (!skip_) ReadBRect(); return 1;
        case VXR_SETS: if (!skip_) SetStart(); return 1;
        case VXR_SETE: if (!skip_) SetEnd(); return 1;
        case VXR_SYMBS: if (!skip_) RealSymbStart(); return 1;
        case VXR_SYMBE: if (!skip_) RealSymbEnd(); return 1;
        case VXR_PIMG:
            if (skip_) return 1;
            // Images are read in extension mode only; in plain reading the
            // image is counted as left out.
            if (!ext_mode_) {
                CountUnread(kUnreadPimg);
                return 1;
            }
            return ReadImage();
        case VXR_POLYS: if (!skip_ && !cont_on_) PolyStart(); return 1;
        case VXR_POLYE:
            if (skip_) return 1;
            if (cont_on_)
                ContEnd();
            else
                PolyEnd();
            return 1;
        case VXR_CONTAS: if (!skip_) ReadConta(); return 1;
        case VXR_CONTAE: if (!skip_) ContEnd(); return 1;
        case VXR_CLRV: case VXR_WIDTHV: case VXR_SENEX: case VXR_FONTEX: case VXR_MOJISIZEHI:
        case VXR_FONTFLAG: case VXR_MOJIPNT: case VXR_CONTAH:
            if (!ext_mode_) return 1;
            switch (c) {
                case VXR_CLRV: return ReadClrv();
                case VXR_WIDTHV: return ReadWidthv();
                case VXR_SENEX: return ReadSenex();
                case VXR_FONTEX: return ReadFontex();
                case VXR_MOJISIZEHI: return ReadMojisizehi();
                case VXR_FONTFLAG: return ReadFontflag();
                case VXR_MOJIPNT: return ReadMojipnt();
                default: return ReadContah();
            }
        case VXR_FILLS: case VXR_FILLE: case VXR_FILL_CIR: case VXR_FILL_LINE: case VXR_FILL_ARC:
            // Filled areas are read in every mode: the writer writes them in
            // plain files too.
            if (skip_) return 1;
            switch (c) {
                case VXR_FILLS: return FillStart();
                case VXR_FILLE: return PolyEnd();
                case VXR_FILL_CIR: return ReadFillcrc();
                case VXR_FILL_LINE: return ReadFillline();
                default: return ReadFillarc();
            }
        default:
            if (skip_) return 1;
            // The draft converter's points (DOWN) have no record of this
            // reader; outside a polyline or contour they are counted.
            if (!poly_on_ && !cont_on_ && std::strcmp(Field(0), "DOWN") == 0) {
                CountUnread(kUnreadDown);
                return 1;
            }
            ReadCoordLine();
            return 1;
    }
}
