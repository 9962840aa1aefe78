# Cross-compiles for the browser with Debian's emscripten. Used by the "web" preset.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE _porcamo_em_root OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _porcamo_em_rc)
if(NOT _porcamo_em_rc EQUAL 0 OR NOT EXISTS "${_porcamo_em_root}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "emscripten not found: run ./setup")
endif()
include("${_porcamo_em_root}/cmake/Modules/Platform/Emscripten.cmake")
# emcmake's emulator flag (--experimental-wasm-threads) makes every configure check fail under Node 20.
find_program(_porcamo_node node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_porcamo_node};--no-experimental-fetch" CACHE FILEPATH "" FORCE)
