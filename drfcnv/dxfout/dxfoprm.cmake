# The DXF writer's group, table and entity writers (DXFOPRM) and clothoids
# (DXFOCLTH): sources for the drfcnv_dxfout library, and their tests, added at
# the end of this folder once the library exists.
list(APPEND DXFOUT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/DXFOPRM.cpp)

function(dxfoprm_add_tests)
  if(NOT TARGET drfcnv_dxfout)
    return()
  endif()
  file(GLOB DXFOPRM_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/dxfoprm_*_test.cpp)
  if(DXFOPRM_TESTS)
    karvo_add_test(dxfoprm_tests SOURCES ${DXFOPRM_TESTS}
      LINK drfcnv_dxfout drfcnv_shell draftdb karvo_testing)
    target_include_directories(dxfoprm_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
endfunction()
cmake_language(DEFER CALL dxfoprm_add_tests)
