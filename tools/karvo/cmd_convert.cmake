# `karvo convert` loads DraftXchg by name; its demo step makes a sample draft.
# The stored DXF output conditions live in the condition folder (drivecheck).
target_link_libraries(karvo PRIVATE draftdb drfcnv_seat drivecheck)
if(TARGET DraftXchg)
  add_dependencies(karvo DraftXchg)
endif()
# Its DXF reading tests open the drafts they make; the test target is made
# after this file is read, so the link is added at the end of the folder.
function(karvo_convert_link_tests)
  if(TARGET karvo_tests)
    target_link_libraries(karvo_tests PRIVATE draftdb)
  endif()
endfunction()
cmake_language(DEFER CALL karvo_convert_link_tests)
