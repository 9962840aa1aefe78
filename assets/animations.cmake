# Skeletal animations: the descriptions in animations/ baked by tools/animbake into armature files
# (docs/armature-format.md) and their part pictures, rasterised from animations/parts/*.svg. The raster
# cache lives outside the asset tree, which is shipped as it is.
get_filename_component(_anim_repo ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(_anim_tool ${_anim_repo}/tools/animbake/animbake.py)
set(_anim_src ${CMAKE_CURRENT_LIST_DIR}/animations)
file(GLOB _anim_sources CONFIGURE_DEPENDS ${_anim_src}/*.json ${_anim_src}/parts/*.svg ${_anim_tool})
# The list of outputs comes from the descriptions, so editing one re-runs the configure step.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_anim_sources})
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${_anim_tool} --src ${_anim_src} --list
  OUTPUT_VARIABLE _anim_list RESULT_VARIABLE _anim_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _anim_rc EQUAL 0)
  message(FATAL_ERROR "animbake could not list the animation descriptions")
endif()
string(REPLACE "\n" ";" _anim_list "${_anim_list}")
list(TRANSFORM _anim_list PREPEND ${PORCAMO_ASSET_DIR}/)

cmake_host_system_information(RESULT _anim_cores QUERY NUMBER_OF_LOGICAL_CORES)
add_custom_command(
  OUTPUT ${_anim_list}
  COMMAND ${Python3_EXECUTABLE} ${_anim_tool} --src ${_anim_src} --out ${PORCAMO_ASSET_DIR}
          --cache ${CMAKE_BINARY_DIR}/cache/animations --rsvg ${RSVG_CONVERT} --jobs ${_anim_cores}
  DEPENDS ${_anim_sources}
  COMMENT "Baking animations"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY PORCAMO_ASSET_OUTPUTS ${_anim_list})
