# Checks that the MEX module ${MEX} exports exactly mexFunction and
# mexVersion, both bound to the symbol version MEX, and nothing else.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../plugin_checks.cmake)
find_program(READELF readelf REQUIRED)

read_dynamic_symbols(${READELF} ${MEX} exported imported)
expect_equal("exports" "${exported}" "mexFunction@@MEX;mexVersion@@MEX")
message(STATUS "${MEX} exports ${exported}")
