# 64-bit Arm Linux binaries cross-built with clang against a Debian arm64 root (see
# clang-sysroot.cmake), linked by Debian's cross linker (binutils-aarch64-linux-gnu), and run
# under qemu's user-mode emulation with the root's dynamic loader and C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(sysroot_triplet aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/clang-sysroot.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../qemu-run.sh ${CMAKE_SYSROOT})
