# The Windows installer, vr-runtime-path-<version>-x64.msi, made by
# package/make_windows_installer.cmake beside the zip from packaging/windows/vr-runtime-path.wxs.
# wixl (Debian package wixl) builds it, msibuild (msitools) adds the PATH entry and the package
# code, and faketime (faketime) gives wixl the time that goes into the package.
find_program(WIXL_EXECUTABLE wixl REQUIRED)
find_program(MSIBUILD_EXECUTABLE msibuild REQUIRED)
find_program(FAKETIME_EXECUTABLE faketime REQUIRED)

set(CPACK_VR_RUNTIME_PATH_MSI_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-x64.msi)
set(CPACK_VR_RUNTIME_PATH_MSI_SOURCE ${PROJECT_SOURCE_DIR}/packaging/windows/vr-runtime-path.wxs)
set(CPACK_VR_RUNTIME_PATH_MSI_MANUFACTURER "the vr-runtime-path authors")
# The product's identity across all its versions, by which a newer version finds and replaces
# an older one: it must never change.
set(CPACK_VR_RUNTIME_PATH_MSI_UPGRADE_CODE 841E05D7-6176-492C-B2F1-3E9C735C8B53)
set(CPACK_VR_RUNTIME_PATH_WIXL ${WIXL_EXECUTABLE})
set(CPACK_VR_RUNTIME_PATH_MSIBUILD ${MSIBUILD_EXECUTABLE})
set(CPACK_VR_RUNTIME_PATH_FAKETIME ${FAKETIME_EXECUTABLE})
list(APPEND CPACK_VR_RUNTIME_PATH_FORMATS msi)
