// Writes a metafile with Debian's libEMF (an independent writer of the format),
// for the tests only: poly-polygon, ellipse, arcs, rectangle under a null brush,
// an italic font and a centred wide text, then a world transform and himetric.
#include <emf.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    RECT frame{0, 0, 4000, 3000};
    HDC dc = CreateEnhMetaFileA(0, argv[1], &frame, nullptr);
    if (!dc) return 1;
    POINT pts[7] = {{0, 0}, {10, 0}, {10, 10}, {20, 0}, {30, 0}, {30, 9}, {20, 9}};
    INT counts[2] = {3, 4};
    PolyPolygon(dc, pts, counts, 2);                    // filled: no brush selected yet
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 100, 100, 200, 150);                    // circle of radius 50
    Arc(dc, 0, 0, 100, 100, 100, 50, 100, 50);          // start equals end: full circle
    Arc(dc, 0, 0, 100, 90, 100, 45, 0, 45);             // not round enough: nothing
    MoveToEx(dc, 0, 0, nullptr);
    ArcTo(dc, 0, 0, 100, 100, 100, 50, 0, 50);          // line and arc
    Rectangle(dc, 0, 0, 50, 50);                        // outline polygon
    HFONT font = CreateFontA(40, 0, 0, 0, 400, TRUE, 0, 0, 0, 0, 0, 0, 0, "Mincho");
    SelectObject(dc, font);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    const WCHAR text[] = {'A', 'B', 'C', 0};
    ExtTextOutW(dc, 50, 60, 0, nullptr, text, 3, nullptr);
    XFORM twice{2, 0, 0, 2, 0, 0};
    SetWorldTransform(dc, &twice);
    Ellipse(dc, 0, 0, 20, 20);                          // radius 20 after the transform
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
    return 0;
}
