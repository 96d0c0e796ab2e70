// A module loaded by name in the host environment tests: it calls the host as
// a note module does, so a test can check that the calls reach the program's
// one host environment.
#include "hostenv/hostenv.h"

extern "C" int HOSTENV_PROBE(const char* text) {
    XS_KarvoData().SetMsg(text, 1);
    char buf[260];
    return XS_GETPATH(260, buf, 13);
}
