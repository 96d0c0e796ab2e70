// The sketch's display conditions over the binder's parts.
#include <algorithm>

#include "binderdata.h"
#include "knzdispdiz.h"

namespace {

// A function-local static, so one refused list is shared by every TKnzDispDiz for the life of the
// program; RefuseParts replaces it whole.
std::vector<DWORD>& Refused() {
    static std::vector<DWORD> parts;
    return parts;
}

}  // namespace

namespace sketchfilter {
void RefuseParts(const std::vector<DWORD>& parts) { Refused() = parts; }
}  // namespace sketchfilter

// The checks run in order: zero handle, no binder or a part the binder cannot find, then the
// refused list. A part already held still returns TRUE but is not appended again.
BOOL TKnzDispDiz::AddPart(DWORD part) {
    if (part == 0 || !bd_ || !bd_->model().FindPart(part)) return FALSE;
    const std::vector<DWORD>& refused = Refused();
    if (std::find(refused.begin(), refused.end(), part) != refused.end()) return FALSE;
    if (std::find(parts_.begin(), parts_.end(), part) == parts_.end()) parts_.push_back(part);
    return TRUE;
}

DWORD TKnzDispDiz::GetPartNo(int i) const {
    return i >= 1 && i <= GetPartCnt() ? parts_[static_cast<size_t>(i - 1)] : 0;
}
