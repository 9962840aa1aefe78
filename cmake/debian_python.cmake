# The content tools (the picture and font bakes, the icons, the piece check) read fonts with Debian's
# python3-fonttools and simulate colour blindness with python3-colorspacious, which Debian's own Python sees and
# a Python found first on the path (pyenv, a virtual environment) may not. Unless one is given, the build's
# Python is Debian's when it has both.
if(NOT DEFINED CACHE{Python3_EXECUTABLE})
  find_program(PORCAMO_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(PORCAMO_SYSTEM_PYTHON3)
    execute_process(COMMAND ${PORCAMO_SYSTEM_PYTHON3} -c "import fontTools.ttLib, colorspacious"
                    RESULT_VARIABLE _porcamo_python_rc OUTPUT_QUIET ERROR_QUIET)
    if(_porcamo_python_rc EQUAL 0)
      set(Python3_EXECUTABLE ${PORCAMO_SYSTEM_PYTHON3} CACHE FILEPATH "The Python of the build's tools and tests")
    endif()
  endif()
endif()
