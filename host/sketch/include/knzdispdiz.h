// sketchfilter: the display conditions of the sketch, the parts, parcel
// numbers and point names the sketch shows. A part the binder does not hold is
// refused, and so is one the test fixture marks (RefuseParts), so callers can
// see how they handle a refusal.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

class TBCooNs;

class TKnzDispDiz {
public:
    explicit TKnzDispDiz(TBCooNs* bd = nullptr) : bd_(bd) {}
    void SetBinder(TBCooNs* bd) { bd_ = bd; }

    // Adds a part to the shown ones; FALSE when it is refused. A part already
    // shown is accepted and kept once.
    BOOL AddPart(DWORD part);
    void ClearPart() { parts_.clear(); }
    int GetPartCnt() const { return static_cast<int>(parts_.size()); }
    // The i-th shown part, counted from 1; 0 outside.
    DWORD GetPartNo(int i) const;

    // Parcel numbers (land-number handles) and point names picked for display.
    void AddTiban(DWORD tiban) { tiban_.push_back(tiban); }
    void ClearTiban() { tiban_.clear(); }
    int GetTibanCnt() const { return static_cast<int>(tiban_.size()); }
    void AddTenmei(const std::string& name) { tenmei_.push_back(name); }
    void ClearTenmei() { tenmei_.clear(); }
    int GetTenmeiCnt() const { return static_cast<int>(tenmei_.size()); }

private:
    TBCooNs* bd_;
    std::vector<DWORD> parts_;
    std::vector<DWORD> tiban_;
    std::vector<std::string> tenmei_;
};

namespace sketchfilter {
// Parts every display condition refuses from now on (the fixture's marks);
// an empty list refuses none.
void RefuseParts(const std::vector<DWORD>& parts);
}  // namespace sketchfilter
