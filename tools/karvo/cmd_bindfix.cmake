# `karvo bindfix` uses the repair tool's model and the binder system stand-ins.
target_link_libraries(karvo PRIVATE bindfix_model bindervault)
