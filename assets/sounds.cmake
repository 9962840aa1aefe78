# Sound effects and music loops: the recipes in sounds/recipes/ baked to OGG Vorbis by tools/soundbake.
get_filename_component(_sound_repo ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(_sound_recipes ${CMAKE_CURRENT_LIST_DIR}/sounds/recipes)
file(GLOB _sound_sources CONFIGURE_DEPENDS ${_sound_recipes}/*.py ${_sound_repo}/tools/soundbake/*.py)
porcamo_bake(sounds TOOL ${_sound_repo}/tools/soundbake/soundbake.py ARGS --recipes ${_sound_recipes}
             SOURCES ${_sound_sources})
