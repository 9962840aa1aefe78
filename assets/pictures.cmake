# Pictures: composed from the SVG parts in pictures/ and rasterised at content scale 2.0 by one parallel bake.
find_program(MAGICK_CONVERT convert REQUIRED)

set(_pic_dir ${CMAKE_CURRENT_SOURCE_DIR}/pictures)
file(GLOB _pic_sources CONFIGURE_DEPENDS ${_pic_dir}/*.py ${_pic_dir}/*.txt ${_pic_dir}/*.svg)
porcamo_bake(pictures TOOL ${_pic_dir}/bake.py
             BAKE_ARGS --cache ${CMAKE_CURRENT_BINARY_DIR}/pictures-cache --rsvg ${RSVG_CONVERT}
                       --convert ${MAGICK_CONVERT}
             SOURCES ${_pic_sources})
