// Writes a metafile record by record with Debian's libUEMF (an independent
// writer of the format), for the tests only: what libEMF cannot make - a
// poly-polyline, a chord and a pie - plus a vertical Mincho italic text aligned
// right, a solid brush, a turned and a scaled world transform, and a mapping.
#include <uemf.h>
#include <uemf_utf.h>

#include <cstdlib>
#include <cstring>

namespace {

EMFTRACK* et = nullptr;
EMFHANDLES* eht = nullptr;

void Put(char* rec) { emf_append(reinterpret_cast<U_ENHMETARECORD*>(rec), et, U_REC_FREE); }

U_RECTL Box(int l, int t, int r, int b) { return rectl_set(pointl_set(l, t), pointl_set(r, b)); }

// UTF-8 (u8 literals stay UTF-8 whatever the execution character set) to UTF-16LE.
uint16_t* Wide(const char8_t* s, size_t* n) {
    return U_Utf8ToUtf16le(reinterpret_cast<const char*>(s), 0, n);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || emf_start(argv[1], 100000, 10000, &et) || htable_create(16, 16, &eht)) return 1;
    // 1000 x 1000 pixels on 100 x 100 mm: 10 (0.01 mm) a pixel; frame 400 x 300 pixels.
    Put(U_EMRHEADER_set(Box(0, 0, 400, 300), Box(0, 0, 4000, 3000), nullptr, 0, nullptr, sizel_set(1000, 1000),
                        sizel_set(100, 100), 0));

    const U_POINT16 lists[5] = {{0, 0}, {10, 0}, {10, 10}, {20, 0}, {30, 0}};
    const uint32_t counts[2] = {3, 2};
    Put(U_EMRPOLYPOLYLINE16_set(Box(0, 0, 30, 10), 2, counts, 5, lists));  // two polylines
    Put(U_EMRSELECTOBJECT_set(U_NULL_BRUSH));
    Put(U_EMRELLIPSE_set(Box(100, 100, 200, 150)));                          // outline circle, radius 50
    Put(U_EMRCHORD_set(Box(0, 0, 100, 100), pointl_set(100, 50), pointl_set(0, 50)));  // arc and line
    Put(U_EMRPIE_set(Box(0, 0, 100, 100), pointl_set(100, 50), pointl_set(50, 0)));    // pie arc

    size_t n = 0;
    uint16_t* face = Wide(u8"@ＭＳ 明朝", &n);
    U_LOGFONT lf = logfont_set(40, 0, 0, 0, 400, 1, 0, 0, 128, 0, 0, 0, 0, face);
    U_LOGFONT_PANOSE lfp = logfont_panose_set(lf, nullptr, nullptr, 0, panose_set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    uint32_t font = 0;
    Put(extcreatefontindirectw_set(&font, eht, nullptr, reinterpret_cast<const char*>(&lfp)));
    Put(selectobject_set(font, eht));
    Put(U_EMRSETTEXTALIGN_set(U_TA_RIGHT | U_TA_TOP));
    uint16_t* text = Wide(u8"測量AB", &n);
    uint32_t dx[4] = {40, 40, 20, 20};
    char* emrtext = emrtext_set(pointl_set(10, 10), static_cast<U_NUM_STR>(n), 2, text, 0, Box(0, 0, 0, 0), dx);
    Put(U_EMREXTTEXTOUTW_set(Box(0, 0, 120, 40), U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(emrtext)));
    free(emrtext);
    free(text);
    free(face);

    uint32_t brush = 0;
    Put(createbrushindirect_set(&brush, eht, logbrush_set(U_BS_SOLID, colorref3_set(0, 0, 255), 0)));
    Put(selectobject_set(brush, eht));
    const U_POINT16 shape[3] = {{0, 0}, {40, 0}, {20, 30}};
    Put(U_EMRPOLYGON16_set(Box(0, 0, 40, 30), 3, shape));                   // filled polygon

    Put(U_EMRSETWORLDTRANSFORM_set(xform_set(0, 1, -1, 0, 0, 0)));           // a quarter turn
    const U_POINT16 line[2] = {{0, 0}, {10, 10}};
    Put(U_EMRPOLYLINE16_set(Box(0, 0, 10, 10), 2, line));                   // ends at (-10, 10)
    Put(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 0, 0), U_MWT_IDENTITY));
    Put(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 0, 0), U_MWT_LEFTMULTIPLY));
    Put(U_EMRELLIPSE_set(Box(0, 0, 20, 20)));                               // filled circle, radius 20
    Put(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 0, 0), U_MWT_IDENTITY));

    Put(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
    Put(U_EMRSETWINDOWORGEX_set(pointl_set(100, 100)));
    Put(U_EMRSETWINDOWEXTEX_set(sizel_set(1000, 1000)));
    Put(U_EMRSETVIEWPORTEXTEX_set(sizel_set(100, 200)));
    Put(U_EMRSETVIEWPORTORGEX_set(pointl_set(4, 8)));
    const U_POINT16 mapped[2] = {{100, 100}, {200, 200}};
    Put(U_EMRPOLYLINE16_set(Box(100, 100, 200, 200), 2, mapped));           // (4, 8) to (14, 28)

    Put(U_EMREOF_set(0, nullptr, et));
    const int rc = emf_finish(et, eht);
    emf_free(&et);
    htable_free(&eht);
    return rc ? 1 : 0;
}
