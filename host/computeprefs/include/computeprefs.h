// The calculation-condition dialogs of the host. The notes hand them the open
// binder's condition block before they open; the call is recorded.
#pragma once

class TJyouken;

void SETJYOUKENPTR(TJyouken* conditions);
// The block handed last; null before any.
TJyouken* GETJYOUKENPTR();

namespace owl {
class TWindow;
}

// The condition dialogs on the block handed last. Each is recorded under its
// name and answers the result scripted for it (0, Cancel, by default).
int SETCALCOMJKN(owl::TWindow* window);     // coordinate rounding
int SETCALPGNJKN(owl::TWindow* window);     // traverse
int SETCALAREAJKN(owl::TWindow* window);    // area
int SETCALSANJKN(owl::TWindow* window);     // triangles
int KIJUNJYOUKEN(owl::TWindow* window);     // control points
int SETCALKJNTNGJKN(owl::TWindow* window);  // distance correction
int SETCALPRIJKN(owl::TWindow* window);     // printing
int JISANDLG(owl::TWindow* window);         // automatic triangles
int KAKUTIFUGODLG(owl::TWindow* window);    // parcel-number signs
