// Pasted images ("PIMG"): finding the file (asking the user when it is found
// only in another folder), measuring it through the imaging kit, copying it
// into the binder folder under a name that fits the image element, and the
// element itself.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "hostenv/hostenv.h"
#include "vxr/vxr102.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/sjis.h"
#include "win/user.h"

namespace {

constexpr size_t kCopyChunk = 2048;
// The element's name field holds 11 bytes and its terminator.
constexpr size_t kImageNameBytes = sizeof(GDBIMAGE::name) - 1;

bool Readable(const std::string& path) {
    if (path.empty()) return false;
    win::File f;
    return f.Open(path, win::File::Mode::Read);
}

// Position of the last separator ("\" or "/" at a character start), npos
// when there is none.
size_t LastSep(const std::string& p) { return win::LastSeparator(p); }

std::string NamePart(const std::string& p) {
    const size_t cut = LastSep(p);
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

// The drive of a path ("C:"), empty when it names none.
std::string DrivePart(const std::string& p) {
    return p.size() >= 2 && p[1] == ':' ? p.substr(0, 2) : std::string();
}

// Whether any component of the path is "..".
bool HasParentStep(const std::string& p) {
    size_t start = 0;
    for (size_t i = 0; i <= p.size(); i += i < p.size() ? sjis::CharLen(p, i) : 1) {
        if (i == p.size() || p[i] == '\\' || p[i] == '/') {
            if (p.compare(start, i - start, "..") == 0 && i - start == 2) return true;
            start = i + 1;
        }
    }
    return false;
}

// `name` in `folder`, joined in the folder's own form: a Windows folder by the
// host's path rules, a folder of this machine with its "/".
std::string InFolder(const std::string& folder, const std::string& name) {
    if (win::IsWindowsForm(folder) || win::EndsWithSeparator(folder)) return win::JoinPath(folder, name);
    return folder + "/" + name;
}

// A name of a folder of this machine in the system's code page. Linux names
// files in the locale's code set: a name in UTF-8 that the code page holds
// whole is given in its CP932 spelling; any other name (CP932 already, ASCII,
// or holding a character the code page lacks) stays as it is.
std::string SystemSpelling(const std::string& name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return name;
    const std::string cp932 = sjis::FromUtf8(name);
    return sjis::ToUtf8(cp932) == name ? cp932 : name;
}

// A path as a message in the system's code page shows it: a path of this
// machine with each of its names in the system's spelling; a Windows path
// (CP932 throughout) as it is. "/" never occurs inside a CP932 or UTF-8
// character, so the names are split at each one.
std::string ShownPath(const std::string& path) {
    if (win::IsWindowsForm(path)) return path;
    std::string shown;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
        shown += SystemSpelling(path.substr(start, slash - start)) + "/";
    return shown + SystemSpelling(path.substr(start));
}

}  // namespace

bool SameBytes(const std::string& a, const std::string& b) {
    win::File fa, fb;
    if (!fa.Open(a, win::File::Mode::Read) || !fb.Open(b, win::File::Mode::Read)) return false;
    char ba[kCopyChunk], bb[kCopyChunk];
    for (;;) {
        size_t ga = 0, gb = 0;
        if (!fa.Read(ba, sizeof ba, ga) || !fb.Read(bb, sizeof bb, gb)) return false;
        if (ga != gb || std::memcmp(ba, bb, ga) != 0) return false;
        if (ga == 0) return true;
    }
}

bool ImageNameIn(const std::string& source, const std::string& name,
                 const std::function<std::string(const std::string&)>& path_of, std::string& chosen,
                 bool& copy) {
    // "." never occurs as the second byte of a CP932 character.
    const size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    for (int n = 0; n < 10000; ++n) {
        std::string candidate;
        if (n == 0) {
            if (name.empty() || name.size() > kImageNameBytes) continue;
            candidate = name;
        } else {
            const std::string tag = "~" + std::to_string(n);
            if (stem.empty() || tag.size() + ext.size() > kImageNameBytes) return false;
            const size_t room = kImageNameBytes - tag.size() - ext.size();
            candidate = stem.substr(0, sjis::CutPoint(stem, room)) + tag + ext;
        }
        const std::string target = path_of(candidate);
        std::error_code ec;
        // Any entry counts, a folder or a link that leads nowhere too: none
        // is ever replaced.
        const bool exists =
            std::filesystem::exists(std::filesystem::symlink_status(win::MapPath(target), ec));
        if (exists && (SameFile(source, target) || SameBytes(source, target))) {
            chosen = candidate;
            copy = false;
            return true;
        }
        if (exists) continue;
        chosen = candidate;
        copy = true;
        return true;
    }
    return false;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(win::MapPath(a).c_str(), &sa) != 0 || ::stat(win::MapPath(b).c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool FileCopy(const char* source, const char* target) {
    if (!source || !target) return false;
    win::File in;
    if (!in.Open(source, win::File::Mode::Read)) return false;
    // The copy goes to a temporary name beside the target and is renamed over
    // it only when every byte was read and written; otherwise nothing of it
    // is left.
    win::AtomicFileWriter out(target);
    if (!out.ok()) return false;
    char buf[kCopyChunk];
    for (;;) {
        size_t got = 0;
        if (!in.Read(buf, sizeof buf, got)) return false;
        if (got == 0) break;
        if (!out.Write(buf, got)) return false;
    }
    if (!in.Close()) return false;
    return out.Commit();
}

int VxrRead102::ReadImage() {
    const std::string path = Field(1);
    // A path that steps up out of its folder is not followed.
    if (path.empty() || HasParentStep(path)) {
        ++skipped_images_;
        return 1;
    }
    std::string image = path;
    // The name the element keeps is the one the record gives, in the
    // system's code page (a Windows path is CP932 throughout, a path of this
    // machine may name its file in UTF-8), wherever the file is found and
    // however it is spelt there: the host's file names ignore case, so an
    // image found in another case or under its UTF-8 spelling is the same
    // image, and a drawing reads to the same elements in every folder.
    const auto system_name = [&](const std::string& n) {
        return win::IsWindowsForm(path) ? n : SystemSpelling(n);
    };
    const std::string wanted = system_name(NamePart(path));
    if (!Readable(image)) {
        const std::string base = image_folder_;
        const size_t cut = LastSep(path);
        const std::string rest = DrivePart(path).empty() ? path : path.substr(2);
        const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
        std::string c1 = DrivePart(base) + (rest.empty() || rest[0] == '\\' ? "" : "\\") + rest;
        // The candidate, and how the question names it.
        std::string candidate, shown;
        if (!DrivePart(base).empty() && Readable(c1)) {
            candidate = shown = c1;
        } else if (!base.empty()) {
            // Beside the file: the name itself, else the entry that holds
            // it in another case or under its UTF-8 spelling.
            std::string entry = name;
            bool utf8 = false;
            if (!Readable(InFolder(base, entry)))
                entry = win::EntryNamedLike(win::MapPath(base), name, &utf8);
            if (!entry.empty()) {
                candidate = InFolder(base, entry);
                // The question names the file as it lies there.
                shown = InFolder(ShownPath(base), utf8 ? sjis::FromUtf8(entry) : system_name(entry));
            }
        }
        if (candidate.empty()) {
            ++skipped_images_;
            return 1;
        }
        const std::string text =
            "読込元には " + ShownPath(path) +
            " のイメージファイルを読むように記載されていますが、対象ファイルが無く、 " + shown +
            " であれば取得することができます。\n取得する場合は[ はい ]、取得しない場合は[ いいえ "
            "]、読込自体を中止する場合は[ ｷｬﾝｾﾙ ]を押してください。";
        const int answer =
            MessageBox(nullptr, text.c_str(), "ファイル確認", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            stopped_by_user_ = true;
            return 0;
        }
        if (answer != IDYES) {
            ++skipped_images_;
            return 1;
        }
        image = candidate;
    }

    const double x0 = static_cast<double>(FieldL(2)), y0 = static_cast<double>(FieldL(3));
    const double s = FieldD(8);
    // The host's writers give the vertical scale beside the horizontal one:
    // an image placed stretched keeps its height. (The draft converter puts
    // a value of its image record there, not a scale.)
    const double sy = !draft_system_ && FieldD(9) > 0 ? FieldD(9) : s;
    // The draft converter writes its clip in the crop's place: kind 0 a
    // rectangle x0, y0, w, h, angle; kind 1 a circle x0, y0, r. It is the
    // image's clip, never a crop rectangle.
    const int64_t flag = FieldL(11);
    const bool draft_clip = (draft_system_ && (flag == 0 || flag == 1)) || (flag == 1 && FieldCount() <= 15);
    const bool crop = flag == 0 && !draft_clip;
    const double c1 = static_cast<double>(FieldL(12)), c2 = static_cast<double>(FieldL(13)),
                 c3 = static_cast<double>(FieldL(14)), c4 = static_cast<double>(FieldL(15));

    IKFILEINFO info;
    if (!IKFileType || IKFileType(image.c_str(), 0, &info) == 0) {
        ++skipped_images_;
        return 1;
    }
    double dx, dy;
    if (info.xdpi > 0 && info.ydpi > 0) {
        dx = info.xdpi / 25.4;
        dy = info.ydpi / 25.4;
    } else {
        dx = dy = (info.bits > 23 ? 75 : 300) / 25.4;
    }
    const double px = 1 / dx, py = 1 / dy;
    const double ex = x0 * px, ey = y0 * py;

    GDBIMAGE g;
    if (!crop) {
        g.rect = RECTX(ex, ey, ex + px * info.width * s, ey + py * info.height * sy);
    } else {
        const double x1 = ex + s * px * c1, y1 = ey + sy * py * c4;
        g.rect = RECTX(x1, y1, x1 + std::fabs(s * px * c3 - s * px * c1),
                       y1 + std::fabs(sy * py * c4 - sy * py * c2));
        // The format carries left, bottom, right, top; the element keeps
        // left, top, right, bottom.
        auto i16 = [](double v) { return static_cast<int16_t>(std::fmax(-32768.0, std::fmin(32767.0, v))); };
        // A cropped image: a writer places it by its crop rectangle again.
        g.kind = 1;
        g.crop = 1;
        g.crop_l = i16(c1);
        g.crop_t = i16(c4);
        g.crop_r = i16(c3);
        g.crop_b = i16(c2);
    }
    if (draft_clip) {
        g.clip = static_cast<uint8_t>(flag + 1);
        g.clip_x = static_cast<int32_t>(FieldL(12));
        g.clip_y = static_cast<int32_t>(FieldL(13));
        if (flag == 0) {
            g.clip_w = static_cast<int32_t>(FieldL(14));
            g.clip_h = static_cast<int32_t>(FieldL(15));
            g.clip_ang = FieldD(16);
        } else {
            g.clip_r = static_cast<int32_t>(FieldL(14));
        }
    }
    const PT a = SymPt({g.rect.x1, g.rect.y1}), b = SymPt({g.rect.x2, g.rect.y2});
    g.rect = RECTX(a.x, a.y, b.x, b.y);
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
        ++skipped_images_;
        return 1;
    }

    std::string name;
    if (!CopyIntoBinder(image, wanted, name)) {
        ++skipped_images_;
        return 1;
    }
    std::memcpy(g.name, name.data(), name.size());
    g.name[name.size()] = '\0';
    if (!TakeElement()) return 1;
    const int blk = AppendSrfBlk();
    if (blk < 0) return 1;
    dem_->SetBlkFlag(static_cast<uint16_t>(blk), BLKFLAG_PAPER);
    dem_->Append(static_cast<uint16_t>(blk), g);
    return 1;
}

bool VxrRead102::CopyIntoBinder(const std::string& image, const std::string& wanted, std::string& name) {
    // The binder folder, however long.
    std::string dir(32768, '\0');
    const int got = XS_GETPATH(static_cast<int>(dir.size()), dir.data(), 31);
    if (got <= 0) return false;
    dir.resize(static_cast<size_t>(got));
    // The name itself when it fits and is free (or holds these very bytes),
    // else the stem cut and numbered until a name is free.
    std::string chosen;
    bool copy = false;
    if (!ImageNameIn(
            image, wanted, [&](const std::string& n) { return win::JoinPath(dir, n); }, chosen, copy))
        return false;
    if (copy && !FileCopy(image.c_str(), win::JoinPath(dir, chosen).c_str())) return false;
    name = chosen;
    return true;
}
