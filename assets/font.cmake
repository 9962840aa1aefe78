# The label font: Migu 1P Bold (rounded, full kana and kanji) from Debian's fonts-migmix, shipped under the
# name the game loads, with the package's licence text beside it (the IPA licence asks for that).
find_file(PORCAMO_FONT_SOURCE NAMES migu-1p-bold.ttf migmix-1p-bold.ttf
          PATHS /usr/share/fonts PATH_SUFFIXES truetype/migmix opentype/migmix NO_DEFAULT_PATH REQUIRED)
find_file(PORCAMO_FONT_LICENSE copyright PATHS /usr/share/doc/fonts-migmix NO_DEFAULT_PATH REQUIRED)

set(_font_out ${PORCAMO_ASSET_DIR}/Font/nikumaru.otf)
set(_font_licence_out ${PORCAMO_ASSET_DIR}/Font/LICENSE-migmix.txt)
add_custom_command(
  OUTPUT ${_font_out} ${_font_licence_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PORCAMO_ASSET_DIR}/Font
  COMMAND ${CMAKE_COMMAND} -E copy ${PORCAMO_FONT_SOURCE} ${_font_out}
  COMMAND ${CMAKE_COMMAND} -E copy ${PORCAMO_FONT_LICENSE} ${_font_licence_out}
  COMMAND ${CMAKE_COMMAND} -E touch ${_font_out} ${_font_licence_out}
  DEPENDS ${PORCAMO_FONT_SOURCE} ${PORCAMO_FONT_LICENSE}
  COMMENT "Copying the label font"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY PORCAMO_ASSET_OUTPUTS ${_font_out} ${_font_licence_out})
