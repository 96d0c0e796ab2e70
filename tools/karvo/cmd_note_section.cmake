# The section note's demo writes its sample's section data and drawing lists.
target_link_libraries(karvo PRIVATE profiledata doclist binder)
