# The core test suite, built from these sources by tests/CMakeLists.txt and
# by the 32-bit x86 build (platforms/i686). Each build declares the targets
# qorvel_core, GTest::gtest and GTest::gtest_main.

# Adds the program `target`: the image layer, the engine and the attributes,
# tested without any MEX host. The engine's one error goes through
# mexErrMsgTxt, which the tests provide themselves (it throws).
function(qorvel_add_core_tests target)
  set(core ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/core)
  add_executable(${target}
    ${core}/mex_error_stub.cpp
    ${core}/test_layer.cpp
    ${core}/test_engine.cpp
    ${core}/test_attributes.cpp
    ${core}/test_reference.cpp
    ${core}/test_engine_crosscheck.cpp)
  target_link_libraries(${target} PRIVATE qorvel_core GTest::gtest GTest::gtest_main)
endfunction()
