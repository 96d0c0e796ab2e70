// The page window's mapping between paper coordinates (millimetres, y up) and
// its device pixels (y down, origin at the top left of the paper area). The
// window itself is not modelled; the pixels per millimetre are a setting.
#pragma once
#include "drawing/pageview.h"

// Pixels per paper millimetre of every page window (4 by default).
inline double& PageDevicePixelsPerMm() {
    static double k = 4.0;
    return k;
}

// Paper point -> device pixel.
inline MTRX PageToDevice(const XPSW& psw) {
    const double k = PageDevicePixelsPerMm();
    const RECTX a = psw.GetPAreaMax();
    return MTRX(k, 0, 0, -k, -a.x1 * k, a.y2 * k);
}

// Device pixel -> paper point.
inline MTRX DeviceToPage(const XPSW& psw) { return ~PageToDevice(psw); }
