# Packages, made by `cmake --build <tree> --target package` into the build tree. Each format
# packs the whole staged installation of this tree (packaging/make_packages.cmake, run by CPack)
# in a file of its own, packaging/<format>.cmake. A format that needs another layout (the
# .rpm's lib64, the .tar.gz's run path) is made by a build tree configured for it: the release
# presets.
if(WIN32)
  set(default_formats zip msi)
else()
  set(default_formats tar)
endif()
set(VR_RUNTIME_PATH_PACKAGE_FORMATS
    "${default_formats}"
    CACHE STRING "Package formats: tar (.tar.gz), zip, deb, rpm, arch (.pkg.tar.zst), msi")

# The processor, as each format names it.
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
if(processor MATCHES "^(x86_64|amd64)$")
  set(processor x86_64)
  set(deb_architecture amd64)
elseif(processor MATCHES "^(aarch64|arm64)$")
  set(processor aarch64)
  set(deb_architecture arm64)
else()
  set(deb_architecture "")
endif()
set(name_version ${PROJECT_NAME}-${PROJECT_VERSION})
# The top folder of the .tar.gz and the .zip.
if(WIN32)
  set(CPACK_PACKAGE_FILE_NAME ${name_version}-win64)
else()
  set(CPACK_PACKAGE_FILE_NAME ${name_version}-${CMAKE_SYSTEM_NAME}-${processor})
endif()
set(tar_file ${CPACK_PACKAGE_FILE_NAME}.tar.gz)
set(zip_file ${CPACK_PACKAGE_FILE_NAME}.zip)
set(msi_file ${name_version}-x64.msi)
set(deb_file ${PROJECT_NAME}_${PROJECT_VERSION}_${deb_architecture}.deb)
set(rpm_file ${name_version}-1.${processor}.rpm)
set(arch_file ${name_version}-1-${processor}.pkg.tar.zst)
set(tar_tools tar gzip)
set(zip_tools zip)
set(msi_tools wixl msibuild faketime)
set(deb_tools dpkg-deb dpkg-shlibdeps)
set(rpm_tools rpmbuild)
set(arch_tools makepkg bsdtar zstd)

# The formats made here, and their files: a format that cannot be made is an error in a release
# build and a notice elsewhere.
set(VR_RUNTIME_PATH_PACKAGES "")
set(formats "")
foreach(format IN LISTS VR_RUNTIME_PATH_PACKAGE_FORMATS)
  set(missing "")
  if(NOT DEFINED ${format}_file)
    set(missing "no such format")
  elseif(format MATCHES "^(deb|rpm|arch)$" AND NOT (deb_architecture AND CMAKE_INSTALL_PREFIX
                                                      STREQUAL "/usr"))
    set(missing "it installs under /usr, for x86-64 or arm64")
  endif()
  foreach(tool IN LISTS ${format}_tools)
    find_program(${tool}_program ${tool})
    if(NOT ${tool}_program)
      list(APPEND missing "${tool} is not installed")
    endif()
  endforeach()
  list(JOIN missing ", " missing)
  if(missing AND VR_RUNTIME_PATH_RELEASE)
    message(FATAL_ERROR "No ${format} package: ${missing}")
  elseif(missing)
    message(STATUS "No ${format} package: ${missing}")
  else()
    list(APPEND formats ${format})
    list(APPEND VR_RUNTIME_PATH_PACKAGES ${${format}_file})
  endif()
endforeach()

# The formats and their files, one per line, for the release script and its checks.
set(lines "")
foreach(format file IN ZIP_LISTS formats VR_RUNTIME_PATH_PACKAGES)
  string(APPEND lines "${format} ${file}\n")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/packages.txt "${lines}")

# Files that name the version or the description themselves, checked before anything is built.
file(READ ${PROJECT_SOURCE_DIR}/packaging/aur/PKGBUILD pkgbuild)
foreach(field "pkgver=${PROJECT_VERSION}" "pkgdesc='${PROJECT_DESCRIPTION}'"
              "url='${PROJECT_HOMEPAGE_URL}'")
  string(FIND "${pkgbuild}" "\n${field}\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "packaging/aur/PKGBUILD lacks the line ${field}")
  endif()
endforeach()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_REQUESTED_VERSIONS 1.0)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_MONOLITHIC_INSTALL ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/make_packages.cmake)
# What packaging/ reads besides CPack's own settings.
set(CPACK_VR_RUNTIME_PATH_FORMATS ${formats})
set(CPACK_VR_RUNTIME_PATH_FILES ${VR_RUNTIME_PATH_PACKAGES})
set(CPACK_VR_RUNTIME_PATH_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_VR_RUNTIME_PATH_PACKAGER ${VR_RUNTIME_PATH_PACKAGER})
set(CPACK_VR_RUNTIME_PATH_PUBLISHER ${VR_RUNTIME_PATH_PUBLISHER})
set(CPACK_VR_RUNTIME_PATH_DOWNLOAD_URL ${VR_RUNTIME_PATH_DOWNLOAD_URL})
set(CPACK_VR_RUNTIME_PATH_PROCESSOR ${processor})
set(CPACK_VR_RUNTIME_PATH_DEB_ARCHITECTURE ${deb_architecture})
set(CPACK_VR_RUNTIME_PATH_STRIP ${CMAKE_STRIP})
set(CPACK_VR_RUNTIME_PATH_READELF ${CMAKE_READELF})
# Where dpkg-shlibdeps finds the C library the binaries are linked against: a Debian root, or
# a cross build's libraries.
set(CPACK_VR_RUNTIME_PATH_SYSROOT ${CMAKE_SYSROOT})
set(CPACK_VR_RUNTIME_PATH_CROSS_ROOTS ${CMAKE_FIND_ROOT_PATH})
# The source package (target package_source): what git tracks, without build trees and a
# release's output.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${name_version})
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/\\.git$" "/build/" "/dist/" "/manifests/")
include(CPack)
