# `karvo binder` and `karvo hostenv` use the binder, host environment and
# sibling-program stand-ins.
target_link_libraries(karvo PRIVATE binder buildingdb hostenv siblings gridlayout doclist)
