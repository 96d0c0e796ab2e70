// The binder's point index (TZa): the points of the open binder's survey
// data, walked from the first, with their numbers, names and coordinates.
// A point handle is a 32-bit value, 0 for none.
#pragma once
#include "win/types.h"

class TBCooNs;

class TZa {
public:
    explicit TZa(TBCooNs* bd);
    // The first point, and the point after `point`; 0 at the end.
    DWORD FindFirst() const;
    DWORD FindNext(DWORD point) const;
    // The coordinate state of a point: 2 when it has both coordinates, 0
    // when it has none (or is no point).
    int CheckXY(DWORD point) const;
    bool HasNo(DWORD point) const;
    unsigned long GetNo(DWORD point) const;  // 0 when it has none
    bool HasName(DWORD point) const;
    // The name and the full name into `out` (`size` bytes with the
    // terminator, cut at a character); false and "" when there is none.
    bool GetName(DWORD point, char* out, int size) const;
    bool GetFullName(DWORD point, char* out, int size) const;
    // The point's two coordinates, first then second; false when it has none.
    bool GetXY(DWORD point, double* first, double* second) const;

private:
    TBCooNs* bd_;
};
