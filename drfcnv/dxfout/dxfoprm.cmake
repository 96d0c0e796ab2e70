# The DXF writer's group, table and entity writers (DXFOPRM) and clothoids
# (DXFOCLTH): sources for the drfcnv_dxfout library, and their tests, added at
# the end of this folder once the library exists.
list(APPEND DXFOUT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/DXFOPRM.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DXFOPRM_TABLES.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DXFOPRM_ENTITY.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DXFOPRM_TEXT.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DXFOPRM_DIM.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DXFOARW.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DXFOCSTR.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DXFOBLK.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DXFOLSYM.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DXFOPRM_INSERT.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DXFOPRM_FILL.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DXFOCLTH.cpp)

function(dxfoprm_finish)
  if(NOT TARGET drfcnv_dxfout)
    return()
  endif()
  # Ellipses and Bezier curves of version 12 are segmented by the host's
  # curve-geometry library; arrowheads and plot marks come from its
  # arrow-shape library, symbol blocks from the symbol seat.
  target_link_libraries(drfcnv_dxfout PUBLIC curvegeom arrowshapes drfcnv_seat)
  file(GLOB DXFOPRM_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/dxfoprm_*_test.cpp)
  if(DXFOPRM_TESTS)
    # The writer whole (its main flow replaces the shell's stand-in for the
    # DXF writer), the stand-ins for the shell's other conversion modules.
    karvo_add_test(dxfoprm_tests
      SOURCES ${DXFOPRM_TESTS} ${CMAKE_SOURCE_DIR}/drfcnv/xchg/src/absent_modules.cpp
      LINK "$<LINK_LIBRARY:WHOLE_ARCHIVE,drfcnv_dxfout>" drfcnv_shell draftdb karvo_testing)
  endif()
  if(TARGET dxfoprm_tests)  # tests are not made in the fuzz build
    # The host program's road runs the built karvo, which loads DraftXchg.
    target_include_directories(dxfoprm_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
      ${CMAKE_SOURCE_DIR}/tools/karvo/tests)
    add_dependencies(dxfoprm_tests karvo DraftXchg)
  endif()
  # Benchmark (configure with -DKARVO_BENCH=ON): a million-record draft to
  # DXF, timed against python3-ezdxf writing the same entities.
  karvo_add_bench(dxfoprm_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench/dxfoprm_bench.cpp
            ${CMAKE_SOURCE_DIR}/drfcnv/xchg/src/absent_modules.cpp
    LINK "$<LINK_LIBRARY:WHOLE_ARCHIVE,drfcnv_dxfout>" drfcnv_shell draftdb karvo_testing)
endfunction()
cmake_language(DEFER CALL dxfoprm_finish)

