# The label font: Migu 1P Bold (rounded, full kana and kanji) from Debian's fonts-migmix, cut down by
# tools/fontbake to the characters the labels can show (every string literal of the folders that make labels,
# tools/fontbake/label_texts.py, plus printable ASCII), shipped under the name the game loads with the licence text and a note on the subset
# beside it (the IPA licence asks for both). The bake fails when the font lacks a glyph the labels need.
find_file(PORCAMO_FONT_SOURCE NAMES migu-1p-bold.ttf migmix-1p-bold.ttf
          PATHS /usr/share/fonts PATH_SUFFIXES truetype/migmix opentype/migmix NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(PORCAMO_FONT_LICENSE copyright PATHS /usr/share/doc/fonts-migmix NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)

# fontTools is Debian's python3-fonttools, installed for Debian's own Python; a Python found first on the path
# (a virtual environment, say) may not see it.
set(_font_python_candidates ${Python3_EXECUTABLE})
find_program(PORCAMO_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(PORCAMO_SYSTEM_PYTHON3)
  list(APPEND _font_python_candidates ${PORCAMO_SYSTEM_PYTHON3})
endif()
unset(PORCAMO_FONT_PYTHON CACHE)
foreach(_python ${_font_python_candidates})
  execute_process(COMMAND ${_python} -c "import fontTools.subset" RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
  if(_rc EQUAL 0)
    set(PORCAMO_FONT_PYTHON ${_python} CACHE INTERNAL "The Python that runs the font bake and its test")
    break()
  endif()
endforeach()
if(NOT PORCAMO_FONT_PYTHON)
  message(FATAL_ERROR "The font bake needs fontTools: install python3-fonttools (./setup does)")
endif()

get_filename_component(_font_repo ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
# The sources read are named by the bake itself; a new file there re-runs the configure step.
set(_font_bake ${_font_repo}/tools/fontbake/fontbake.py)
execute_process(COMMAND ${PORCAMO_FONT_PYTHON} ${_font_bake} --repo ${_font_repo} --folders
                OUTPUT_VARIABLE _font_dirs RESULT_VARIABLE _rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "font: ${_font_bake} --folders failed")
endif()
string(REPLACE "\n" ";" _font_dirs "${_font_dirs}")
set(_font_text_globs "")
foreach(_dir ${_font_dirs})
  list(APPEND _font_text_globs ${_font_repo}/${_dir}/*.cpp ${_font_repo}/${_dir}/*.h)
endforeach()
file(GLOB_RECURSE _font_texts CONFIGURE_DEPENDS ${_font_text_globs})
file(GLOB _font_tools CONFIGURE_DEPENDS ${_font_repo}/tools/fontbake/*.py)

set(_font_outputs ${PORCAMO_ASSET_DIR}/Font/nikumaru.otf ${PORCAMO_ASSET_DIR}/Font/LICENSE-migmix.txt
                  ${PORCAMO_ASSET_DIR}/Font/ABOUT-font.txt)
add_custom_command(
  OUTPUT ${_font_outputs}
  COMMAND ${PORCAMO_FONT_PYTHON} ${_font_bake} --repo ${_font_repo} --source ${PORCAMO_FONT_SOURCE}
          --licence ${PORCAMO_FONT_LICENSE} --out ${PORCAMO_ASSET_DIR}
  DEPENDS ${PORCAMO_FONT_SOURCE} ${PORCAMO_FONT_LICENSE} ${_font_texts} ${_font_tools}
  COMMENT "Baking the label font"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY PORCAMO_ASSET_OUTPUTS ${_font_outputs})
