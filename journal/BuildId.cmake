# Writes the commit the program is built from into a source file, at every
# build and only when it changed, so that a journalled run names its build.
# Called with -DSOURCE=<source folder> -DOUT=<file to write>.
execute_process(COMMAND git -C "${SOURCE}" rev-parse --short=12 HEAD
                OUTPUT_VARIABLE _commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR _commit STREQUAL "")
  set(_commit "unknown")
else()
  execute_process(COMMAND git -C "${SOURCE}" status --porcelain --untracked-files=no
                  OUTPUT_VARIABLE _changes ERROR_QUIET)
  if(NOT _changes STREQUAL "")
    string(APPEND _commit "-modified")
  endif()
endif()
set(_content "namespace torvex {\nextern const char* const kBuildId;\nconst char* const kBuildId = \"${_commit}\";\n}\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" _old)
endif()
if(NOT _old STREQUAL _content)
  file(WRITE "${OUT}" "${_content}")
endif()
