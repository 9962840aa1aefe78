# Pictures: the drawings in pictures/ (catalogue.py names them all) composed as SVG and rasterised at content
# scale 2.0 by one parallel bake, tools/picturebake.
find_program(MAGICK_CONVERT convert REQUIRED)

get_filename_component(_pic_repo ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(_pic_tool_dir ${_pic_repo}/tools/picturebake)
set(_pic_dir ${CMAKE_CURRENT_SOURCE_DIR}/pictures)
file(GLOB _pic_sources CONFIGURE_DEPENDS ${_pic_dir}/*.py ${_pic_dir}/*.txt ${_pic_dir}/*.svg ${_pic_tool_dir}/*.py)
porcamo_bake(pictures TOOL ${_pic_tool_dir}/bake.py ARGS --src ${_pic_dir}
             BAKE_ARGS --cache ${CMAKE_CURRENT_BINARY_DIR}/pictures-cache --rsvg ${RSVG_CONVERT}
                       --convert ${MAGICK_CONVERT}
             SOURCES ${_pic_sources})
