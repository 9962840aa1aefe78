# Skeletal animations: the descriptions in animations/ baked by tools/animbake into armature files
# (docs/armature-format.md) and their part pictures, rasterised from animations/parts/*.svg. The raster
# cache lives outside the asset tree, which is shipped as it is.
get_filename_component(_anim_repo ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(_anim_tool ${_anim_repo}/tools/animbake/animbake.py)
set(_anim_src ${CMAKE_CURRENT_LIST_DIR}/animations)
file(GLOB _anim_sources CONFIGURE_DEPENDS ${_anim_src}/*.json ${_anim_src}/parts/*.svg ${_anim_tool})
porcamo_bake(animations TOOL ${_anim_tool} ARGS --src ${_anim_src}
             BAKE_ARGS --cache ${CMAKE_BINARY_DIR}/cache/animations --rsvg ${RSVG_CONVERT}
             SOURCES ${_anim_sources})
