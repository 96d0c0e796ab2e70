# `karvo note` opens a note module's window on a binder as the host does.
target_link_libraries(karvo PRIVATE notefw binder hostenv karvo_owl siblings sketchview)
karvo_embed_file(karvo ${CMAKE_SOURCE_DIR}/notes/land/samples/legal-5.txt kLegalSplitMergeScript)
karvo_embed_file(karvo ${CMAKE_SOURCE_DIR}/notes/land/samples/steps-tools.txt kLandToolSteps)
karvo_embed_file(karvo ${CMAKE_SOURCE_DIR}/notes/land/samples/report.txt kLandReportScript)
