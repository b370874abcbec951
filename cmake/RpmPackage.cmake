# The .rpm, vr-runtime-path-<version>-1.<processor>.rpm, made by package/make_rpm_package.cmake
# with rpmbuild (Debian package rpm) from packaging/rpm/vr-runtime-path.spec. It installs under
# /usr as Fedora's guidelines place a program with a private library: both in
# /usr/lib64/vr-runtime-path, the program on PATH through a link in /usr/bin.
find_program(RPMBUILD_EXECUTABLE rpmbuild)
if(NOT RPMBUILD_EXECUTABLE OR NOT PATCHELF_EXECUTABLE)
  message(STATUS "No .rpm: rpmbuild (Debian package rpm) or patchelf is missing")
  return()
endif()
if(NOT package_processor)
  message(STATUS "No .rpm: no rpm architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  return()
endif()
set(CPACK_VR_RUNTIME_PATH_RPM_ARCHITECTURE ${package_processor})
set(CPACK_VR_RUNTIME_PATH_RPMBUILD ${RPMBUILD_EXECUTABLE})
set(CPACK_VR_RUNTIME_PATH_RPM_FILE_NAME
    ${PROJECT_NAME}-${PROJECT_VERSION}-1.${CPACK_VR_RUNTIME_PATH_RPM_ARCHITECTURE}.rpm)
list(APPEND CPACK_VR_RUNTIME_PATH_FORMATS rpm)
