# The browser build's libraries: built once per version set by tools/web/build-deps.sh from Debian's sources
# (cached outside the build folder), offered under the same target names as the desktop's find_package.
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/web/build-deps.sh
                OUTPUT_VARIABLE _deps_out RESULT_VARIABLE _deps_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _deps_rc EQUAL 0)
  message(FATAL_ERROR "tools/web/build-deps.sh failed (see above)")
endif()
string(REGEX REPLACE ".*\n" "" PORCAMO_WEB_DEPS "${_deps_out}")
message(STATUS "Web libraries: ${PORCAMO_WEB_DEPS}")

# emcc would put its own SDL 1 headers on every include path and link its SDL 1 in JavaScript.
add_compile_options(-sUSE_SDL=0)
add_link_options(-sUSE_SDL=0)
# Built for size, the page's code being its largest download: -Oz, and link-time optimisation across the game and
# its libraries (built as bitcode too), so that what the page never calls is dropped. They come after the build
# type's own -O flags, which they override, also in a build folder configured before.
add_compile_options(-Oz -flto)
add_link_options(-Oz -flto)

function(_porcamo_web_lib name include)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(_libs ${ARGN})
  list(TRANSFORM _libs PREPEND ${PORCAMO_WEB_DEPS}/lib/lib)
  list(TRANSFORM _libs APPEND .a)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${include}"
                                           INTERFACE_LINK_LIBRARIES "${_libs}")
endfunction()
set(_inc ${PORCAMO_WEB_DEPS}/include)
_porcamo_web_lib(SDL2::SDL2 "${_inc}/SDL2;${_inc}" SDL2)
_porcamo_web_lib(SDL2_image::SDL2_image "${_inc}/SDL2" SDL2_image png z)
_porcamo_web_lib(SDL2_ttf::SDL2_ttf "${_inc}/SDL2" SDL2_ttf freetype)
_porcamo_web_lib(SDL2_mixer::SDL2_mixer "${_inc}/SDL2" SDL2_mixer vorbisfile vorbis ogg)
_porcamo_web_lib(SQLite::SQLite3 "${_inc}" sqlite3)

# nlohmann/json is headers only: Debian's copy serves, seen through a folder of its own so that no other
# header of the machine's reaches the wasm compile.
find_path(_porcamo_json_root nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(_json_inc ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${_json_inc})
file(CREATE_LINK ${_porcamo_json_root}/nlohmann ${_json_inc}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_json_inc})
