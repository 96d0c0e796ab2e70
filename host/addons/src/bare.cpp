// An add-on library with no exports at all: the bridge finds the library but
// none of the export names it asks for. Built for tests only.
namespace {
[[maybe_unused]] int unused = 0;
}
