// UNITREGOUT and its job TLoop: thirteen steps from the case header through the
// one-building, site lands, units and attached buildings, applicants, registry
// office, date and client to the sealed ZMD file, driven by the progress meter.
// Refused runs (no path, no or wrong building, no units, an area that cannot
// be written, a failed write) are told to the user and leave no ZMD file.
#include "UnitReg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "DSelect.h"
#include "MeterDlg.h"
#include "RegCsv.h"
#include "array.h"
#include "buildingdb/buildingdb.h"
#include "buildingdb/estatefile.h"
#include "drawing/planegeom.h"
#include "hostenv/hostenv.h"
#include "jobinfo.h"
#include "panelbase.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// Caption of the progress dialog and of every message box this run shows.
constexpr const char* kCaption = "表+ 登記情報出力";

// Land category names, indexed by the land record's Chimok() code; WriteSite writes an empty
// category for any code outside 0 to 34.
const char* const kCategories[35] = {
    "変更無し", "宅地",       "鉱泉地", "田",       "畑",       "塩田",     "池沼",   "山林",   "牧場",
    "原野",     "墓地",       "境内地", "運河用地", "水道用地", "用悪水路", "ため池", "堤",     "井溝",
    "保安林",   "公衆用道路", "公園",   "雑種地",   "鉄道用地", "学校用地", "道路",   "道路敷", "国道",
    "県道",     "市道",       "区道",   "町道",     "村道",     "里道",     "水路",   "水路敷"};

// Code 0 gives 所有権 and 1 gives 貸借権; every other code, negative ones included, gives 地上権.
const char* SiteRight(int code) { return code == 0 ? "所有権" : code == 1 ? "貸借権" : "地上権"; }

// A floor text, its terminator included: the most an area text may take.
constexpr size_t kFieldSize = 256;

// An area as text with two decimals, independent of the locale; a value
// that rounds to zero has no sign. False for a value that is not finite or
// whose text does not fit its field: such an area is never written.
bool AreaText(double v, std::string& out) {
    // NaN and infinities are refused here, before any text is formed.
    if (!std::isfinite(v)) return false;
    char buf[kFieldSize];
    // One byte is held back so the text never takes the whole field; to_chars reports an error
    // when the text does not fit in the remaining 255 bytes.
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) return false;
    out.assign(buf, r.ptr);
    // Drops the sign of a negative zero: -0.004 becomes "-0.00", and since everything after the
    // sign is only '0' and '.', the result is "0.00".
    if (out[0] == '-' && out.find_first_not_of("0.", 1) == std::string::npos) out.erase(0, 1);
    return true;
}

// The message of an area that cannot be written, naming where it is.
std::string AreaProblem(const std::string& where) {
    // The caller supplies `where`, such as the site address or the building and floor from
    // ReadRecord.
    return "面積を出力できません（数値でないか、桁数が大きすぎます）。\n\n" + where +
           "\n\n登記情報の出力を中止しました。";
}

// Reads binder attribute `no` as text; anything past 255 bytes is lost.
std::string Attr(int no) {
    char buf[256] = {};
    TBinderAttrData().GetString(no, buf, sizeof buf);
    return buf;
}

// Reads `key` from the host profile section LEGAL_TOUT_1, with `def` when the key is absent; at
// most 255 bytes are kept.
std::string HostIni(const char* key, const char* def) {
    char buf[256] = {};
    XGETPRIVATEPROFILESTRING("LEGAL_TOUT_1", key, def, buf, sizeof buf);
    return buf;
}

// Units and attached buildings are both Type 2 records; only SubType tells them apart.
bool IsUnit(const ZR_HOUSE& h) { return h.Type == 2 && h.SubType == 0; }
bool IsAnnex(const ZR_HOUSE& h) { return h.Type == 2 && h.SubType == 1; }

// What a building record gives for one row group.
struct RecordTexts {
    std::string estateNo, location, houseNo, name, kind, structure;
    std::vector<std::string> floors;
    // Set only when FloorList fails; the Perform steps check it before writing and refuse the run
    // when it is set.
    std::string badArea;  // where an area cannot be written ("" when all can)
    // The pointers point into `floors` and stay valid only as long as this object is neither
    // changed nor destroyed.
    std::vector<const char*> FloorPointers() const {
        std::vector<const char*> p;
        for (const std::string& f : floors) p.push_back(f.c_str());
        return p;
    }
};

class TLoop : public TMeterLoop {
public:
    TLoop(ZRDB* db, const std::string& outputPath);
    int Step(short* percent, char* text, int textSize) override;

    // The message of a run refused or failed before its end; empty otherwise.
    const std::string& Problem() const { return problem_; }
    bool Finished() const { return finished_; }

private:
    // Bit flags for ReadRecord that choose which fields are read; fields left out stay empty.
    enum Fill { kEstate = 1, kLocation = 2, kHouseNo = 4, kName = 8, kKind = 16, kStructure = 32 };
    int Perform();
    // Empties `list` and fills it with the numbers of the records that match,
    // in database order.
    template <typename Match>
    void Collect(TDWordArray& list, Match match) {
        list.RemoveAll();
        ZRMAN* man = db_->GetMan();
        // An empty manager leaves the list empty without rewinding.
        if (man->Count() <= 0) return;
        man->Rewind();
        ZR_HOUSE h;
        // Reading stops at the first record with No -1, or when GetHouse fails.
        while (man->GetHouse(h) && h.No != -1)
            if (match(h)) list.Add(static_cast<uint32_t>(h.No));
    }
    // The floors are always read, whatever `fill` says.
    RecordTexts ReadRecord(int record, int fill);
    // The floor texts; false with the floor (as "2F", "B1F") whose area
    // cannot be written.
    bool FloorList(const ZR_HOUSE& floorsOf, std::vector<std::string>& list, std::string& badFloor);
    int WriteSite(int position);
    int WriteApplicants();
    // Ends the run with a message: 0.
    int Refuse(std::string problem) {
        problem_ = std::move(problem);
        return 0;
    }

    ZRDB* db_;
    std::string handOverPath_;
    // Current step of Perform, from 0 up to 12; the 12th step is the last.
    unsigned char state_ = 0;
    // Record number of the one-building. In case 1 it comes from the chosen unit's OneBuilding.
    short oneBuilding_ = -1;
    int siteCount_ = 0, siteCursor_ = 0;
    int unitCount_ = 0, unitCursor_ = 0;
    int annexCount_ = 0, annexCursor_ = 0;
    std::unique_ptr<RegCsv> writer_;
    // Case kind from the TYPK key. 1 means one chosen unit; any other value means every unit of
    // the chosen one-building.
    unsigned char caseIndex_ = 0;
    std::string registryOffice_;
    TDWordArray sites_, units_, annexes_;
    ZR_CALC calc_{};
    std::string problem_;
    bool finished_ = false;
};

// The constructor never throws a refusal. It stores the refusal in problem_, and the first Step
// then returns 0 before anything is written.
TLoop::TLoop(ZRDB* db, const std::string& outputPath) : db_(db), handOverPath_(dselect::HandOverPath()) {
    // The writer is created before the empty-path check, so Step always finds one.
    writer_ = std::make_unique<RegCsv>(outputPath.c_str());
    caseIndex_ = static_cast<unsigned char>(std::strtoul(HostIni("TYPK", "0").c_str(), nullptr, 10));
    if (outputPath.empty()) {
        problem_ = "出力ファイルが指定されていません。";
        return;
    }
    unsigned short chosen = 0;
    ZR_HOUSE record;
    // The chosen record number comes from the DSelect hand-over; an empty database, an unreadable
    // hand-over or a missing record all give the same message.
    if (!db_ || !dselect::ReadChosenRecord(chosen) || !db_->GetMan()->GetHouseAt(record, chosen)) {
        problem_ = "出力する建物が選択されていません。";
        return;
    }
    if (caseIndex_ == 1) {
        if (!IsUnit(record)) {
            problem_ = "選択された建物は区分建物ではありません。";
            return;
        }
        // Only the chosen unit is written. Its one-building still supplies the building rows.
        oneBuilding_ = record.OneBuilding;
        units_.Add(static_cast<uint32_t>(record.No));
    } else {
        // In this mode any Type 2 record, whether unit or attached, is refused as a one-building.
        if (record.Type == 2) {
            problem_ = "選択された建物は一棟の建物ではありません。";
            return;
        }
        oneBuilding_ = static_cast<short>(record.No);
        // Collects, in database order, every unit whose OneBuilding matches.
        Collect(units_, [this](const ZR_HOUSE& h) { return IsUnit(h) && h.OneBuilding == oneBuilding_; });
    }
    unitCount_ = units_.GetSize();
    if (unitCount_ == 0) {
        problem_ = "出力する区分建物がありません。";
        return;
    }
    ZrLndDB* lands = db_->GetLndDB();
    // Only land indexes below both Num() and kMax are looked at. A land counts as a site when
    // Attr() is nonzero, and its index is kept for WriteSite.
    for (int i = 0; i < lands->Num() && i < ZrLndDB::kMax; ++i) {
        ZrLndDat d;
        if (lands->GetDat(i, d) && d.Attr()) sites_.Add(static_cast<uint32_t>(i));
    }
    siteCount_ = sites_.GetSize();
}

bool TLoop::FloorList(const ZR_HOUSE& floorsOf, std::vector<std::string>& list, std::string& badFloor) {
    std::vector<short> ordinals;
    // Scans floors B10F to 60F, skipping 0, so the list runs from the lowest basement up to the
    // top floor.
    for (short o = -10; o <= 60; ++o)
        if (o != 0 && floorsOf.OrdToNo(o) != -1) ordinals.push_back(o);
    list.clear();
    for (short o : ordinals) {
        // Ordinal -1 becomes "B1F" and ordinal 2 becomes "2F".
        const std::string name = (o < 0 ? "B" + std::to_string(-o) : std::to_string(o)) + "F";
        ZR_FLOOR floor;
        floorsOf.GetFloorAt(floor, floorsOf.OrdToNo(o));
        std::string area;
        const int n = floor.GetExprsCount();
        // A floor with no expressions keeps an empty area text and is still listed.
        if (n >= 1) {
            floor.RewindExprs();
            double sum = 0.0;
            ZR_EXPR e;
            // The loop also stops early when GetExprs runs out before n.
            for (int i = 0; i < n && floor.GetExprs(e); ++i) sum += ZrCalcExprs(db_, e, calc_);
            // Mode 0: the registration rules cut a floor area below one
            // hundredth of a square metre (28.755 is written 28.75).
            if (!AreaText(__Round(sum, 2, 0), area)) {
                badFloor = name;
                return false;
            }
        }
        // The floor name is added only when there are two or more floors. One floor gives "45.30",
        // two give "1F 45.30" and "2F 38.10".
        list.push_back(ordinals.size() < 2 ? area : name + " " + area);
        // A name plus an area can go past the field even when the area alone fits.
        if (list.back().size() >= kFieldSize) {
            badFloor = name;
            return false;
        }
    }
    return true;
}

RecordTexts TLoop::ReadRecord(int record, int fill) {
    RecordTexts t;
    if (fill & kEstate) {
        // The estate number is looked up by record number in search 2. When no search handle is
        // opened, it stays empty.
        const long h = FUDOFINDSTART(2);
        char buf[256] = {};
        if (h) FUDOFINDID(h, record, buf);
        FUDOFINDEND(h);
        t.estateNo = buf;
    }
    ZR_HOUSE house;
    db_->GetMan()->GetHouseAt(house, record);
    if (const ZR_ATTR* a = house.GetAttr()) {
        if (fill & kLocation) t.location = Attr(150);
        if (fill & kHouseNo) t.houseNo = a->houseNo;
        if (fill & kName) t.name = a->name;
        if (fill & kKind) t.kind = a->kind;
        if (fill & kStructure) t.structure = a->structure[0] + a->structure[1] + a->structure[2];
    }
    ZR_HOUSE floorsOf;
    // A record whose FloorRef points elsewhere takes its floors from that record, but keeps its
    // own attributes.
    if (house.FloorRef == house.No)
        floorsOf = house;
    else
        db_->GetMan()->GetHouseAt(floorsOf, house.FloorRef);
    std::string badFloor;
    if (!FloorList(floorsOf, t.floors, badFloor)) {
        // The record as the user knows it: its house number, name or kind.
        const ZR_ATTR* a = house.GetAttr();
        // The first non-empty of house number, name and kind is used; when all are empty or there
        // are no attributes, the record number is used.
        std::string label = a ? (!a->houseNo.empty() ? a->houseNo
                                 : !a->name.empty()  ? a->name
                                                     : a->kind)
                              : "";
        if (label.empty()) label = "レコード番号 " + std::to_string(record);
        t.badArea = "建物：" + label + "\n階：" + badFloor;
    }
    return t;
}

int TLoop::WriteSite(int position) {
    ZrLndDat d;
    db_->GetLndDB()->GetDat(static_cast<int>(sites_[position]), d);
    // Chimok() is checked against both ends of the table before indexing.
    const char* category = d.Chimok() >= 0 && d.Chimok() < 35 ? kCategories[d.Chimok()] : "";
    std::string area;
    // Refused before writing, so no site row with a bad area reaches the file.
    if (!AreaText(d.Chiseki(), area)) return Refuse(AreaProblem(std::string("敷地：") + d.Address()));
    return writer_->Save_KBuild_S(d.Address(), category, area.c_str(), SiteRight(d.Right()));
}

int TLoop::WriteApplicants() {
    // Three applicant slots. Slot s reads attribute 20+s for the name field, 23+s for the address,
    // and 29+s and 32+s for the two halves of the share.
    for (int s = 0; s < 3; ++s) {
        unitreg::ApplicantName n;
        std::string address = Attr(23 + s);
        std::string share = Attr(29 + s);
        if (!share.empty()) {
            const std::string second = Attr(32 + s);
            // A share is written only when both halves are set: "3" and "1" become "3分の1". A
            // single half is dropped.
            share = second.empty() ? std::string() : share + "分の" + second;
        }
        const std::string field = Attr(20 + s);
        if (!field.empty()) n = unitreg::SplitApplicantName(field);
        if (!address.empty()) {
            std::vector<char> buf(address.begin(), address.end());
            // At least 256 bytes, and always one byte more than the address, for MKFOOTTIBANZS to
            // work in place; the last byte is then forced to a terminator.
            buf.resize(std::max<size_t>(buf.size() + 1, 256), '\0');
            MKFOOTTIBANZS(buf.data(), 0);
            buf.back() = '\0';
            address = buf.data();
        }
        // A slot without a name is skipped, even when it has an address or share. The first failed
        // Save_Set_Sinseinin ends the step with 0.
        if (!n.name.empty() &&
            !writer_->Save_Set_Sinseinin(address.c_str(), "", share.c_str(), n.name.c_str(), n.title.c_str(),
                                         n.representative.c_str()))
            return 0;
    }
    return writer_->Save_Out_Sinseinin();
}

int TLoop::Step(short* percent, char* text, int textSize) {
    if (textSize > 0) text[0] = '\0';
    // Returns 0 when there is no writer, when a problem is already set, when there are no units,
    // or when a started writer has lost its file. The meter dialog then ends with OK, and
    // UNITREGOUT shows the problem.
    if (!writer_ || !problem_.empty() || (state_ > 0 && !writer_->HasWriter()) || unitCount_ == 0) return 0;
    *percent = 100;
    static const char* const kTexts[13] = {"出力前処理中．．．",
                                           "棟建物情報出力中．．．",
                                           "敷地情報出力中．．．",
                                           "敷地情報出力中．．．",
                                           "区分建物情報出力中．．．",
                                           "区分建物情報出力中．．．",
                                           "区分建物附属情報出力中．．．",
                                           "区分建物附属情報出力中．．．",
                                           "申請人情報出力中．．．",
                                           "登記所情報出力中．．．",
                                           "日付情報出力中．．．",
                                           "依頼者情報出力中．．．",
                                           "終了処理中．．．"};
    // States past 12 show the last text. sjis::Cut shortens it to textSize-1 bytes, which keeps
    // multi-byte characters whole.
    const std::string shown = sjis::Cut(kTexts[state_ < 13 ? state_ : 12], textSize > 0 ? textSize - 1 : 0);
    if (textSize > 0) std::memcpy(text, shown.c_str(), shown.size() + 1);
    // Perform advances state_, so the state that ran is saved first. State 12 returning 0 is the
    // normal end, and only other zero results get the generic failure message, unless Refuse
    // already set one.
    const unsigned char state = state_;
    const int result = Perform();
    if (result == 0 && state != 12 && problem_.empty()) problem_ = "登記情報の出力に失敗しました。";
    return result;
}

int TLoop::Perform() {
    // Each call does one writer action and moves state_ on before writing. Steps 3, 5 and 7 repeat
    // once per site, unit and attached building, and steps 5 and 7 alternate while a unit has
    // attached buildings.
    switch (state_) {
        case 0:
            state_ = 1;
            return writer_->Save_Start(RegCsv::kDividedBuilding, caseIndex_);
        case 1: {
            state_ = 2;
            const RecordTexts t = ReadRecord(oneBuilding_, kLocation | kName | kStructure);
            if (!t.badArea.empty()) return Refuse(AreaProblem(t.badArea));
            const auto floors = t.FloorPointers();
            return writer_->Save_KBuild_T(t.location.c_str(), t.name.c_str(), t.structure.c_str(),
                                          static_cast<int>(floors.size()), floors.data());
        }
        case 2:
            siteCursor_ = 0;
            state_ = 3;
            // A building without site lands goes on to its units without site rows.
            return siteCount_ > 0 ? writer_->Save_KBuild_SCount(siteCount_) : 1;
        case 3:
            if (siteCursor_ < siteCount_) return WriteSite(siteCursor_++);
            state_ = 4;
            return 1;
        case 4:
            unitCursor_ = 0;
            state_ = 5;
            return writer_->Save_KBuild_KCount(unitCount_);
        case 5: {
            if (unitCursor_ >= unitCount_) {
                state_ = 8;
                return 1;
            }
            const int unit = static_cast<int>(units_[unitCursor_]);
            const RecordTexts t = ReadRecord(unit, kEstate | kHouseNo | kName | kKind | kStructure);
            if (!t.badArea.empty()) return Refuse(AreaProblem(t.badArea));
            const auto floors = t.FloorPointers();
            const int r = writer_->Save_KBuild_K(t.estateNo.c_str(), t.houseNo.c_str(), t.name.c_str(),
                                                 t.kind.c_str(), t.structure.c_str(),
                                                 static_cast<int>(floors.size()), floors.data(), "");
            // Attached buildings are collected again for each unit; their OwnerUnit must equal the
            // unit's record number.
            Collect(annexes_, [unit](const ZR_HOUSE& h) { return IsAnnex(h) && h.OwnerUnit == unit; });
            annexCount_ = annexes_.GetSize();
            ++unitCursor_;
            // A unit with no attached buildings stays in state 5 for the next unit.
            if (annexCount_ > 0) state_ = 6;
            return r;
        }
        case 6:
            annexCursor_ = 0;
            state_ = 7;
            return writer_->Save_KBuild_K_SubCount(annexCount_);
        case 7: {
            if (annexCursor_ >= annexCount_) {
                state_ = 5;
                return 1;
            }
            const RecordTexts t = ReadRecord(static_cast<int>(annexes_[annexCursor_]), kKind | kStructure);
            if (!t.badArea.empty()) return Refuse(AreaProblem(t.badArea));
            const auto floors = t.FloorPointers();
            // Attached buildings are marked 1, 2, 3 … within each unit.
            const std::string mark = std::to_string(annexCursor_ + 1);
            ++annexCursor_;
            return writer_->Save_KBuild_K_Sub(mark.c_str(), t.kind.c_str(), t.structure.c_str(),
                                              static_cast<int>(floors.size()), floors.data(), "");
        }
        case 8:
            state_ = 9;
            return WriteApplicants();
        case 9:
            state_ = 10;
            registryOffice_ = Attr(14);
            return writer_->Save_Toukisyo(registryOffice_.c_str());
        case 10:
            state_ = 11;
            // Falls back to the given date when the host profile has no DAY key.
            return writer_->Save_Day(HostIni("DAY", "2007/01/01").c_str());
        case 11:
            state_ = 12;
            return writer_->Save_Client(HostIni("ADR", "").c_str(), HostIni("NAM", "").c_str(),
                                        HostIni("TTL", "").c_str(), HostIni("TNM", "").c_str());
        default:
            // Save_End's result is ignored. The 0 returned here ends the loop, and finished_ tells
            // the caller that the run was complete.
            writer_->Save_End();
            finished_ = true;
            return 0;
    }
}

}  // namespace

namespace unitreg {

ApplicantName SplitApplicantName(const std::string& field) {
    ApplicantName out;
    // A separator moves to the next part. The third separator ends the scan, so "山田/社長/鈴木/x" keeps
    // "山田", "社長" and "鈴木" and drops "x".
    std::string* parts[3] = {&out.name, &out.title, &out.representative};
    int part = 0;
    for (size_t i = 0; i < field.size();) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        // A lead byte counts as two bytes only when its trail byte exists. A lone last lead byte
        // is copied as a single byte.
        const bool lead = sjis::IsLead(c) && i + 1 < field.size();
        const bool separator = c == '/' || (lead && field.compare(i, 2, "／") == 0);
        if (separator) {
            if (++part == 3) break;
            i += lead ? 2 : 1;
            continue;
        }
        parts[part]->append(field, i, lead ? 2 : 1);
        i += lead ? 2 : 1;
    }
    return out;
}

}  // namespace unitreg

extern "C" int UNITREGOUT(ZRDB* db, owl::TWindow* parent) {
    try {
        // The whole stored path: the writer refuses one that does not fit, where
        // a cut one would send the case to another file.
        const std::string path = dselect::ReadLegalFile(3);
        std::string problem;
        bool ok = false;
        {
            // The job, and the writer it owns, is destroyed at the end of this block, before any
            // message box is shown.
            TLoop job(db, path);
            ok = RunMeterDialog(parent, &job, kCaption);
            // The dialog also ends with OK when a job is refused, so a problem is looked for only
            // when the run did not reach its end.
            if (ok && !job.Finished()) problem = job.Problem();
        }
        if (!problem.empty())
            DLGX_MESSAGEBOX(parent ? parent->GetHandle() : nullptr, problem.c_str(), kCaption,
                            MB_OK | MB_ICONEXCLAMATION);
        // 0 only when the dialog ended with Cancel, as it does after 中止.
        return ok ? 1 : 0;
    } catch (...) {
        // The run broke off: the user is told. The result stays 1, as for
        // every run the user did not abort.
        try {
            DLGX_MESSAGEBOX(parent ? parent->GetHandle() : nullptr,
                            "登記情報の出力中に予期しないエラーが発生しました。\n出力は中止されました。",
                            kCaption, MB_OK | MB_ICONSTOP);
        } catch (...) {
        }
        // Any exception from the run, the dialog or the first message box ends up here. A second
        // failure while telling the user is swallowed, so nothing escapes the C entry point.
        return 1;
    }
}
