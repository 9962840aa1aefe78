# Sound effects and music loops: the recipes in sounds/recipes/ baked to OGG Vorbis by tools/soundbake.
get_filename_component(_sound_repo ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(_sound_tool ${_sound_repo}/tools/soundbake/soundbake.py)
set(_sound_recipes ${CMAKE_CURRENT_LIST_DIR}/sounds/recipes)
file(GLOB _sound_sources CONFIGURE_DEPENDS ${_sound_recipes}/*.py ${_sound_repo}/tools/soundbake/*.py)
# The list of outputs comes from the recipes themselves, so editing one re-runs the configure step.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_sound_sources})
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${_sound_tool} --recipes ${_sound_recipes} --list
  OUTPUT_VARIABLE _sound_list RESULT_VARIABLE _sound_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _sound_rc EQUAL 0)
  message(FATAL_ERROR "soundbake could not list the sound recipes")
endif()
string(REPLACE "\n" ";" _sound_list "${_sound_list}")
list(TRANSFORM _sound_list PREPEND ${PORCAMO_ASSET_DIR}/)

cmake_host_system_information(RESULT _sound_cores QUERY NUMBER_OF_LOGICAL_CORES)
add_custom_command(
  OUTPUT ${_sound_list}
  COMMAND ${Python3_EXECUTABLE} ${_sound_tool} --recipes ${_sound_recipes} --out ${PORCAMO_ASSET_DIR}
          --jobs ${_sound_cores}
  DEPENDS ${_sound_sources}
  COMMENT "Baking sounds"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY PORCAMO_ASSET_OUTPUTS ${_sound_list})
