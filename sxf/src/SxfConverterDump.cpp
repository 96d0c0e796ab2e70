// The failure report's element dump: the record most recently visited, read
// from its reading-view bytes (kind at 0, layer at 2, pen at 6, the line
// attribute block at 8, fill and arrow attributes after it, then the shape's
// own fields), written into [CONVERTERROR] as labelled values per kind.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstddef>

#include "sxf/SxfConverter.h"

namespace {

constexpr size_t kLineBlock = 8;      // the 299-byte line attribute block
// Derived as 8 + 299 = 307.
constexpr size_t kAfterLine = 307;    // what follows it
// 307 plus two int16 fields, the colour at 307 and the pattern at 309, as case 16 reads them.
constexpr size_t kAfterFace = 311;    // after the fill colour and pattern
// 307 plus an int16 kind, an int16 position and a double size: 307 + 2 + 2 + 8 = 319, matching the
// reads in arrows.
constexpr size_t kAfterArrow = 319;   // after the arrow kind, position and size

// Output longer than the buffer is cut by vsnprintf to 511 bytes plus its terminator.
std::string Format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

class RecordView {
public:
    // The view holds a reference, so the vector must outlive it. DumpElement passes
    // current_bytes_, which does.
    explicit RecordView(const std::vector<unsigned char>& bytes) : b_(bytes) {}
    template <typename T>
    T At(size_t offset) const {
        // A read that would run past the end returns a zero value. memcpy also handles unaligned
        // fields, such as the parts record's int32 at 11.
        T v{};
        if (offset + sizeof v <= b_.size()) std::memcpy(&v, b_.data() + offset, sizeof v);
        return v;
    }
    int I16(size_t o) const { return At<int16_t>(o); }
    int I32(size_t o) const { return At<int32_t>(o); }
    int U8(size_t o) const { return At<uint8_t>(o); }
    double D(size_t o) const { return At<double>(o); }
    // A fixed text field, read within its length.
    std::string Text(size_t o, size_t n) const {
        std::string s;
        // Stops at a NUL, after n bytes, or at the end of the buffer, whichever comes first.
        for (size_t i = 0; i < n && o + i < b_.size() && b_[o + i] != 0; ++i) s += static_cast<char>(b_[o + i]);
        return s;
    }

private:
    const std::vector<unsigned char>& b_;
};

// type stays null for kinds that are not dumped, which tells DumpElement to write nothing.
struct Dump {
    const char* type = nullptr;
    std::vector<std::string> data;
};

Dump DumpOf(const RecordView& r) {
    Dump d;
    // Example: a stored 52 gives 52 % 50 = 2 and is dumped as kind 2. A negative stored value
    // stays negative and falls to the default case.
    int kind = r.I16(0) % 50;
    auto& v = d.data;
    auto layer = [&] { v.push_back(Format("層番号 [%d]", r.I16(2))); };
    auto pen = [&] { v.push_back(Format("ペン番号 [%d]", r.I16(6))); };
    // The line type number is the first int16 of the line attribute block.
    auto line_type = [&] { v.push_back(Format("線種番号 [%d]", r.I16(kLineBlock))); };
    // The comma operator runs these in order: layer, pen, then line type.
    auto lines = [&] { layer(), pen(), line_type(); };
    auto point = [&](const char* label, size_t o) {
        v.push_back(Format("%s [%.6lf][%.6lf]", label, r.D(o), r.D(o + 8)));
    };
    auto arrows = [&] {
        // The kind is at 307, the position at 309, and the scale, a double, at 311.
        int k = r.I16(kAfterLine), p = r.I16(kAfterLine + 2);
        double s = r.D(kAfterLine + 4);
        v.push_back(Format("矢印番号 [%d][%d]", k, k));
        v.push_back(Format("矢印向き [%d][%d]", p, p));
        v.push_back(Format("矢印縮尺 [%.6lf][%.6lf]", s, s));
    };
    // With full set to false, zeros are written for ratio, slant and base, so both text kinds list
    // the same five labels.
    auto text_attrs = [&](bool full) {
        v.push_back(Format("フォント番号 [%d]", r.I16(8)));
        v.push_back(Format("文字高 [%.6lf]", r.D(10)));
        v.push_back(Format("縦横比 [%.6lf]", full ? r.D(18) : 0.0));
        v.push_back(Format("斜体角度 [%.6lf]", full ? static_cast<double>(r.U8(26)) : 0.0));
        v.push_back(Format("配置基点 [%d]", full ? r.U8(27) : 0));
    };
    // Offsets are relative to the centre point at o: radius at o+16, angles at o+24 and o+32,
    // direction byte at o+40. For kind 31, o = 319 puts the direction at 359.
    auto arc_angles = [&](size_t o) {
        v.push_back(Format("半径 [%.6lf]", r.D(o + 16)));
        v.push_back(Format("始終角 [%.15lf][%.15lf]", r.D(o + 24), r.D(o + 32)));
        v.push_back(Format("回転方向 [%d]", r.U8(o + 40)));
    };
    switch (kind) {
        case 1:
            // The type is set first, and the comma chain then adds the labelled values, so the
            // DATA lines follow this order.
            d.type = "点", layer(), pen(), point("配置点", 8);
            break;
        case 2:
            // Each point takes two doubles, 16 bytes, so the end point starts at 307 + 16 = 323.
            d.type = "線分", lines(), point("始点", kAfterLine), point("終点", kAfterLine + 16);
            break;
        case 3:
            d.type = "円弧", lines(), point("始点", kAfterLine), point("中点", kAfterLine + 16),
            point("終点", kAfterLine + 32);
            break;
        case 4:
            d.type = "円", lines(), point("中心", kAfterLine);
            v.push_back(Format("半径 [%.6lf]", r.D(kAfterLine + 16)));
            break;
        case 6:
            d.type = "ポリライン", lines();
            break;
        case 7:
            // The start point at 28 follows the base byte at 27. The end point is at 44 and the
            // angle at 60.
            d.type = "文字", layer(), pen(), text_attrs(true), point("始点", 28), point("終点", 44);
            v.push_back(Format("回転角 [%.15lf]", r.D(60)));
            break;
        case 8:
            d.type = "円付き文字列", layer(), pen(), text_attrs(false), point("中心", 18);
            v.push_back(Format("回転角 [%.15lf]", r.D(34)));
            break;
        case 9:
            d.type = "マーク", layer(), pen();
            v.push_back(Format("マーク番号 [%d]", r.I16(8)));
            v.push_back(Format("サイズ [%.6lf]", r.D(10)));
            point("配置点", 18);
            break;
        case 10:
            d.type = "引出し線", lines();
            v.push_back(Format("矢印番号 [%d]", r.I16(kAfterLine)));
            v.push_back(Format("矢印向き [%d]", r.I16(kAfterLine + 2)));
            v.push_back(Format("矢印縮尺 [%.6lf]", r.D(kAfterLine + 4)));
            break;
        case 11:
            // The points follow the arrow attributes: start at 319, end at 335.
            d.type = "寸法線", lines(), arrows(), point("始点", kAfterArrow), point("終点", kAfterArrow + 16);
            break;
        case 12:
            d.type = "円弧寸法線", lines(), arrows(), point("始点", kAfterArrow), point("中点", kAfterArrow + 16),
            point("終点", kAfterArrow + 32);
            break;
        case 13:
            d.type = "集合";
            v.push_back(Format("集合種別 [%d]", r.I16(2)));
            // The name takes 16 bytes from offset 4 and the remark 40 bytes from offset 20, so the
            // remark ends at 60.
            v.push_back("名称 [" + r.Text(4, 16) + "]");
            v.push_back("備考 [" + r.Text(20, 40) + "]");
            break;
        case 16:
            d.type = "塗り潰し図形", lines();
            v.push_back(Format("色番号 [%d]", r.I16(kAfterLine)));
            v.push_back(Format("パターン番号 [%d]", r.I16(kAfterLine + 2)));
            break;
        case 17:
            d.type = "等高線", lines();
            break;
        case 18: {
            d.type = "クロソイド曲線", lines();
            // Fields run up to o + 96 = 403. That last double ends at byte 411, exactly the padded
            // length kDumpBytes.
            size_t o = kAfterLine;
            v.push_back(Format("パラメータ [%.6lf]", r.D(o)));
            v.push_back(Format("始点 [%.6lf][%.6lf][%.6lf][%.6lf]-[%.6lf][%.6lf]", r.D(o + 8), r.D(o + 16),
                               r.D(o + 24), r.D(o + 32), r.D(o + 72), r.D(o + 80)));
            v.push_back(Format("終点 [%.6lf][%.6lf][%.6lf][%.6lf]-[%.6lf][%.6lf]", r.D(o + 40), r.D(o + 48),
                               r.D(o + 56), r.D(o + 64), r.D(o + 88), r.D(o + 96)));
            break;
        }
        case 19:
            d.type = "シンボル", layer(), pen();
            v.push_back(Format("シンボル番号 [%d]", r.I16(16)));
            // Here the size is at 8 and the number at 16, the reverse of the mark's order.
            v.push_back(Format("サイズ [%.6lf]", r.D(8)));
            point("配置点", 18);
            v.push_back(Format("回転角 [%.15lf]", r.D(34)));
            break;
        case 20:
            d.type = "貼り込みラスタ", layer();
            // The offsets come from the image_rec layout rather than constants. The position is
            // read as int32 values and printed as doubles.
            v.push_back(Format("配置点 [%.6lf][%.6lf]", static_cast<double>(r.I32(offsetof(image_rec, dx))),
                               static_cast<double>(r.I32(offsetof(image_rec, dy)))));
            v.push_back(Format("クリップ種別 [%d]", r.I16(offsetof(image_rec, clip))));
            v.push_back(Format("モノクロフラグ [%d]", r.U8(offsetof(image_rec, mono))));
            v.push_back(Format("RGB [%d][%d][%d]", r.U8(offsetof(image_rec, R)), r.U8(offsetof(image_rec, G)),
                               r.U8(offsetof(image_rec, B))));
            v.push_back(Format("縮尺 [%.6lf][%.6lf]", r.D(offsetof(image_rec, sclh)), r.D(offsetof(image_rec, sclw))));
            v.push_back(Format("回転角 [%.15lf]", r.D(offsetof(image_rec, ang))));
            break;
        case 25:
            d.type = "パーツ", layer(), pen();
            v.push_back(Format("種別 [%d]", r.I16(8)));
            v.push_back(Format("要素毎色優先フラグ [%d]", r.U8(10)));
            // Offsets 11, 15, 31, 39 and 47 are unaligned because of the one-byte flag at 10.
            v.push_back(Format("ブロックID [%d]", r.I32(11)));
            point("配置点", 15);
            v.push_back(Format("回転角 [%.15lf]", r.D(31)));
            v.push_back(Format("縮尺 [%.6lf][%.6lf]", r.D(39), r.D(47)));
            break;
        case 26:
            d.type = "楕円／楕円弧", lines(), point("中心", kAfterLine);
            v.push_back(Format("半径 [%.6lf][%.6lf]", r.D(kAfterLine + 16), r.D(kAfterLine + 24)));
            v.push_back(Format("回転角 [%.15lf]", r.D(kAfterLine + 32)));
            v.push_back(Format("始終角 [%.15lf][%.15lf]", r.D(kAfterLine + 40), r.D(kAfterLine + 48)));
            // The direction byte is at 307 + 56 = 363.
            v.push_back(Format("回転方向 [%d]", r.U8(kAfterLine + 56)));
            break;
        case 27:
            d.type = "ベジェ", lines();
            v.push_back(Format("通過点数 [%d]", r.I32(kAfterLine)));
            v.push_back(Format("開閉フラグ [%d]", r.U8(kAfterLine + 4)));
            break;
        case 29:
            // The point starts after the fill colour and pattern, at 311. The region ID follows it
            // at 327.
            d.type = "拡張塗り潰し図形", lines(), point("展開原点", kAfterFace);
            v.push_back(Format("領域ID [%d]", r.I32(kAfterFace + 16)));
            break;
        case 30:
            d.type = "微小円弧", lines(), point("中心", kAfterLine), arc_angles(kAfterLine);
            break;
        case 31:
            d.type = "微小円弧寸法線", lines(), arrows(), point("中心", kAfterArrow), arc_angles(kAfterArrow);
            break;
        // Kinds not listed, such as 5, leave type null, so nothing is dumped.
        default:
            break;
    }
    return d;
}

}  // namespace

void SxfConverter::DumpElement() {
    // Nothing is written when no element was set or ClearCurrentElement ran.
    if (current_record_ == 0 || current_bytes_.empty()) return;
    Dump d = DumpOf(RecordView(current_bytes_));
    if (!d.type) return;
    WriteReport("CONVERTERROR", "ElementType", d.type);
    // DATA keys count from 1 in the order DumpOf listed the values. A circle gives DATA_1 to
    // DATA_5 for layer, pen, line type, centre and radius.
    for (size_t i = 0; i < d.data.size(); ++i) WriteReport("CONVERTERROR", "DATA_" + std::to_string(i + 1), d.data[i]);
}
