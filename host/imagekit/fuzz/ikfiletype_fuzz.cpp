// Fuzz target of the kit's header reader: any bytes are written to a file and
// read as an image, as IKFileType reads a caller's file. It must never crash,
// hang, allocate without bound or print.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "imagekit/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One unnamed file per process (made unique, then unlinked), rewritten
    // for every input.
    static const int fd = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/ikfiletype-XXXXXX";
        int f = ::mkstemp(p.data());
        if (f >= 0) ::unlink(p.c_str());
        return f;
    }();
    if (fd < 0) return 0;
    if (::ftruncate(fd, 0) != 0) return 0;
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) return 0;
        done += static_cast<size_t>(n);
    }
    IKFILEINFO info;
    imagekit::ReadImageInfoFd(fd, info);
    return 0;
}
