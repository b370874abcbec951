# Builds with clang against a Debian root (CMAKE_SYSROOT, which the preset names): the root's
# C library headers and libraries, and the C++ runtime, libgcc and start files of the root's
# GCC, which clang finds there. Binaries so built need no newer C library than the root's.
# Included by the toolchain files of each processor, which set sysroot_triplet first.
if(NOT CMAKE_SYSROOT)
  message(FATAL_ERROR "Set CMAKE_SYSROOT to the Debian root to build against (scripts/make-root.sh)")
endif()

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${sysroot_triplet})
set(CMAKE_CXX_COMPILER_TARGET ${sysroot_triplet})

# Paths of the root's headers are written as the root's own, wherever the root is.
set(CMAKE_C_FLAGS_INIT "-ffile-prefix-map=${CMAKE_SYSROOT}/=/")
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${CMAKE_SYSROOT}/=/")

# The binary tools of the target, by their own names (Debian's binutils for the triplet): never
# whichever strip or readelf the build machine happens to have first.
foreach(tool ar nm objcopy objdump ranlib readelf strip)
  string(TOUPPER ${tool} name)
  set(CMAKE_${name} /usr/bin/${sysroot_triplet}-${tool})
endforeach()

# Libraries and headers come from the root only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
