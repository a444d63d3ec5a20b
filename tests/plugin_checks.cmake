# Helpers of the scripts that check the built plug-ins as their hosts will
# load them (octave/check_exports.cmake, platforms/check_mexa64.cmake,
# platforms/check_windows_plugin.cmake). A failed check reports itself with
# SEND_ERROR, so that every check runs and the script still fails.

# The lines of `text` as a list. Brackets are swapped for braces first:
# inside brackets a CMake list does not split at ';'.
function(split_lines text out)
  string(REPLACE "[" "{" text "${text}")
  string(REPLACE "]" "}" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The dynamic symbols of the ELF module `module`, as `readelf` lists them:
# in `exported_out` those it defines and exports, with their version
# (mexFunction@@MEX); in `imported_out` those it leaves undefined. The
# absolute symbol that the linker defines for each version node is neither.
function(read_dynamic_symbols readelf module exported_out imported_out)
  execute_process(COMMAND ${readelf} -W --dyn-syms ${module} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  split_lines("${symbols}" lines)
  set(exported "")
  set(imported "")
  foreach(line IN LISTS lines)
    # Num: Value Size Type Bind Vis Ndx Name [(version index)]
    if(line MATCHES "^ *[0-9]+: +[0-9a-f]+ +[0-9]+ +([A-Z_]+) +([A-Z_]+) +[A-Z_]+ +([A-Z0-9_]+) +([^ ]+)")
      set(type ${CMAKE_MATCH_1})
      set(bind ${CMAKE_MATCH_2})
      set(ndx ${CMAKE_MATCH_3})
      set(name ${CMAKE_MATCH_4})
      if(ndx STREQUAL "UND")
        list(APPEND imported ${name})
      elseif(NOT bind STREQUAL "LOCAL" AND NOT (ndx STREQUAL "ABS" AND type STREQUAL "OBJECT" AND name STREQUAL "MEX"))
        list(APPEND exported ${name})
      endif()
    endif()
  endforeach()
  list(SORT exported)
  list(SORT imported)
  set(${exported_out} ${exported} PARENT_SCOPE)
  set(${imported_out} ${imported} PARENT_SCOPE)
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
