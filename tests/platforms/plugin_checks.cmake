# Helpers of check_mexa64.cmake and check_windows_plugin.cmake. A failed
# check reports itself with SEND_ERROR, so that every check runs and the
# script still fails.

# The lines of `text` as a list. Brackets are swapped for braces first:
# inside brackets a CMake list does not split at ';'.
function(split_lines text out)
  string(REPLACE "[" "{" text "${text}")
  string(REPLACE "]" "}" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The function names that one of our .def files of a MATLAB library lists.
function(read_def_names def out)
  file(STRINGS ${def} names REGEX "^  [A-Za-z0-9_]+$")
  list(TRANSFORM names STRIP)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${MEX}: ${what} are [${actual}], expected [${expected}]")
  endif()
endfunction()

function(expect_in_list what item list)
  if(NOT item IN_LIST list)
    message(SEND_ERROR "${MEX}: ${what} lack ${item} (they are [${list}])")
  endif()
endfunction()

# Checks the MATLAB functions a plug-in imports: every one is among the
# names `known` from our .def files, and those that take or give dimensions
# are bound under the versioned names of the dimension API `mx_api` (700 or
# 730) only. With DIMENSIONS, the two that the gateway calls,
# mxGetNumberOfDimensions and mxCreateNumericArray, are among them.
function(check_matlab_imports what imported known mx_api)
  cmake_parse_arguments(PARSE_ARGV 4 arg "DIMENSIONS" "" "")
  foreach(name IN LISTS imported)
    if(NOT name IN_LIST known)
      message(SEND_ERROR "${MEX}: ${what} include ${name}, which our .def files do not list")
    endif()
    if(name MATCHES "_(700|730)$" AND NOT CMAKE_MATCH_1 STREQUAL mx_api)
      message(SEND_ERROR "${MEX}: ${what} include ${name}, not of the _${mx_api} dimension API")
    endif()
  endforeach()
  if(arg_DIMENSIONS)
    foreach(name mxGetNumberOfDimensions_${mx_api} mxCreateNumericArray_${mx_api})
      expect_in_list("${what}" ${name} "${imported}")
    endforeach()
  endif()
  message(STATUS "${what}: ${imported}")
endfunction()
