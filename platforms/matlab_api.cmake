# Building against our declaration of MATLAB's MEX interface
# (platforms/matlab/mex.h), and the stand-ins for MATLAB's libmx and libmex
# with the host program that runs a plug-in on them. Included by the Linux
# build (cmake/platforms.cmake) and by the cross builds (platforms/windows,
# platforms/i686); all define QORVEL_WARNINGS.

set(QORVEL_PLATFORMS_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Compiles `target` against mex.h with the array-dimension API `mx_api`
# (700 or 730).
function(qorvel_use_matlab_api target mx_api)
  target_include_directories(${target} PRIVATE ${QORVEL_PLATFORMS_SOURCE_DIR}/matlab)
  target_compile_definitions(${target} PRIVATE QORVEL_MX_API=${mx_api})
endfunction()

# Adds the stand-ins libmx and libmex (targets qorvel_stub_mx and
# qorvel_stub_mex) and the host program qorvel_mex_host, all written to
# `output_dir`. `plugin` says how the host finds the plug-in: LOADED, from the
# path on its command line, as MATLAB does; LINKED, linked into the host,
# whose build then adds the plug-in's source to qorvel_mex_host and links the
# stand-ins in as static libraries.
function(qorvel_add_test_host output_dir mx_api plugin)
  if(plugin STREQUAL "LINKED")
    set(library_type STATIC)
    set(entry_point entry_point_linked.cpp)
  elseif(WIN32)
    set(library_type SHARED)
    set(entry_point entry_point_loadlibrary.cpp)
  else()
    set(library_type SHARED)
    set(entry_point entry_point_dlopen.cpp)
  endif()
  add_library(qorvel_stub_mx ${library_type} ${QORVEL_PLATFORMS_SOURCE_DIR}/stubs/mx.cpp)
  add_library(qorvel_stub_mex ${library_type} ${QORVEL_PLATFORMS_SOURCE_DIR}/stubs/mex.cpp)
  add_executable(qorvel_mex_host ${QORVEL_PLATFORMS_SOURCE_DIR}/host/mex_host.cpp
                                 ${QORVEL_PLATFORMS_SOURCE_DIR}/host/${entry_point})
  target_link_libraries(qorvel_mex_host PRIVATE qorvel_stub_mx qorvel_stub_mex ${CMAKE_DL_LIBS})
  set_target_properties(qorvel_stub_mx PROPERTIES OUTPUT_NAME mx)
  set_target_properties(qorvel_stub_mex PROPERTIES OUTPUT_NAME mex)
  foreach(target qorvel_stub_mx qorvel_stub_mex qorvel_mex_host)
    qorvel_use_matlab_api(${target} ${mx_api})
    target_include_directories(${target} PRIVATE ${QORVEL_PLATFORMS_SOURCE_DIR}/stubs)
    target_compile_features(${target} PRIVATE cxx_std_17)
    target_compile_options(${target} PRIVATE ${QORVEL_WARNINGS})
    # The generator expressions keep multi-config generators from adding a
    # per-configuration subdirectory.
    set_target_properties(${target} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY "$<1:${output_dir}>"
      RUNTIME_OUTPUT_DIRECTORY "$<1:${output_dir}>"
      ARCHIVE_OUTPUT_DIRECTORY "$<1:${output_dir}/lib>")
  endforeach()
endfunction()

# On 32-bit x86, SSE2 rounds every float and double operation to its own
# type, as on x86-64, so the attributes come out bit for bit the same; the
# x87 unit would keep intermediate results in extended precision. Compiles
# every target of the calling directory so when it builds for 32-bit x86.
function(qorvel_use_sse2_arithmetic)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
endfunction()
