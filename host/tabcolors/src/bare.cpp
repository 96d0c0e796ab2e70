// A colour library without its exports, for tests of callers that must cope
// with one: copied into a test's module folder under the name "tabcolors".
extern "C" int TABCOLORS_BARE() { return 0; }
