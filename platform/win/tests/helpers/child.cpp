// A child program for the process tests. It writes its working folder and its
// arguments, one per line as hex bytes (so any byte survives), to the file named
// by $KARVO_CHILD_LOG, optionally waits until $KARVO_CHILD_WAIT_FOR exists,
// then exits with $KARVO_CHILD_EXIT (or dies of signal $KARVO_CHILD_SIGNAL).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Hex(const char* s) {
    std::string out;
    char b[3];
    for (; *s; ++s) {
        std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(*s));
        out += b;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* log = std::getenv("KARVO_CHILD_LOG")) {
        if (FILE* f = std::fopen(log, "w")) {
            char cwd[4096];
            std::fprintf(f, "cwd %s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
            for (int i = 0; i < argc; ++i) std::fprintf(f, "arg %s\n", Hex(argv[i]).c_str());
            std::fclose(f);
        }
    }
    if (const char* out = std::getenv("KARVO_CHILD_SAY")) {
        std::fputs(out, stdout);
        std::fflush(stdout);
        std::fputs("to stderr\n", stderr);
    }
    if (const char* wait_for = std::getenv("KARVO_CHILD_WAIT_FOR")) {
        // Bounded, so that a broken test cannot leave the child behind forever.
        for (int i = 0; i < 60000 && access(wait_for, F_OK) != 0; ++i) usleep(1000);
    }
    if (const char* sig = std::getenv("KARVO_CHILD_SIGNAL")) {
        signal(std::atoi(sig), SIG_DFL);
        raise(std::atoi(sig));
    }
    const char* code = std::getenv("KARVO_CHILD_EXIT");
    return code ? std::atoi(code) : 0;
}
