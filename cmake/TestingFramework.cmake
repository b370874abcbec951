# vr_runtime_path_test_code(<target>): test code is compiled without optimisation. It only drives
# the code under test, which keeps its preset's, and it compiles two to three times faster so.
# _FORTIFY_SOURCE needs optimisation, and is left out with it. Not for a build whose tests run
# under an emulator, where unoptimised code runs so much slower that the tests lose more time
# than the build gains.
function(vr_runtime_path_test_code target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    target_compile_options(${target} PRIVATE -O0 -U_FORTIFY_SOURCE)
  endif()
endfunction()

# GoogleTest for the test suites: the installed package in a native build; in a cross build, or
# one against another system's root (CMAKE_SYSROOT) and its C++ runtime, built for the target
# from the sources that Debian's googletest package ships.
if(CMAKE_CROSSCOMPILING OR CMAKE_SYSROOT)
  find_path(
    googletest_source_dir googletest/CMakeLists.txt
    PATHS /usr/src/googletest
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(BUILD_GMOCK OFF)
  set(INSTALL_GTEST OFF)
  add_subdirectory(${googletest_source_dir} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its warnings are not ours to fix. It names its targets GTest::gtest and GTest::gtest_main,
  # as the installed package does.
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  foreach(target gtest gtest_main)
    vr_runtime_path_test_code(${target})
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
