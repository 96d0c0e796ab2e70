// Page set-up from the header records: the paper from ZUMEN, the page matrix
// from LAY (at once for an equal scale, deferred otherwise) and the reader
// matrix, its inverse, that takes file coordinates to drawing coordinates.
#include "vxr/vxr102.h"

int VxrRead102::ReadZumen() {
    RECTX area(FieldD(2), FieldD(3), FieldD(4), FieldD(5));
    psw_->SetPAreaMax(area);
    std::string name;
    if (PAPER::MakeName(FieldD(4), FieldD(5), name, true, 0.1)) psw_->PaperName(name);
    return 1;
}

int VxrRead102::ReadZumen3() {
    double w = 0, h = 0;
    if (paper_ && PAPER::Get(paper_->Name(), w, h) && w > 10 && w < 10000 && h > 10 && h < 10000)
        psw_->SetPAreaMax(RECTX(0, 0, w, h));
    return 1;
}

namespace {

// The page matrix of a LAY record: swap the axes, move by minus the origin,
// turn, zoom by 1000 / s1 when s1 > 0, move by the offset.
MTRX LayMatrix(double x0, double y0, double ang, double s1, double px, double py) {
    MTRX m;
    m.Axis();
    m.Move(-x0, -y0);
    m.Turn(ang);
    if (s1 > 0) m.Zoom(1000.0 / s1);
    m.Move(px, py);
    return m;
}

}  // namespace

bool VxrRead102::KeepLayMatrix(MTRX& m) {
    double s1 = FieldD(6), s2 = FieldD(7);
    m = LayMatrix(FieldD(3), FieldD(4), FieldD(5), s1, FieldD(8), FieldD(9));
    if (!F_ISZERO(s1 - s2)) {
        if (!has_unequal_) mtrx_unequal_ = m, has_unequal_ = true;
        return true;
    }
    if (F_ISZERO(1 - s1)) {
        if (!has_scale1_) mtrx_scale1_ = m, has_scale1_ = true;
        return true;
    }
    return false;
}

int VxrRead102::ReadLay() {
    MTRX m;
    if (page_fixed_ || KeepLayMatrix(m)) return 1;
    RECTX area = psw_->GetPAreaMax();
    psw_->SetUPMtrxPRect(m, area, 0);
    mtrx_no_ = dem_->AddMtrx(m);
    dem_->Cur().page = static_cast<uint16_t>(psw_->Page() + 1);
    if (mtrx_no_ != 0) {
        PT poly[5] = {{area.x1, area.y1}, {area.x2, area.y1}, {area.x2, area.y2}, {area.x1, area.y2}, {area.x1, area.y1}};
        uint16_t no = psw_->MtrxAreaAdd(poly, 5, m, psw_->Page(), mtrx_no_, 0);
        if (sdb_) sdb_->AddDivBlk(0, mtrx_no_, static_cast<uint16_t>(psw_->Page() + 1), no, dem_, 0, 0);
    }
    rmtrx_ = m.Inverse();
    page_fixed_ = true;
    return 1;
}

int VxrRead102::ReadLay1() {
    MTRX m;
    if (page_fixed_ || KeepLayMatrix(m)) return 1;
    psw_->SetUPMtrxPRect(m, psw_->GetPAreaMax(), 0);
    rmtrx_ = m.Inverse();
    page_fixed_ = true;
    return 1;
}

int VxrRead102::ReadLay2() {
    if (page_fixed_) return 1;
    psw_->SetUPMtrxPRect(MTRX(), psw_->GetPAreaMax(), 0);
    rmtrx_.Identity();
    paper_area_ = true;
    page_fixed_ = true;
    return 1;
}

void VxrRead102::FixPendingPage() {
    // Kept as the format's readers have always chosen: the scale-1 matrix only
    // when an unequal-scale one was seen, otherwise the unequal-scale slot
    // (the identity when none was kept).
    MTRX m = has_unequal_ ? mtrx_scale1_ : mtrx_unequal_;
    psw_->SetUPMtrxPRect(m, psw_->GetPAreaMax(), 0);
    if (type_ == 1) mtrx_no_ = dem_->AddMtrx(m);
    rmtrx_ = m.Inverse();
    page_fixed_ = true;
    page_pending_ = false;
}
