// Windows ANSI code pages read into Unicode: single-byte pages by table,
// double-byte pages through iconv, one character at a time past a byte the
// page does not define.
#include "win/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "codepage_tables.h"

namespace codepage {

namespace {

const char16_t* SingleByteTable(unsigned cp) {
    switch (cp) {
        case 874:
            return tables::CP874;
        case 1250:
            return tables::CP1250;
        case 1251:
            return tables::CP1251;
        case 1252:
            return tables::CP1252;
        case 1253:
            return tables::CP1253;
        case 1254:
            return tables::CP1254;
        case 1255:
            return tables::CP1255;
        case 1256:
            return tables::CP1256;
        case 1257:
            return tables::CP1257;
        case 1258:
            return tables::CP1258;
        default:
            return nullptr;
    }
}

const char* DoubleByteName(unsigned cp) {
    switch (cp) {
        case 936:
            return "CP936";
        case 949:
            return "CP949";
        case 950:
            return "CP950";
        default:
            return nullptr;
    }
}

// One converter of a double-byte page to UTF-32, closed with the object.
class Converter {
public:
    explicit Converter(const char* from) : cd_(iconv_open("UTF-32LE", from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    void Run(std::string_view in, std::u32string& out) {
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char buf[1024];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            const size_t r = iconv(cd_, &src, &left, &dst, &room);
            Take(buf, static_cast<size_t>(dst - buf), out);
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // A byte that starts no character of the page (or a lead byte
            // cut off at the end): one replacement character, and on.
            out.push_back(U'\xFFFD');
            ++src;
            --left;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        // What the converter holds back to the end.
        char* dst = buf;
        size_t room = sizeof buf;
        iconv(cd_, nullptr, nullptr, &dst, &room);
        Take(buf, static_cast<size_t>(dst - buf), out);
    }

private:
    static void Take(const char* bytes, size_t n, std::u32string& out) {
        for (size_t i = 0; i + 4 <= n; i += 4) {
            uint32_t v = 0;
            for (int k = 3; k >= 0; --k)
                v = v << 8 | static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            out.push_back(static_cast<char32_t>(v));
        }
    }
    iconv_t cd_;
};

}  // namespace

bool Readable(unsigned cp) { return SingleByteTable(cp) != nullptr || DoubleByteName(cp) != nullptr; }

bool ToUnicode(unsigned cp, std::string_view in, std::u32string& out) {
    if (const char16_t* table = SingleByteTable(cp)) {
        for (const char ch : in) {
            const auto b = static_cast<unsigned char>(ch);
            out.push_back(b < 0x80 ? char32_t{b} : char32_t{table[b - 0x80]});
        }
        return true;
    }
    const char* name = DoubleByteName(cp);
    if (name == nullptr) return false;
    Converter conv(name);
    if (!conv.ok()) return false;
    conv.Run(in, out);
    return true;
}

}  // namespace codepage
