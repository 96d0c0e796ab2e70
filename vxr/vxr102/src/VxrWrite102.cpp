// The VXR writer's run: taking the drawing apart, preparing a run (conditions,
// name tables, mapping table), the output budget, the output layers, the
// header and the order of the sections, ending with END and putting the file
// in place.
#include "vxr/vxrwrite102.h"

#include <algorithm>
#include <cstring>

#include "hostenv/hostenv.h"
#include "vxr/format.h"
#include "vxr/imagekit.h"
#include "win/sjis.h"
#include "win/winapi.h"

// The default writer has no drawing: initmaster leaves zumen_ and every database pointer null, and
// the base starts with error code 1. Only a Set that finds everything it needs clears that code,
// through Clear_Error.
VxrWrite102::VxrWrite102() { initmaster(); }

// mode_ is stored after Set and before any Run. init reads it to choose between writing the
// temporary file only (mode 2 and up) and the CADOUT or SXFOUT mapping table.
VxrWrite102::VxrWrite102(ZUMEN* drawing, unsigned short type, const RECTX& rect, const MTRX& out,
                         const MTRX& paper, const char* image_folder, int mode) {
    initmaster();
    Set(drawing, type, rect, out, paper, image_folder);
    mode_ = mode;
}

VxrWrite102::~VxrWrite102() { finish(); }

// Calling finish here also drops the name tables, conditions, map and attribute manager of an
// earlier run. A reused writer therefore starts with none of them.
void VxrWrite102::initmaster() {
    ext_ = 1;
    zumen_ = nullptr;
    type_ = 0;
    dem_ = nullptr;
    psw_ = nullptr;
    drw_ = nullptr;
    sdb_ = nullptr;
    shdb_ = nullptr;
    finish();
    image_folder_.clear();
    mode_ = 0;
    layers_.clear();
}

int VxrWrite102::Get_Error(char* text) {
    if (text) text[0] = '\0';
    return VxrWrite102Base::Get_Error(text);
}

// The frame and both matrices are stored with their inverses before any check, so they are kept
// even when the drawing is refused. The method returns 1 only when each database the type needs is
// present: type 1 needs the SDB, type 2 the SHDB (which also serves as sdb_), and other types need
// neither. On any failure the error code stays as it was, since Clear_Error is reached only at the
// end.
int VxrWrite102::Set(ZUMEN* drawing, unsigned short type, const RECTX& rect, const MTRX& out,
                     const MTRX& paper, const char* image_folder) {
    zumen_ = drawing;
    type_ = type;
    rect_ = rect;
    out_mtrx_ = out;
    out_inv_ = out.Inverse();
    paper_mtrx_ = paper;
    paper_inv_ = paper.Inverse();
    if (!drawing) return 0;
    dem_ = drawing->GetDEM();
    psw_ = drawing->GetXPSW();
    drw_ = drawing->GetDEMDRW();
    if (!dem_ || !psw_ || !drw_) return 0;
    sdb_ = nullptr;
    shdb_ = nullptr;
    if (type == 1) {
        sdb_ = drawing->GetSDB();
        if (!sdb_) return 0;
    } else if (type == 2) {
        shdb_ = drawing->GetSHDB();
        if (!shdb_) return 0;
        sdb_ = shdb_;
    }
    if (image_folder) image_folder_ = image_folder;
    Clear_Error();
    return 1;
}

// Builds the per-run tables in order. It returns 0 only when an error is already set. Run does not
// use that result; it checks IsOk and cond_ afterwards instead.
int VxrWrite102::init() {
    if (!IsOk()) return 0;
    finish();
    // The page switch's page plus one, truncated to 8 bits. For types other than 2, WalkBlock
    // keeps only blocks on this page.
    page_ = static_cast<uint8_t>(psw_->Page() + 1);
    if (sdb_) {
        // Symbol and line-name tables are built only when there is a symbol database, that is for
        // types 1 and 2.
        symnames_ = std::make_unique<MakeTblc>(sdb_->NameFile().c_str());
        slnnames_ = std::make_unique<MakeTblc>(GetSlnFileName().c_str());
    }
    cond_ = std::make_unique<VXRJKN_WRITE>();
    if (image_folder_.empty()) {
        // The drive and folder of the output path.
        const std::string& p = cond_->path;
        // Stepping by sjis::CharLen keeps a double-byte character whose second byte equals a
        // backslash from being taken as a separator. cut ends at the last real separator, so
        // "C:\out\a.vxr" gives "C:\out". A path without any separator leaves the folder empty.
        size_t cut = std::string::npos;
        for (size_t i = 0; i < p.size(); i += sjis::CharLen(p, i))
            if (p[i] == '\\' || p[i] == '/') cut = i;
        if (cut != std::string::npos) image_folder_ = p.substr(0, cut);
    }
    // The existing file stays until the new one is complete (writefinish).
    if (mode_ >= 2) {
        // With ext_ 0 the header writes version 1.01 and the fixed layer set. No mapping table or
        // attribute manager is loaded in these modes.
        ext_ = 0;
        return 1;
    }
    ext_ = 1;
    char folder[MAX_PATH] = {};
    // The mapping table comes from a .DIZ file in the folder XS_GETPATH returns for 13: CADOUT.DIZ
    // in mode 0, SXFOUT.DIZ otherwise. A nonzero Load result drops the table, and WriteHeader then
    // falls back to the fixed layers.
    if (XS_GETPATH(sizeof folder, folder, 13) > 0) {
        const std::string diz = std::string(folder) + "\\" + (mode_ == 0 ? "CADOUT" : "SXFOUT") + ".DIZ";
        map_ = std::make_unique<SxfCadInfo>(drw_, diz.c_str(), 0);
        if (map_->Load(nullptr) != 0) map_.reset();
    }
    // GetBunrui needs attrmng_. Without it every block's class is 0, and GetInfLoop uses the
    // elements' own layers.
    if (type_ == 2 && shdb_) attrmng_ = std::make_unique<AttrMng>(nullptr, nullptr, 800);
    return 1;
}

// Resets the per-run figure state and counters. Clipping is on when there are no conditions. The
// rotation offset and angle come from the conditions only while clipping is on; otherwise they
// stay off and zero.
void VxrWrite102::initparam() {
    attr_.init();
    expand_ = false;
    expanding_.clear();
    refused_symbols_ = 0;
    left_out_ = 0;
    undefined_refs_ = 0;
    figure_dem_ = dem_;
    figure_ = nullptr;
    rot_offset_ = false;
    rot_angle_ = 0;
    kept_pen_ = 1;
    clip_ = cond_ ? cond_->clip : true;
    if (clip_ && cond_) {
        rot_offset_ = cond_->rot_offset;
        rot_angle_ = cond_->rot_angle;
    }
    // Copies the drawing's pitch rows 1 to 7, three values each.
    for (int t = 1; t <= 7; ++t)
        for (int i = 0; i < 3; ++i) pitch_[t][i] = drw_->Pitches().Get(t, i);
    arrow_radius2_ = drw_->Arrow().radius * 2;
    arrow_first_ = drw_->Arrow().first_size;
}

void VxrWrite102::finish() {
    symnames_.reset();
    slnnames_.reset();
    cond_.reset();
    map_.reset();
    attrmng_.reset();
}

// The order matters. writeinit needs the path from the conditions that init builds. DiskFree reads
// the path writeinit stored. GetInfLoop must fill layers_ before WriteHeader names the layers.
// Sections stop at the first failure.
int VxrWrite102::Run() {
    if (!IsOk()) return 0;
    init();
    if (!IsOk() || !cond_ || !writeinit(cond_->path.c_str())) {
        finish();
        return 0;
    }
    initparam();
    DiskFree();
    GetInfLoop();
    int ok = 1;
    // A line too long for the format fails the run with the code of its
    // section.
    auto section = [&](int code) {
        long_line_code_ = code;
        figure_ = nullptr;
    };
    // Set_Error keeps the first code. If WriteText has already failed with 8 (budget) inside
    // WriteSymTbl, the later Set_Error(4) leaves 8 as the reported code.
    section(3);
    if (!WriteHeader("")) {
        Set_Error(3);
        ok = 0;
    } else if (section(4), !WriteSymTbl()) {
        Set_Error(4);
        ok = 0;
    } else if (section(5), !WriteZukei()) {
        Set_Error(5);
        ok = 0;
    } else {
        // BaseWriteEnd always returns 1. A failed END line shows only through the error code,
        // which the following IsOk reads.
        BaseWriteEnd();
        // END and the close must both succeed before the file replaces the
        // target; otherwise the target is left as it was.
        ok = IsOk() && writefinish(true) ? 1 : 0;
    }
    // After a commit out_ is already reset, and this returns 0 at once. On the failing paths it
    // discards the buffer and the temporary file.
    writefinish(false);
    finish();
    figure_ = nullptr;
    // The counters are logged whether or not the run succeeded.
    if (left_out_ > 0)
        vxr::LogEntry("VXR102WRITEFILE: " + std::to_string(left_out_) +
                      " figures are left out: a coordinate or size of theirs is not a finite number");
    if (refused_symbols_ > 0)
        vxr::LogEntry("VXR102WRITEFILE: " + std::to_string(refused_symbols_) +
                      " symbol references are left out: their definition refers to itself, directly or "
                      "through other symbols, or they nest more than " +
                      std::to_string(kMaxSymDepth) + " deep");
    if (undefined_refs_ > 0)
        vxr::LogEntry(
            "VXR102WRITEFILE: " + std::to_string(undefined_refs_) +
            " symbol or plot-mark references are written without their figures: the drawing holds no "
            "definition for them");
    return ok;
}

// Skips blocks that are deleted, undone, marked as referee or empty. Type 2 walks every page;
// other types walk only page_.
bool VxrWrite102::WalkBlock(uint16_t blk) const {
    const DEMBLOCK* b = dem_->Block(blk);
    if (!b || b->deleted || b->undo_deleted || b->referee || b->elems.empty()) return false;
    return type_ == 2 || b->page == page_;
}

namespace {

// The element groups a writer walks, in order.
std::vector<uint16_t> WalkGroups(const DEM& dem) {
    // The upper bound is summed as unsigned, so a range ending past 0xFFFF does not wrap. The g <=
    // 0xFFFF bound keeps the cast to uint16_t exact.
    std::vector<uint16_t> out;
    const unsigned last = static_cast<unsigned>(dem.FirstExtGrp()) + dem.ExtGrpCount();
    for (unsigned g = dem.FirstSysGrp(); g < last && g <= 0xFFFF; ++g) {
        // The gap between the last system group and the first extension group is skipped, as are
        // groups 9 to 12 and 14.
        if (g > dem.LastSysGrp() && g < dem.FirstExtGrp()) continue;
        if (g == 9 || g == 10 || g == 11 || g == 12 || g == 14) continue;
        out.push_back(static_cast<uint16_t>(g));
    }
    return out;
}

}  // namespace

// Collects the layer keys the header will name. A type 2 block with a mapped class adds that
// class's key and skips its elements. Any other block adds 10000 plus each shown element's layer.
// Only groups whose display switch is 1 are walked.
void VxrWrite102::GetInfLoop() {
    layers_.clear();
    // Keeps each key once, in the order it was first seen, by a linear search.
    auto add = [this](uint32_t key) {
        if (std::find(layers_.begin(), layers_.end(), key) == layers_.end()) layers_.push_back(key);
    };
    for (uint16_t g : WalkGroups(*dem_)) {
        if (dem_->GrpDispSw(g) != 1) continue;
        dem_->RenewBlkList(g);
        DEMGRP grp(*dem_, g);
        for (size_t i = 0; i < grp.Count(); ++i) {
            const uint16_t blk = grp.Block(i);
            if (!WalkBlock(blk)) continue;
            if (type_ == 2 && map_) {
                uint32_t key = 0;
                const uint16_t cls = GetBunrui(blk);
                if (cls != 0 && map_->ClassLayer(cls, &key)) {
                    add(key);
                    continue;
                }
            }
            for (const DEMELM& e : dem_->Block(blk)->elems) {
                if (e.deleted || !e.displayable) continue;
                // The layer folds into 1 to 16: layer 5 gives key 10005, and both layer 17 and
                // layer 0 give 10001.
                const int layer = e.attr.layer % 17;
                add(10000u + static_cast<uint32_t>(layer == 0 ? 1 : layer));
            }
        }
    }
    // rank strips the 10000 offset so element keys sort among class keys by number. For example,
    // class key 3 and element key 10002 rank 3 and 2, so 10002 comes first.
    auto rank = [](uint32_t key) { return key > 10000 ? key - 10000 : key; };
    for (size_t i = 0; i + 1 < layers_.size(); ++i)
        for (size_t j = i + 1; j < layers_.size(); ++j)
            if (rank(layers_[j]) < rank(layers_[i])) std::swap(layers_[i], layers_[j]);
}

int VxrWrite102::WriteHeader(const char* paper) {
    // The version is written in hundredths, so 103 becomes VER,1.03.
    if (!BaseWriteVersion(ext_ ? 103 : 101)) return 0;
    if (!BaseWriteSysmtem()) return 0;
    if (!BaseWriteZumen(paper, rect_)) return 0;
    // The layer transform is derived here. The origin is where the output matrix's inverse takes
    // (0,0). A swapped matrix loses a quarter turn from its angle. The scale is 1000 over D (D 2
    // gives 500), and 1000 when D is zero.
    const PT origin = out_inv_.Apply(PT(0, 0));
    const bool swap = out_mtrx_.IsSwap();
    double angle = out_mtrx_.Angle();
    if (swap) angle -= F_PI / 2;
    const double d = out_mtrx_.D();
    const double scale = F_ISZERO(d) ? 1000.0 : 1000.0 / d;
    // Without the extension or a map, 17 layers numbered 1 to 17 are written, each with a fixed
    // name followed by its number.
    if (!ext_ || !map_) {
        for (int i = 1; i <= 17; ++i) {
            const std::string name = "レイヤー" + std::to_string(i);
            if (!BaseWriteLay(swap, i, name.c_str(), origin, angle, scale, scale, PT(0, 0))) return 0;
        }
        return 1;
    }
    // Layer numbers follow positions in layers_. A key with a null or empty name leaves its number
    // unused instead of shifting the later layers.
    for (size_t i = 0; i < layers_.size(); ++i) {
        const uint32_t key = layers_[i];
        // Keys below 10001 are class keys named by ClassLayerName. Element keys go to LayerName
        // with 10001 taken off, so 10001 reads LayerName(0).
        const char* name =
            key < 10001 ? map_->ClassLayerName(key) : map_->LayerName(static_cast<int>(key - 10001));
        if (!name || !*name) continue;
        if (!BaseWriteLay(swap, static_cast<int>(i + 1), name, origin, angle, scale, scale, PT(0, 0)))
            return 0;
    }
    return 1;
}

namespace {

// A 1-based lookup: n 1 reads the first entry. n 0, n past the table, or no table at all give 0.
int Mapped(const std::array<int32_t, VXRJKN_WRITE::kTableSize>* table, unsigned short n) {
    if (n == 0 || !table) return 0;
    if (n > table->size()) return 0;
    return (*table)[n - 1];
}

}  // namespace

// Each lookup reads its own table in the run's conditions. Once finish has reset cond_, all four
// return 0.
int VxrWrite102::ChgPenNo(unsigned short n) const { return Mapped(cond_ ? &cond_->pen : nullptr, n); }
int VxrWrite102::ChgPltNo(unsigned short n) const { return Mapped(cond_ ? &cond_->mark : nullptr, n); }
int VxrWrite102::ChgSymNo(unsigned short n) const { return Mapped(cond_ ? &cond_->symb : nullptr, n); }
int VxrWrite102::ChgSlnNo(unsigned short n) const { return Mapped(cond_ ? &cond_->sln : nullptr, n); }

// Gives a type 2 block its class from the first survey entry for that block. It uses the attribute
// manager's number when that is not negative, otherwise the survey's own classification. It
// returns 0 when no entry matches or the type, SHDB or manager is missing, and GetInfLoop treats 0
// as no class.
uint16_t VxrWrite102::GetBunrui(uint16_t block) const {
    if (type_ != 2 || !shdb_ || !attrmng_) return 0;
    for (const SHDBSURVEY& s : shdb_->Survey()) {
        if (s.block != block) continue;
        const int cls = attrmng_->D_GetPattrNo(s.attr);
        return cls >= 0 ? static_cast<uint16_t>(cls) : s.classification;
    }
    return 0;
}

namespace {

// What the last write of this process left out, for the host's report
// (writes do not overlap: the imaging kit is process-wide).
VXR102WRITECOUNTS g_write_counts;

}  // namespace

// Copies the counts of the latest VXR102WRITEFILE. They are all zero when that call could not
// build its writer or threw during the run.
extern "C" void VXR102LASTWRITE(VXR102WRITECOUNTS* out) {
    if (out) *out = g_write_counts;
}

// Returns 11 when the writer cannot be built, leaving message untouched. It returns 9, with the
// matching text, when the run throws. Otherwise it returns the writer's error code and fills
// message with that code's text.
extern "C" int VXR102WRITEFILE(ZUMEN* drawing, unsigned short type, RECTX& rect, MTRX& out, MTRX& paper,
                               const char* image_folder, int mode, char* message) {
    // Resetting first ensures a failed call never reports the previous call's counts.
    g_write_counts = VXR102WRITECOUNTS{};
    std::unique_ptr<VxrWrite102> writer;
    try {
        writer = std::make_unique<VxrWrite102>(drawing, type, rect, out, paper, image_folder, mode);
    } catch (...) {
        return 11;
    }
    try {
        LoadImageKit();
        writer->Run();
        FreeImageKit();
        // The counts are read only after Run has returned; a throw skips them and leaves the
        // zeroed counts in place.
        g_write_counts.left_out_figures = writer->LeftOutFigures();
        g_write_counts.refused_symbols = writer->RefusedSymbols();
        g_write_counts.undefined_references = writer->UndefinedReferences();
        return writer->Get_Error(message);
    } catch (...) {
        FreeImageKit();
        // The temporary file is dropped with the writer; the target is kept.
        if (message) std::strcpy(message, "書き込みに失敗しました。");
        return 9;
    }
}
