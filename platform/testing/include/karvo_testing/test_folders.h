// The folders a test program names: its build folder, the source tree and
// the test's own source folder. Each test program gets them from one small
// generated source; the sources name them through KARVO_BUILD_DIR,
// KARVO_SOURCE_DIR and KARVO_TEST_DIR, which call these functions, so that
// no other object depends on where the tree is checked out and a compiler
// cache serves it to any checkout.
#pragma once

extern "C" const char* karvo_test_build_dir();
extern "C" const char* karvo_test_source_dir();
extern "C" const char* karvo_test_dir();
