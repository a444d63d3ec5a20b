# The MATLAB builds of the plug-in, written to build/platforms:
#   qorvel.mexa64   64-bit Linux
#   qorvel.mexw64   64-bit Windows, cross-compiled with mingw-w64
#   qorvel.mexw32   32-bit Windows, cross-compiled with mingw-w64
# All three compile the one gateway source against our declaration of
# MATLAB's MEX interface (platforms/matlab). The Linux build links against
# stand-ins for MATLAB's libraries that carry their names, the Windows builds
# against import libraries made from our lists of the DLLs' functions.
# Beside them, build/platforms/i686 holds the same gateway and the core test
# suite built as 32-bit x86 Linux programs, which run under qemu-i386 where
# the .mexw32 itself cannot run.
# `cmake --build build --target platforms` builds them, together with the
# stand-ins and host programs that the tests run them in. A cross build whose
# tools are not installed is left out with a warning.

option(QORVEL_BUILD_PLATFORMS "Build the MATLAB plug-ins for Linux and Windows" ON)
# The sanitizers are for the test build of the core; plug-ins for MATLAB are
# never built with them.
if(NOT QORVEL_BUILD_PLATFORMS OR QORVEL_SANITIZE)
  return()
endif()

include(ExternalProject)
include(${PROJECT_SOURCE_DIR}/platforms/matlab_api.cmake)

set(QORVEL_PLATFORMS_DIR ${CMAKE_BINARY_DIR}/platforms)
set(QORVEL_LINUX_TEST_HOST_DIR ${QORVEL_PLATFORMS_DIR}/linux)
set(QORVEL_WIN64_TEST_HOST_DIR ${QORVEL_PLATFORMS_DIR}/win64)
set(QORVEL_I686_DIR ${QORVEL_PLATFORMS_DIR}/i686)
set(QORVEL_MEX_VERSION_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/qorvel_mex.map)

add_custom_target(platforms ALL)

# ---------------------------------------------------------------------------
# 64-bit Linux: 32-bit dimensions. MATLAB loads the plug-in into a process
# that already holds libmx, libmex and libmat; the stand-ins give the
# plug-in those libraries' names to link against, and no run path is
# recorded.

qorvel_add_test_host(${QORVEL_LINUX_TEST_HOST_DIR} 700 LOADED)
add_library(qorvel_stub_mat SHARED ${QORVEL_PLATFORMS_SOURCE_DIR}/stubs/mat.cpp)
set_target_properties(qorvel_stub_mat PROPERTIES
  OUTPUT_NAME mat
  LIBRARY_OUTPUT_DIRECTORY "$<1:${QORVEL_LINUX_TEST_HOST_DIR}>")

add_library(qorvel_mexa64 MODULE ${PROJECT_SOURCE_DIR}/qorvel.cpp)
qorvel_use_matlab_api(qorvel_mexa64 700)
# --no-as-needed keeps libmat among the needed libraries, though nothing of
# it is called.
target_link_options(qorvel_mexa64 PRIVATE
  "LINKER:--version-script=${QORVEL_MEX_VERSION_SCRIPT}"
  "LINKER:--no-undefined"
  "LINKER:--no-as-needed")
target_link_libraries(qorvel_mexa64 PRIVATE qorvel_core qorvel_stub_mx qorvel_stub_mex qorvel_stub_mat)
set_target_properties(qorvel_mexa64 PROPERTIES
  OUTPUT_NAME qorvel
  PREFIX ""
  SUFFIX ".mexa64"
  LIBRARY_OUTPUT_DIRECTORY "$<1:${QORVEL_PLATFORMS_DIR}>"
  SKIP_BUILD_RPATH ON
  LINK_DEPENDS ${QORVEL_MEX_VERSION_SCRIPT})
add_dependencies(platforms qorvel_mexa64 qorvel_mex_host)

# ---------------------------------------------------------------------------
# Cross builds

# Adds the target qorvel_<name>: the project in `source_dir`, configured in
# build/platforms/<name>-build for the system `system` and the processor
# `processor` with the C++ compiler `cxx`, with this build's type, warnings
# and floating-point flags. Further settings follow CMAKE_ARGS; the files the
# tests use follow BUILD_BYPRODUCTS.
function(qorvel_add_cross_build name source_dir system processor cxx)
  cmake_parse_arguments(PARSE_ARGV 5 cross "" "" "CMAKE_ARGS;BUILD_BYPRODUCTS")
  ExternalProject_Add(qorvel_${name}
    SOURCE_DIR ${source_dir}
    PREFIX ${QORVEL_PLATFORMS_DIR}/${name}-build
    CMAKE_ARGS
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DCMAKE_SYSTEM_NAME=${system}
      -DCMAKE_SYSTEM_PROCESSOR=${processor}
      -DCMAKE_CXX_COMPILER=${cxx}
      -DQORVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}
      ${cross_CMAKE_ARGS}
    CMAKE_CACHE_ARGS
      -DQORVEL_WARNINGS:STRING=${QORVEL_WARNINGS}
      -DQORVEL_FP_FLAGS:STRING=${QORVEL_FP_FLAGS}
    INSTALL_COMMAND ""
    # The sub-build decides itself what is out of date.
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS ${cross_BUILD_BYPRODUCTS})
  add_dependencies(platforms qorvel_${name})
endfunction()

# ---------------------------------------------------------------------------
# Windows

# Adds build/platforms/qorvel.<extension>, cross-compiled with the mingw-w64
# tools of `triple` and the dimension API `mx_api`, and the test host in
# `test_host_dir` unless that is empty. Sets QORVEL_<extension>_OBJDUMP and
# QORVEL_<extension>_MX_API for the tests, and adds the extension to
# QORVEL_WINDOWS_BUILDS.
function(qorvel_add_windows_build extension triple processor mx_api test_host_dir)
  find_program(QORVEL_${extension}_CXX ${triple}-g++)
  find_program(QORVEL_${extension}_DLLTOOL ${triple}-dlltool)
  find_program(QORVEL_${extension}_OBJDUMP ${triple}-objdump)
  if(NOT QORVEL_${extension}_CXX OR NOT QORVEL_${extension}_DLLTOOL OR NOT QORVEL_${extension}_OBJDUMP)
    message(WARNING "qorvel.${extension} is not built: the mingw-w64 tools for ${triple} are missing "
                    "(scripts/install_deps.sh installs them)")
    return()
  endif()
  qorvel_add_cross_build(${extension} ${PROJECT_SOURCE_DIR}/platforms/windows Windows ${processor}
                         ${QORVEL_${extension}_CXX}
    CMAKE_ARGS
      -DQORVEL_DLLTOOL=${QORVEL_${extension}_DLLTOOL}
      -DQORVEL_MX_API=${mx_api}
      -DQORVEL_MEX_OUTPUT_DIR=${QORVEL_PLATFORMS_DIR}
      -DQORVEL_MEX_SUFFIX=.${extension}
      -DQORVEL_TEST_HOST_DIR=${test_host_dir}
    BUILD_BYPRODUCTS ${QORVEL_PLATFORMS_DIR}/qorvel.${extension})
  set(QORVEL_${extension}_MX_API ${mx_api} PARENT_SCOPE)
  set(QORVEL_WINDOWS_BUILDS ${QORVEL_WINDOWS_BUILDS} ${extension} PARENT_SCOPE)
endfunction()

set(QORVEL_WINDOWS_BUILDS "")
qorvel_add_windows_build(mexw64 x86_64-w64-mingw32 AMD64 730 ${QORVEL_WIN64_TEST_HOST_DIR})
# No test host for 32-bit Windows: Wine's 32-bit loader does not start under
# qemu-i386, and this machine runs no 32-bit code of its own. The same source
# runs as 32-bit x86 Linux code instead (below).
qorvel_add_windows_build(mexw32 i686-w64-mingw32 x86 700 "")

# ---------------------------------------------------------------------------
# 32-bit x86 Linux, for the tests only: the test host with the plug-in linked
# in, and the core test suite, with the .mexw32's dimensions and arithmetic,
# run under qemu-i386 (see platforms/i686).

set(QORVEL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, for the 32-bit x86 core tests")

function(qorvel_add_i686_build)
  find_program(QORVEL_I686_CC i686-linux-gnu-gcc)
  find_program(QORVEL_I686_CXX i686-linux-gnu-g++)
  find_program(QORVEL_QEMU_I386 qemu-i386)
  if(NOT QORVEL_I686_CC OR NOT QORVEL_I686_CXX OR NOT QORVEL_QEMU_I386
     OR NOT EXISTS ${QORVEL_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(WARNING "The 32-bit x86 tests are left out: i686-linux-gnu-g++, qemu-i386 or GoogleTest's "
                    "sources in ${QORVEL_GTEST_SOURCE_DIR} are missing (scripts/install_deps.sh installs them)")
    return()
  endif()
  qorvel_add_cross_build(i686 ${PROJECT_SOURCE_DIR}/platforms/i686 Linux i686 ${QORVEL_I686_CXX}
    CMAKE_ARGS
      -DCMAKE_C_COMPILER=${QORVEL_I686_CC}
      -DQORVEL_MX_API=700
      -DQORVEL_OUTPUT_DIR=${QORVEL_I686_DIR}
      -DQORVEL_GTEST_SOURCE_DIR=${QORVEL_GTEST_SOURCE_DIR}
    BUILD_BYPRODUCTS ${QORVEL_I686_DIR}/qorvel_mex_host ${QORVEL_I686_DIR}/core_tests)
endfunction()

if(QORVEL_BUILD_TESTS)
  qorvel_add_i686_build()
endif()
