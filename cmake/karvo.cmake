# Build conventions shared by every target: compiler flags, deliverable naming,
# tests, fuzz targets and benchmarks.

# Flags every target gets. Sources are UTF-8; string literals land as CP932 (the
# system's text encoding). clang cannot emit CP932 literals, so the fuzz build
# (clang only) keeps UTF-8 literals; it exists to find crashes, not to check texts.
set(KARVO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
add_compile_options(-fno-fast-math -ffp-contract=off)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=CP932)
endif()
# The sanitizer build: every library, module and program is instrumented, and
# every process it starts runs with the sanitizers' run-time checks. The test
# sources of the test programs (the GoogleTest cases themselves, like
# GoogleTest's own library) are not instrumented unless
# KARVO_SANITIZE_TEST_SOURCES is on: they are compiled with exactly the normal
# build's flags, so that a compiler cache serves them from the normal build of
# the same tree (see karvo_add_test). Instrumented, they took almost three
# times as long to compile as in the normal build, most of the sanitizer
# build's time; what they test is instrumented either way.
option(KARVO_SANITIZE_TEST_SOURCES "With KARVO_SANITIZE, instrument the test sources too" OFF)
set(KARVO_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
if(KARVO_SANITIZE)
  # -O1 as the sanitizers' own guidance recommends: the checks stay the same and
  # the tests run several times faster than unoptimised code. A test program
  # (target property KARVO_TEST_SOURCES_PLAIN) gets them per source instead.
  foreach(flag IN ITEMS -O1 ${KARVO_SANITIZE_FLAGS})
    add_compile_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:KARVO_TEST_SOURCES_PLAIN>>>:${flag}>")
  endforeach()
  add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:KARVO_PLAIN_PROGRAM>>>:-fsanitize=address,undefined>")
endif()
# karvo_plain_test_program(target): a helper program of the tests that links
# none of the tree's libraries (a client that hands its work to a test server)
# is compiled and linked as in the normal build, sanitizer build or not, like
# the test sources. Instrumented, each of its many short runs took the
# sanitizers' start and leak scan, several times its own work.
function(karvo_plain_test_program target)
  set_target_properties(${target} PROPERTIES KARVO_TEST_SOURCES_PLAIN ON KARVO_PLAIN_PROGRAM ON)
endfunction()
# Debug information: "lines" (the default) keeps function names and line
# tables (-g1), which is what backtraces in gdb and the sanitizers' and
# fuzzers' reports read; "full" keeps the build type's own -g, which adds
# types and variables for stepping through code in a debugger. The full
# information took about a third of the compile time of the optimised code and
# makes every object and link larger.
set(KARVO_DEBUG_INFO lines CACHE STRING "Debug information: lines (-g1) or full (the build type's -g)")
set_property(CACHE KARVO_DEBUG_INFO PROPERTY STRINGS lines full)
if(KARVO_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
endif()

# The optimisation level of the code (not of the test sources, see
# karvo_add_test).
string(TOUPPER "${CMAKE_BUILD_TYPE}" KARVO_BUILD_TYPE)
string(REGEX MATCH "-O[0-9a-z]*" KARVO_CODE_OPTIMIZATION "${CMAKE_CXX_FLAGS_${KARVO_BUILD_TYPE}}")
if(KARVO_SANITIZE)
  set(KARVO_CODE_OPTIMIZATION -O1)
endif()
if(KARVO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Test programs are unity builds: their test sources are compiled in generated
# files (Unity/unity_<program>_<n>_cxx.cxx in the program's build folder) that
# include up to KARVO_UNITY_BATCH of them each (1: each file alone). A test
# file is mostly the headers it includes (GoogleTest's alone take several
# seconds), so a batch compiles in a fraction of the time of its files one by
# one. A new test file just joins a batch. Files of one batch share one scope,
# so two files that define the same file-local name (a helper in an anonymous
# namespace, a static function, a constant, a macro) are put in different
# batches: the names are read from the lines of each file, and of the headers
# of its own folder that it includes, that start in the first column (see
# karvo_unity_names). A clash that reading misses (a name declared on an
# indented line, a using-directive that makes a call ambiguous) shows as an
# error in a unity_<program>_<n>_cxx.cxx.o, such as "redefinition of
# '... {anonymous}::kPath'" with the two files' lines; rename the helper, or
# compile the file alone:
#   set_source_files_properties(tests/x_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
set(KARVO_UNITY_BATCH 8 CACHE STRING "Sources compiled together in one unit (1: each alone)")

# karvo_unity_names(out file): the names FILE declares at file scope, as far as
# its lines that start in the first column show them: the name before "(",
# "=", "{", "[", ";" or ":" (a function, variable, constant, class or alias),
# or after #define. Names of two or more capitals followed by "(" are macro
# uses (TEST, TEST_F, ...), and namespace and using-directive lines, access
# labels and operators declare nothing that clashes; they are left out.
function(karvo_unity_names out file)
  set(names "")
  if(EXISTS ${file})
    file(STRINGS ${file} lines REGEX "^[A-Za-z_#]")
    foreach(line IN LISTS lines)
      if(line MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z_0-9]*)")
        list(APPEND names ${CMAKE_MATCH_1})
      elseif(line MATCHES "^(#|namespace[ \t{]|using[ \t]+namespace[ \t]|using[ \t]+[A-Za-z_:]+;|extern[ \t]+\"C\")")
      elseif(line MATCHES "([A-Za-z_][A-Za-z_0-9]*)[ \t]*(\\(|=|{|\\[|;|:[^:]|:$)")
        set(word ${CMAKE_MATCH_1})
        if(NOT (CMAKE_MATCH_2 STREQUAL "(" AND word MATCHES "^[A-Z][A-Z0-9_]+$")
           AND NOT word MATCHES "^(public|protected|private|default|case|operator)$")
          list(APPEND names ${word})
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# karvo_unity_batches(target source ...): puts the sources in batches of the
# target (source property UNITY_GROUP), first fit in the order given: a file
# joins the first batch that has room and none of whose files declares a name
# it declares. The names of a header count for every file that includes it but
# never clash among those files (the header's guard leaves one copy).
function(karvo_unity_batches target)
  get_target_property(base ${target} SOURCE_DIR)
  set(count 0)
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${base})
    get_filename_component(dir ${path} DIRECTORY)
    karvo_unity_names(own ${path})
    set(shared "")
    file(STRINGS ${path} includes REGEX "^#[ \t]*include[ \t]+\"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
      if(EXISTS ${dir}/${header})
        karvo_unity_names(names ${dir}/${header})
        list(APPEND shared ${names})
      endif()
    endforeach()
    # The first batch with room whose own names and header names do not meet
    # this file's.
    set(chosen "")
    if(count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(index RANGE ${last})
        list(LENGTH batch_files_${index} size)
        if(size GREATER_EQUAL KARVO_UNITY_BATCH)
          continue()
        endif()
        set(clash FALSE)
        foreach(word IN LISTS own)
          if(word IN_LIST batch_own_${index} OR word IN_LIST batch_shared_${index})
            set(clash TRUE)
            break()
          endif()
        endforeach()
        if(NOT clash)
          foreach(word IN LISTS shared)
            if(word IN_LIST batch_own_${index})
              set(clash TRUE)
              break()
            endif()
          endforeach()
        endif()
        if(NOT clash)
          set(chosen ${index})
          break()
        endif()
      endforeach()
    endif()
    if(chosen STREQUAL "")
      set(chosen ${count})
      math(EXPR count "${count} + 1")
      set(batch_files_${chosen} "")
      set(batch_own_${chosen} "")
      set(batch_shared_${chosen} "")
    endif()
    list(APPEND batch_files_${chosen} ${path})
    list(APPEND batch_own_${chosen} ${own})
    list(APPEND batch_shared_${chosen} ${shared})
    set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${target}_${chosen})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A fixture in an anonymous namespace of an included test file would be
  # warned about as if that file were a header.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# karvo_unity_code(dir): the code of every shared library, module, program,
# object library, benchmark and fuzz target defined in DIR and below it (all
# but the test programs, which batch their test files themselves, and static
# libraries) is compiled in batches in the same way; called once the whole
# tree is defined. A target with one source is left as it is. The same
# file-local names keep two files apart; a file that must be compiled alone (a
# clash the reading misses) is marked
#   set_source_files_properties(src/x.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# in its folder's CMakeLists.txt. A source with its own compile options or
# definitions is compiled alone too (CMake leaves it out of the batches).
function(karvo_unity_code dir)
  if(KARVO_UNITY_BATCH LESS_EQUAL 1)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    # Not a static library: a program takes from it only the objects it
    # needs, so a batch would bring in the globals of every file of the batch
    # (and a module and the program that loads it would then each hold a copy
    # of a global, which AddressSanitizer reports as an ODR violation).
    if(NOT type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity)
      continue()
    endif()
    get_target_property(base ${target} SOURCE_DIR)
    get_target_property(all ${target} SOURCES)
    set(sources "")
    foreach(source IN LISTS all)
      if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx|c)$")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${base})
      get_source_file_property(skip ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(options ${path} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      get_source_file_property(definitions ${path} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
      if(skip OR options OR definitions OR NOT EXISTS ${path})
        continue()
      endif()
      list(APPEND sources ${path})
    endforeach()
    list(LENGTH sources n)
    if(n GREATER 1)
      karvo_unity_batches(${target} ${sources})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    karvo_unity_code(${subdir})
  endforeach()
endfunction()

# Adds every direct subfolder of DIR (and DIR itself) that has a CMakeLists.txt.
function(karvo_add_subdirs dir)
  set(base ${CMAKE_SOURCE_DIR}/${dir})
  if(NOT IS_DIRECTORY ${base})
    return()
  endif()
  if(EXISTS ${base}/CMakeLists.txt)
    add_subdirectory(${base})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${base} ${base}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${base}/${child}/CMakeLists.txt)
      add_subdirectory(${base}/${child})
    endif()
  endforeach()
endfunction()

function(karvo_warnings target)
  target_compile_options(${target} PRIVATE ${KARVO_WARNINGS})
endfunction()

# karvo_demo_deps builds what an installation holds: the programs of the
# program folder and the modules of the module folder (with the libraries they
# link), not the tests nor their doubles. scripts/karvo builds it before it runs
# the host program, so that the main job on a fresh machine waits only for
# what it runs; `cmake --build` without a target still builds everything.
add_custom_target(karvo_demo_deps)
function(karvo_demo_needs target)
  add_dependencies(karvo_demo_deps ${target})
endfunction()

# karvo_add_library(name SOURCES ... [INCLUDE dir] [LINK ...])
# A library of our own layers (platform, host stand-ins, shared pieces of a
# subsystem). It is a shared library, as the system's own libraries and the
# host's are DLLs: every program and every module loaded by name in a process
# then shares one copy of its state (host root, handle table, scripted user,
# open drafts), as all modules of a Windows process share one kernel and one
# host. The fuzz build links them statically (one fuzzer binary each).
set(KARVO_LIBRARY_DIR ${CMAKE_BINARY_DIR}/lib)
function(karvo_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;INCLUDE;LINK" ${ARGN})
  if(KARVO_FUZZ)
    add_library(${name} STATIC ${A_SOURCES})
  else()
    add_library(${name} SHARED ${A_SOURCES})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KARVO_LIBRARY_DIR})
  endif()
  karvo_warnings(${name})
  if(A_INCLUDE)
    target_include_directories(${name} PUBLIC ${A_INCLUDE})
  endif()
  if(A_LINK)
    target_link_libraries(${name} PUBLIC ${A_LINK})
  endif()
endfunction()

# karvo_add_module(name SOURCES ... [LINK ...] [INCLUDE ...] [TEST])
# A shared library loaded by name (a deliverable or an outside library the system
# loads): no "lib" prefix, placed in the module folder. TEST marks a test double:
# it goes to the test module folder, which only the tests' host roots name, so
# that the module folder holds what an installation holds. A copy left in the
# module folder by an older build is removed.
function(karvo_add_module name)
  cmake_parse_arguments(A "TEST" "" "SOURCES;INCLUDE;LINK" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  set(dir ${KARVO_MODULE_DIR})
  if(A_TEST)
    set(dir ${KARVO_TEST_MODULE_DIR})
    file(REMOVE ${KARVO_MODULE_DIR}/${name}.so)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${dir})
  if(NOT A_TEST)
    karvo_demo_needs(${name})
  endif()
  karvo_warnings(${name})
  if(A_INCLUDE)
    target_include_directories(${name} PUBLIC ${A_INCLUDE})
  endif()
  if(A_LINK)
    target_link_libraries(${name} PUBLIC ${A_LINK})
  endif()
endfunction()

# karvo_add_program(name SOURCES ... [LINK ...] [DIR dir] [OUTPUT_NAME name])
# A program in the program folder, or in DIR (test and developer programs go to
# the build's test-programs/, so that bin/ holds what an installation holds; a
# copy left in bin/ by an older build is removed).
function(karvo_add_program name)
  cmake_parse_arguments(A "" "OUTPUT_NAME;DIR" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set(dir ${KARVO_PROGRAM_DIR})
  if(A_DIR)
    set(dir ${A_DIR})
    if(NOT dir STREQUAL KARVO_PROGRAM_DIR)
      file(REMOVE ${KARVO_PROGRAM_DIR}/${name})
    endif()
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
  if(dir STREQUAL KARVO_PROGRAM_DIR)
    karvo_demo_needs(${name})
  endif()
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  karvo_warnings(${name})
  if(A_LINK)
    target_link_libraries(${name} PRIVATE ${A_LINK})
  endif()
endfunction()

# karvo_add_test(name SOURCES ... [LINK ...])
# One GoogleTest executable; its tests are registered with CTest one by one.
# Tests run with KARVO_BUILD_DIR set so they find modules and helper programs.
function(karvo_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  if(KARVO_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  karvo_warnings(${name})
  target_link_libraries(${name} PRIVATE ${A_LINK} GTest::gtest GTest::gtest_main)
  # The folders the tests name come from one generated source per program;
  # the other objects do not depend on where the tree is checked out, so a
  # compiler cache serves them to any checkout.
  set(folders "${CMAKE_CURRENT_BINARY_DIR}/${name}_folders.cpp")
  # The folders as escaped literals (karvo_c_literal): a clone may lie in a
  # folder named in Japanese, which a literal converted into CP932 would garble.
  karvo_c_literal(build_dir "${CMAKE_BINARY_DIR}")
  karvo_c_literal(source_dir "${CMAKE_SOURCE_DIR}")
  karvo_c_literal(test_dir "${CMAKE_CURRENT_SOURCE_DIR}")
  file(CONFIGURE OUTPUT "${folders}" CONTENT
"extern \"C\" const char* karvo_test_build_dir() { return @build_dir@; }
extern \"C\" const char* karvo_test_source_dir() { return @source_dir@; }
extern \"C\" const char* karvo_test_dir() { return @test_dir@; }
" @ONLY)
  target_sources(${name} PRIVATE "${folders}")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/platform/testing/include")
  target_compile_options(${name} PRIVATE -include karvo_testing/test_folders.h)
  # The test sources themselves are compiled unoptimised: a file of
  # GoogleTest cases then compiles in about 0.6 times the time at -O2 and half
  # the time at the sanitizer build's -O1, while the tests run as fast, since
  # they spend their time in the code under test, which keeps its level. A
  # source of the code under test listed here keeps that level.
  target_compile_options(${name} PRIVATE -O0)
  # In the sanitizer build the test sources keep the normal build's flags (see
  # KARVO_SANITIZE_TEST_SOURCES) and the code under test listed here gets the
  # sanitizers. A test source that asks whether it is built with a sanitizer
  # (__SANITIZE_ADDRESS__, __has_feature) is compiled alone in every build, and
  # instrumented in the sanitizer build, so that it sees the build it is in.
  set(code_options ${KARVO_CODE_OPTIMIZATION})
  set(plain OFF)
  if(KARVO_SANITIZE AND NOT KARVO_SANITIZE_TEST_SOURCES)
    set(plain ON)
    set_target_properties(${name} PROPERTIES KARVO_TEST_SOURCES_PLAIN ON)
    list(APPEND code_options ${KARVO_SANITIZE_FLAGS})
  endif()
  set(test_sources "")
  foreach(source IN LISTS A_SOURCES)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
    if(NOT relative MATCHES "(^|/)tests/")
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${code_options}")
      continue()
    endif()
    set(asks FALSE)
    if(EXISTS ${path})
      file(STRINGS ${path} asking REGEX "__SANITIZE_ADDRESS__|__has_feature")
      if(asking)
        set(asks TRUE)
      endif()
    endif()
    if(NOT asks)
      list(APPEND test_sources ${source})
    elseif(plain)
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${KARVO_SANITIZE_FLAGS}")
    else()
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  # The test sources are compiled in batches (see KARVO_UNITY_BATCH).
  if(KARVO_UNITY_BATCH GREATER 1)
    karvo_unity_batches(${name} ${test_sources})
  endif()
  target_compile_definitions(${name} PRIVATE
    "KARVO_BUILD_DIR=karvo_test_build_dir()"
    "KARVO_SOURCE_DIR=karvo_test_source_dir()"
    "KARVO_TEST_DIR=karvo_test_dir()")
  # A suite whose fixture sets up once for all its tests (SetUpTestSuite:
  # running the demo, say) runs as one test process of its own, so that the
  # set-up runs once, not once for each of its tests or for each shard that
  # holds one of them; the other tests leave it out.
  karvo_suite_fixtures(suites ${A_SOURCES})
  set(others "")
  foreach(suite IN LISTS suites)
    add_test(NAME ${name}/${suite} COMMAND ${name} "--gtest_filter=${suite}.*:*/${suite}.*"
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}/${suite} PROPERTIES
      ENVIRONMENT "KARVO_BUILD_DIR=${CMAKE_BINARY_DIR}" ENVIRONMENT_MODIFICATION "KARVO_NO_FSYNC=set:1")
    list(APPEND others "${suite}.*" "*/${suite}.*")
  endforeach()
  set(filter "")
  if(others)
    list(JOIN others ":" others)
    set(filter "-${others}")
  endif()
  # KARVO_NO_FSYNC: saves in tests do not wait for the disk (nothing a test
  # checks depends on it; on a busy disk it was most of the time of some tests).
  if(KARVO_TEST_SHARD_SIZE GREATER 0)
    karvo_add_test_shards(${name} "${filter}" ${A_SOURCES})
    return()
  endif()
  if(filter)
    set(filter TEST_FILTER "${filter}")
  endif()
  gtest_discover_tests(${name} ${filter}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KARVO_BUILD_DIR=${CMAKE_BINARY_DIR}" ENVIRONMENT_MODIFICATION "KARVO_NO_FSYNC=set:1")
endfunction()

# karvo_suite_fixtures(out source ...): the test suites whose fixture class in
# SOURCES declares SetUpTestSuite.
function(karvo_suite_fixtures out)
  set(suites "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${path})
      continue()
    endif()
    file(READ ${path} text)
    string(REGEX MATCHALL "class[ \t]+[A-Za-z_0-9]+[^{;]*{[^}]*SetUpTestSuite" found "${text}")
    foreach(match IN LISTS found)
      string(REGEX REPLACE "^class[ \t]+([A-Za-z_0-9]+).*" "\\1" suite "${match}")
      list(APPEND suites ${suite})
    endforeach()
  endforeach()
  set(${out} "${suites}" PARENT_SCOPE)
endfunction()

# KARVO_TEST_SHARD_SIZE (0 by default: one process per test, found by
# GoogleTest's discovery) registers each test program instead as shards of
# about that many tests, each shard one process (GoogleTest's own sharding:
# every test runs in exactly one shard). scripts/check sets it (12) for both
# test stages. In the sanitizer stage a process starts in over half a second of
# processor time (the dynamic loader relocates the sanitizer's record of every
# global of every library, and the leak check scans the heap at exit), far
# more than most tests take, so one process per test made that stage mostly
# start-up. The number of shards comes from the test macros in the sources,
# counted when the build is configured; it decides only how tests are grouped.
# A shard's output names the test that failed; run it alone with the program
# and --gtest_filter.
set(KARVO_TEST_SHARD_SIZE 0 CACHE STRING "Tests per process (0: one process per test)")

# The scheduler's first costs. With the times of earlier runs (its
# Testing/Temporary/CTestCostData.txt, which it updates after every run) ctest
# starts the longest tests first; without them it starts them in the order
# they were added, and a fresh two-core run of the check ended with the host
# program's long shards, one core idle for a quarter of a minute. A new build
# folder starts from the times of one run of this tree (cmake/test-costs);
# they decide only the order in which tests start.
if(NOT KARVO_FUZZ)
  if(KARVO_SANITIZE)
    set(costs ${CMAKE_SOURCE_DIR}/cmake/test-costs/sanitize.txt)
  else()
    set(costs ${CMAKE_SOURCE_DIR}/cmake/test-costs/normal.txt)
  endif()
  if(NOT EXISTS ${CMAKE_BINARY_DIR}/Testing/Temporary/CTestCostData.txt)
    configure_file(${costs} ${CMAKE_BINARY_DIR}/Testing/Temporary/CTestCostData.txt COPYONLY)
  endif()
endif()
function(karvo_add_test_shards name filter)
  set(count 0)
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(EXISTS ${path})
      file(STRINGS ${path} macros REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
      list(LENGTH macros n)
      math(EXPR count "${count} + ${n}")
    endif()
  endforeach()
  math(EXPR shards "(${count} + ${KARVO_TEST_SHARD_SIZE} - 1) / ${KARVO_TEST_SHARD_SIZE}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    if(filter)
      add_test(NAME ${name}/shard${index} COMMAND ${name} "--gtest_filter=${filter}"
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    else()
      add_test(NAME ${name}/shard${index} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set_tests_properties(${name}/shard${index} PROPERTIES
      ENVIRONMENT "KARVO_BUILD_DIR=${CMAKE_BINARY_DIR};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
      ENVIRONMENT_MODIFICATION "KARVO_NO_FSYNC=set:1")
  endforeach()
endfunction()

# karvo_add_fuzz(name SOURCES file ... LINK ... [CORPUS dir] [RSS_LIMIT_MB n])
# A file-reader fuzz target defines LLVMFuzzerTestOneInput. With KARVO_FUZZ it is
# a libFuzzer program (fuzz/NAME in the build); in the normal build the same
# target is linked to a replay driver and run over each seed of its corpus as
# a test. SOURCES should hold only the target's own files: code that a library or
# module of the tree also compiles is linked (LINK), through an OBJECT library
# where it is not a library of its own, so that no file is compiled twice.
# RSS_LIMIT_MB is the memory a run of the target may take (scripts/fuzz passes
# it as -rss_limit_mb); without it the run gets 2048 MB.
set(KARVO_FUZZ_TARGETS "" CACHE INTERNAL "")
function(karvo_add_fuzz name)
  cmake_parse_arguments(A "" "CORPUS;RSS_LIMIT_MB" "SOURCES;LINK" ${ARGN})
  if(KARVO_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_LINK})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    if(A_CORPUS)
      file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus "${A_CORPUS}\n")
    endif()
    if(A_RSS_LIMIT_MB)
      file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.rss "${A_RSS_LIMIT_MB}\n")
    endif()
    add_dependencies(fuzz_all ${name})
  elseif(KARVO_SANITIZE)
    # No replay in the sanitizer build: the fuzz stage starts every target by
    # running each seed of its corpus under the same sanitizers (clang's
    # AddressSanitizer and UndefinedBehaviorSanitizer, undefined behaviour
    # fatal) before it mutates them, and the normal build replays the seeds and
    # their fixed mutations with the system's own text encoding.
    return()
  else()
    # The replay driver is compiled once for all targets.
    if(NOT TARGET karvo_fuzz_replay)
      add_library(karvo_fuzz_replay OBJECT ${CMAKE_SOURCE_DIR}/platform/testing/fuzz_replay.cpp)
      karvo_warnings(karvo_fuzz_replay)
    endif()
    add_executable(${name}_replay ${A_SOURCES})
    karvo_warnings(${name}_replay)
    target_link_libraries(${name}_replay PRIVATE ${A_LINK} karvo_fuzz_replay)
    if(A_CORPUS)
      # One test per seed, so that a large corpus runs in parallel instead of
      # being the last test to finish; an empty corpus fails as one test.
      file(GLOB seeds LIST_DIRECTORIES false CONFIGURE_DEPENDS ${A_CORPUS}/*)
      list(SORT seeds)
      if(NOT seeds)
        set(seeds ${A_CORPUS})
      endif()
      foreach(seed IN LISTS seeds)
        get_filename_component(seed_name ${seed} NAME)
        add_test(NAME ${name}_replay/${seed_name} COMMAND ${name}_replay ${seed})
        set_tests_properties(${name}_replay/${seed_name} PROPERTIES ENVIRONMENT "KARVO_NO_FSYNC=1")
      endforeach()
    endif()
  endif()
endfunction()

# karvo_add_bench(name SOURCES ... [LINK ...]): a program that prints its figures.
function(karvo_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  if(NOT KARVO_BENCH OR KARVO_FUZZ OR KARVO_SANITIZE)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  karvo_warnings(${name})
  target_link_libraries(${name} PRIVATE ${A_LINK})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# karvo_embed_file(target file symbol): compiles the bytes of `file` into
# `target` as `extern const unsigned char <symbol>[]` with its size in
# `<symbol>Size`, so a program carries a bundled sample; the build is
# configured again when the file changes.
function(karvo_embed_file target file symbol)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${file})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  file(WRITE ${out}
    "// Generated from ${shown} by karvo_embed_file.\n#include <cstddef>\n"
    "extern const unsigned char ${symbol}[] = {${bytes}};\n"
    "extern const size_t ${symbol}Size = sizeof ${symbol};\n")
  target_sources(${target} PRIVATE ${out})
endfunction()

# karvo_c_literal(out value): VALUE as a C string literal of its very bytes,
# each written as a hexadecimal escape. String literals are converted into
# the system's code page (CP932, see the flags above); escapes are not, so a
# folder of this machine (the source or build folder, which may be named in
# UTF-8, hold a space or quotes) reaches the program byte for byte.
function(karvo_c_literal out value)
  string(HEX "${value}" hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  set(${out} "\"${escaped}\"" PARENT_SCOPE)
endfunction()

# karvo_path_definitions(target PRIVATE|INTERFACE NAME value [NAME value ...]):
# defines each NAME as a string literal of VALUE's bytes (a path) for the
# target's sources (or, with INTERFACE, for those of every target linking it),
# through a generated header every source includes first, rather than on the
# compiler's command line, where no escape survives every shell and build
# tool. The header is rewritten only when a path changes.
function(karvo_path_definitions target scope)
  set(text "// Made by karvo_path_definitions for ${target}: folders of this build.\n#pragma once\n")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name value)
    karvo_c_literal(literal "${value}")
    string(APPEND text "#define ${name} ${literal}\n")
  endwhile()
  set(dir "${CMAKE_BINARY_DIR}/karvo_paths")
  file(CONFIGURE OUTPUT "${dir}/${target}_paths.h" CONTENT "${text}" @ONLY)
  target_include_directories(${target} ${scope} "${dir}")
  target_compile_options(${target} ${scope} "SHELL:-include ${target}_paths.h")
endfunction()
