# Checks that the MEX module ${MEX} exports exactly mexFunction and
# mexVersion, both bound to the symbol version MEX, and nothing else.

cmake_minimum_required(VERSION 3.25)
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -W --dyn-syms ${MEX} OUTPUT_VARIABLE table COMMAND_ERROR_IS_FATAL ANY)

string(REPLACE "\n" ";" lines "${table}")
set(exported "")
foreach(line IN LISTS lines)
  # Num: Value Size Type Bind Vis Ndx Name
  if(line MATCHES "^ *[0-9]+: +[0-9a-f]+ +[0-9]+ +([A-Z_]+) +([A-Z_]+) +[A-Z_]+ +([A-Z0-9_]+) +([^ ]+)$")
    set(type ${CMAKE_MATCH_1})
    set(bind ${CMAKE_MATCH_2})
    set(ndx ${CMAKE_MATCH_3})
    set(name ${CMAKE_MATCH_4})
    # The linker defines an absolute symbol named after each version node.
    if(ndx STREQUAL "ABS" AND type STREQUAL "OBJECT" AND name STREQUAL "MEX")
      continue()
    endif()
    if(NOT ndx STREQUAL "UND" AND NOT bind STREQUAL "LOCAL")
      list(APPEND exported ${name})
    endif()
  endif()
endforeach()

list(SORT exported)
set(expected "mexFunction@@MEX;mexVersion@@MEX")
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "${MEX} exports [${exported}], expected [${expected}]")
endif()
message(STATUS "${MEX} exports ${exported}")
