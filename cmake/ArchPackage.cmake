# The Arch package, vr-runtime-path-<version>-1-<processor>.pkg.tar.zst, made by
# package/make_arch_package.cmake with makepkg (Debian packages makepkg, libarchive-tools and
# zstd) from packaging/arch/PKGBUILD.in. It installs under /usr as the .deb does: the program
# and its library in /usr/lib/vr-runtime-path, the program on PATH through a link in /usr/bin.
find_program(MAKEPKG_EXECUTABLE makepkg)
if(NOT MAKEPKG_EXECUTABLE OR NOT PATCHELF_EXECUTABLE)
  message(STATUS "No Arch package: makepkg (Debian package makepkg) or patchelf is missing")
  return()
endif()
if(NOT package_processor)
  message(STATUS "No Arch package: no Arch architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  return()
endif()
set(CPACK_VR_RUNTIME_PATH_ARCH_ARCHITECTURE ${package_processor})
set(CPACK_VR_RUNTIME_PATH_MAKEPKG ${MAKEPKG_EXECUTABLE})
set(CPACK_VR_RUNTIME_PATH_READELF ${CMAKE_READELF})
set(CPACK_VR_RUNTIME_PATH_ARCH_FILE_NAME
    ${PROJECT_NAME}-${PROJECT_VERSION}-1-${CPACK_VR_RUNTIME_PATH_ARCH_ARCHITECTURE}.pkg.tar.zst)
list(APPEND CPACK_VR_RUNTIME_PATH_FORMATS pkg.tar.zst)
