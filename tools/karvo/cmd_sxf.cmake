# `karvo sxf` and its demo step start the sxfexport program on a sample draft
# written with the draft database's sample builder.
# The demo writes its raster image with Debian's libtiff.
find_package(TIFF REQUIRED)
target_link_libraries(karvo PRIVATE draftdb drfcnv_seat drivecheck sxfcore TIFF::TIFF)
if(TARGET sxfexport)
  add_dependencies(karvo sxfexport common_lib common_lib_AP202)
endif()
# The SXF converter's tests compare with the DXF that `karvo convert` writes.
if(TARGET sxf_tests)
  add_dependencies(sxf_tests karvo)
endif()
