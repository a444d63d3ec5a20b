# The plug-in built against GNU Octave's MEX interface: build/qorvel.mex.

find_program(MKOCTFILE_EXECUTABLE mkoctfile REQUIRED)

function(qorvel_octave_config variable)
  execute_process(COMMAND ${MKOCTFILE_EXECUTABLE} -p ${variable}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  set(OCTAVE_${variable} "${value}" PARENT_SCOPE)
endfunction()

qorvel_octave_config(OCTINCLUDEDIR)
qorvel_octave_config(OCTLIBDIR)

find_library(OCTAVE_OCTINTERP_LIBRARY octinterp PATHS ${OCTAVE_OCTLIBDIR} NO_DEFAULT_PATH REQUIRED)
find_library(OCTAVE_OCTAVE_LIBRARY octave PATHS ${OCTAVE_OCTLIBDIR} NO_DEFAULT_PATH REQUIRED)

set(QORVEL_MEX_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/qorvel_mex.map)

# Adds a MEX module `target` built from `source`, written as
# <output_dir>/<name>.mex, exporting mexFunction and mexVersion only.
function(qorvel_add_octave_mex target source name output_dir)
  add_library(${target} MODULE ${source})
  target_include_directories(${target} SYSTEM PRIVATE ${OCTAVE_OCTINCLUDEDIR})
  target_link_libraries(${target} PRIVATE qorvel_core ${OCTAVE_OCTINTERP_LIBRARY} ${OCTAVE_OCTAVE_LIBRARY})
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${QORVEL_MEX_VERSION_SCRIPT}"
    "LINKER:--no-undefined")
  # The generator expression keeps multi-config generators from adding a
  # per-configuration subdirectory.
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name}
    PREFIX ""
    SUFFIX ".mex"
    LIBRARY_OUTPUT_DIRECTORY "$<1:${output_dir}>"
    LINK_DEPENDS ${QORVEL_MEX_VERSION_SCRIPT})
endfunction()

qorvel_add_octave_mex(qorvel_mex ${PROJECT_SOURCE_DIR}/qorvel.cpp qorvel ${CMAKE_BINARY_DIR})
