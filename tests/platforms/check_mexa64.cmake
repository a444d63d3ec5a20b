# Checks the Linux plug-in as MATLAB will load it:
# - it exports mexFunction and mexVersion, both bound to the symbol version
#   MEX, and nothing else;
# - it needs libmx.so, libmex.so and libmat.so by those names and records no
#   run path of its own;
# - the MATLAB functions it calls are those of our .def lists, unversioned
#   symbols, with 32-bit dimensions (the _700 names).
# Usage: cmake -DREADELF=<readelf> -DMEX=<plug-in> -DDEF_DIR=<dir of the .def files> -P check_mexa64.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../plugin_checks.cmake)

read_dynamic_symbols(${READELF} ${MEX} exported imported)
expect_equal("exports" "${exported}" "mexFunction@@MEX;mexVersion@@MEX")

list(FILTER imported INCLUDE REGEX "^(mx|mex)")
read_def_names(${DEF_DIR}/libmx.def mx_names)
read_def_names(${DEF_DIR}/libmex.def mex_names)
check_matlab_imports("MATLAB imports" "${imported}" "${mx_names};${mex_names}" 700 DIMENSIONS)

execute_process(COMMAND ${READELF} -W --dynamic ${MEX} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
split_lines("${dynamic}" lines)
set(needed "")
foreach(line IN LISTS lines)
  if(line MATCHES "\\(NEEDED\\) +Shared library: {(.+)}")
    list(APPEND needed ${CMAKE_MATCH_1})
  elseif(line MATCHES "\\((RPATH|RUNPATH)\\)")
    message(SEND_ERROR "${MEX} records a run path: ${line}")
  endif()
endforeach()
foreach(library libmx.so libmex.so libmat.so)
  expect_in_list("needed libraries" ${library} "${needed}")
endforeach()
message(STATUS "needed libraries: ${needed}")
