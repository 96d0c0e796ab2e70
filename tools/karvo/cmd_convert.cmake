# `karvo convert` loads DraftXchg by name; its demo step makes a sample draft.
# The stored DXF output conditions live in the condition folder (drivecheck).
target_link_libraries(karvo PRIVATE draftdb drfcnv_seat drivecheck)
if(TARGET DraftXchg)
  add_dependencies(karvo DraftXchg)
endif()
