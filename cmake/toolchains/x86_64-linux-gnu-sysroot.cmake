# 64-bit x86 Linux binaries built with clang against a Debian root of the same processor (see
# clang-sysroot.cmake). Not a cross build: the binaries and tests run on the build machine.
set(sysroot_triplet x86_64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/clang-sysroot.cmake)
