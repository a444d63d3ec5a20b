# Checks a Windows plug-in as MATLAB will load it:
# - it is a DLL of the object format FORMAT (pei-x86-64 or pei-i386);
# - it exports mexFunction and nothing else;
# - it imports from libmx.dll and libmex.dll only functions of our .def lists,
#   with the dimension API MX_API (the _700 or _730 names);
# - every other DLL it imports is one of Windows' own: no MinGW runtime DLL
#   (libgcc_s*, libstdc++*, libwinpthread*) is needed.
# Usage: cmake -DOBJDUMP=<mingw objdump> -DMEX=<plug-in> -DFORMAT=<format> -DMX_API=<700|730>
#              -DDEF_DIR=<dir of the .def files> -P check_windows_plugin.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../plugin_checks.cmake)

set(matlab_dlls libmx.dll libmex.dll)
set(system_dlls kernel32.dll msvcrt.dll)

execute_process(COMMAND ${OBJDUMP} -p ${MEX} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
if(NOT dump MATCHES "file format ${FORMAT}\n")
  message(SEND_ERROR "${MEX} is not of the format ${FORMAT}")
endif()

# The import section lists each DLL with the names imported from it; the
# export section's name table lists the exports. A blank line ends either.
split_lines("${dump}" lines)
set(dlls "")
set(exported "")
set(section "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\tDLL Name: (.+)$")
    set(dll ${CMAKE_MATCH_1})
    list(APPEND dlls ${dll})
    set(imports_${dll} "")
    set(section imports)
  elseif(line MATCHES "^{Ordinal/Name Pointer} Table")
    set(section exports)
  elseif(line STREQUAL "")
    set(section "")
  elseif(section STREQUAL "imports" AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+  (.+)$")
    list(APPEND imports_${dll} ${CMAKE_MATCH_1})
  elseif(section STREQUAL "exports" AND line MATCHES "^\t{ *[0-9]+} (.+)$")
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()

expect_equal("exports" "${exported}" "mexFunction")

foreach(dll IN LISTS dlls)
  string(TOLOWER ${dll} name)
  if(name MATCHES "^(libgcc|libstdc|libwinpthread)")
    message(SEND_ERROR "${MEX} needs the MinGW runtime DLL ${dll}")
  elseif(NOT name IN_LIST matlab_dlls AND NOT name IN_LIST system_dlls)
    message(SEND_ERROR "${MEX} imports from ${dll}, neither MATLAB's nor one of [${system_dlls}]")
  endif()
endforeach()
message(STATUS "imported DLLs: ${dlls}")

foreach(library libmx libmex)
  expect_in_list("imported DLLs" ${library}.dll "${dlls}")
  read_def_names(${DEF_DIR}/${library}.def names)
  set(dimensions "")
  if(library STREQUAL "libmx")
    set(dimensions DIMENSIONS)
  endif()
  check_matlab_imports("imports from ${library}.dll" "${imports_${library}.dll}" "${names}" ${MX_API} ${dimensions})
endforeach()
