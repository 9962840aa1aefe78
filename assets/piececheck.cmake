# The five pieces must stay apart without colour: tools/piececheck measures the baked piece pictures under
# greyscale and simulated colour blindness, and a pair too alike fails the build here, right after the bake.
# Its table is kept in the build's cache.
find_program(MAGICK_CONVERT convert REQUIRED)
get_filename_component(_check_repo ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(_check_dir ${_check_repo}/tools/piececheck)
file(GLOB _check_sources CONFIGURE_DEPENDS ${_check_dir}/*.py)
set(_check_pieces "")
foreach(_kind RANGE 4)
  list(APPEND _check_pieces ${PORCAMO_ASSET_DIR}/back/Animation/sushi${_kind}/sushi${_kind}_body.png)
endforeach()
set(_check_report ${CMAKE_BINARY_DIR}/cache/piece-colours.md)
add_custom_command(
  OUTPUT ${_check_report}
  COMMAND ${Python3_EXECUTABLE} ${_check_dir}/piececheck.py ${PORCAMO_ASSET_DIR} --report ${_check_report}
          --convert ${MAGICK_CONVERT}
  DEPENDS ${_check_pieces} ${_check_sources}
  COMMENT "Checking the pieces apart without colour"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY PORCAMO_ASSET_OUTPUTS ${_check_report})
