# `karvo unitregout` writes the legal settings and the hand-over file, opens the
# building database and loads UnitReg by name.
target_link_libraries(karvo PRIVATE dselect buildingdb binder hostenv karvo_owl)
add_dependencies(karvo UnitReg)
