// Fuzz target of the PDF name maker: the input is a template and a document
// name separated by a zero byte. A sanitized name must always be valid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PdfOut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    const std::string tmpl = input.substr(0, zero);
    const std::string doc = zero == std::string::npos ? std::string() : input.substr(zero + 1);
    std::string text = tmpl + doc;
    if (SanitizePdfName(text) && !IsValidPdfName(text)) std::abort();
    std::string out;
    // No folder: nothing is made; the names are only looked up.
    const int code = MakePdfFileName("", tmpl, doc, out);
    if (code < 0 || code > 5 || (code == 0 && out.size() >= 260)) std::abort();
    return 0;
}
