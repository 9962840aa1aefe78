# Compiles C and C++ through ccache when it is installed, so that the normal, sanitizer, package and fuzz builds
# (and a second checkout) share one cache; without ccache the compilers run as they are. The cache is ccache's
# own folder (CCACHE_DIR, or its default under ~/.cache), never a build folder. Builds with different flags or
# compilers never share an entry: ccache keys on the compiler and its whole command line.
option(PORCAMO_CCACHE "Compile through ccache when it is installed" ON)
if(NOT PORCAMO_CCACHE OR EMSCRIPTEN)
  return()
endif()
find_program(PORCAMO_CCACHE_PROGRAM ccache)
if(NOT PORCAMO_CCACHE_PROGRAM)
  message(STATUS "ccache not found: compiling without a compiler cache")
  return()
endif()
# A launcher of one's own (CMAKE_CXX_COMPILER_LAUNCHER) stays, unless it is ccache itself.
foreach(_lang C CXX)
  if(CMAKE_${_lang}_COMPILER_LAUNCHER AND NOT CMAKE_${_lang}_COMPILER_LAUNCHER MATCHES "(^|/)ccache$")
    return()
  endif()
endforeach()
# The base folder makes the source paths relative, and the debug map takes the build folder out of the debug
# info, so that another checkout of the same sources hits the same entries. The precompiled headers of the tests
# need the pch_defines and time_macros sloppiness, or ccache would compile every file that uses one itself.
set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
    CCACHE_SLOPPINESS=pch_defines,time_macros ${PORCAMO_CCACHE_PROGRAM})
set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
message(STATUS "Compiler cache: ${PORCAMO_CCACHE_PROGRAM}")
