# The header-only core: the image layer (mln), the engine and the attributes,
# as the INTERFACE target qorvel_core. Included by the main build and by the
# cross builds (platforms/windows, platforms/i686), which all define
# QORVEL_WARNINGS and QORVEL_FP_FLAGS first.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH qorvel_root)
add_library(qorvel_core INTERFACE)
target_include_directories(qorvel_core INTERFACE ${qorvel_root})
target_compile_features(qorvel_core INTERFACE cxx_std_17)
target_compile_options(qorvel_core INTERFACE ${QORVEL_WARNINGS} ${QORVEL_FP_FLAGS})
