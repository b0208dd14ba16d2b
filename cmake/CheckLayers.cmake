# Fails when a file includes a layer above its own. Run with
#   cmake -DROOT=<source folder> -P cmake/CheckLayers.cmake
# (the build runs it before it links the libraries and programs).
cmake_minimum_required(VERSION 3.25)
#
# The core's layers, lowest first: each may include those below it, never one
# above. The folders around the core may include what their row names.
set(core model instrument config files results eut run journal session)
set(allowed_cmdline "")
set(allowed_sim model instrument config cmdline)
set(allowed_simulation ${core} sim cmdline)
set(allowed_cli ${core} sim cmdline)
set(allowed_gui ${core} sim cmdline)

set(below "")
foreach(layer IN LISTS core)
  set(allowed_${layer} ${below})
  list(APPEND below ${layer})
endforeach()

set(known ${core} cmdline sim simulation cli gui)
set(failures "")
foreach(folder IN LISTS known)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target "${line}")
      if(target STREQUAL folder OR NOT target IN_LIST known)
        continue()
      endif()
      if(NOT target IN_LIST allowed_${folder})
        file(RELATIVE_PATH where "${ROOT}" "${source}")
        string(APPEND failures "  ${where}: ${line} (${folder}/ may not include ${target}/)\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  string(REPLACE ";" " < " order "${core}")
  message(FATAL_ERROR "An include points up the layers:\n${failures}"
                      "The core's layers, lowest first: ${order} (docs/architecture.md).")
endif()
