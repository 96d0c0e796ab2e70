# `karvo convert` loads DraftXchg by name; its demo step makes a sample draft.
# The stored DXF conditions live in the condition folder (drivecheck), the
# input conditions' font in the host INI (hostenv); input conditions stored
# from nothing take the line pitches and font of the converter's new drafts
# (its mode template, drfcnv_shell).
target_link_libraries(karvo PRIVATE draftdb drfcnv_seat drfcnv_shell drivecheck filesvc hostenv)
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
