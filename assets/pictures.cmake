# Pictures: composed from the SVG parts in pictures/ and rasterised at content scale 2.0 by one parallel bake.
find_program(MAGICK_CONVERT convert REQUIRED)

set(_pic_dir ${CMAKE_CURRENT_SOURCE_DIR}/pictures)
file(GLOB _pic_sources CONFIGURE_DEPENDS ${_pic_dir}/*.py ${_pic_dir}/*.txt ${_pic_dir}/*.svg)
# The output list comes from the catalogue, so editing it must re-run the configure step.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_pic_sources})
execute_process(COMMAND ${Python3_EXECUTABLE} ${_pic_dir}/bake.py --list
                OUTPUT_VARIABLE _pic_list RESULT_VARIABLE _pic_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _pic_rc EQUAL 0)
  message(FATAL_ERROR "pictures: bake.py --list failed")
endif()
string(REPLACE "\n" ";" _pic_list "${_pic_list}")
set(_pic_outputs "")
foreach(_p ${_pic_list})
  list(APPEND _pic_outputs ${PORCAMO_ASSET_DIR}/${_p})
endforeach()

cmake_host_system_information(RESULT _pic_jobs QUERY NUMBER_OF_LOGICAL_CORES)
add_custom_command(
  OUTPUT ${_pic_outputs}
  COMMAND ${Python3_EXECUTABLE} ${_pic_dir}/bake.py --out ${PORCAMO_ASSET_DIR}
          --cache ${CMAKE_CURRENT_BINARY_DIR}/pictures-cache --rsvg ${RSVG_CONVERT} --convert ${MAGICK_CONVERT}
          --jobs ${_pic_jobs}
  DEPENDS ${_pic_sources}
  COMMENT "Baking pictures"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY PORCAMO_ASSET_OUTPUTS ${_pic_outputs})
