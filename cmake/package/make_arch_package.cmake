# Makes the Arch package with makepkg from packaging/arch/PKGBUILD.in and the staged tree:
# included by make_packages.cmake, whose run(), epoch and binaries it uses; sets package to
# the package's path.
set(arch_work ${top}/arch)
file(REMOVE_RECURSE ${arch_work})
file(MAKE_DIRECTORY ${arch_work})
file(COPY ${stage}/ DESTINATION ${arch_work}/staged)

# depends: the newest glibc symbol version that any binary needs.
set(glibc_version 2.0)
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${CPACK_VR_RUNTIME_PATH_READELF} --version-info -W ${stage}/${binary}
                  OUTPUT_VARIABLE version_info COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" needed "${version_info}")
  foreach(entry IN LISTS needed)
    string(REGEX REPLACE "^Name: GLIBC_" "" version ${entry})
    if(version VERSION_GREATER glibc_version)
      set(glibc_version ${version})
    endif()
  endforeach()
endforeach()

set(templates ${CPACK_VR_RUNTIME_PATH_SOURCE_DIR}/packaging/arch)
set(arch ${CPACK_VR_RUNTIME_PATH_ARCH_ARCHITECTURE})
configure_file(${templates}/PKGBUILD.in ${arch_work}/PKGBUILD @ONLY)
configure_file(${templates}/makepkg.conf.in ${arch_work}/makepkg.conf @ONLY)

# makepkg lists the Arch packages installed on the build machine in .BUILDINFO: none, and
# there is no pacman database to ask (PACMAN=true).
# It also writes the folders it builds in into the package, and refuses to run as
# root. As root it runs as nobody, in a mount namespace of its own in which its work folder is
# /tmp, so that every build names the same folders. Otherwise it runs as the user, in place.
set(makepkg_environment
    env -i PATH=/usr/bin:/bin LC_ALL=C TZ=UTC SOURCE_DATE_EPOCH=${epoch} PACMAN=true HOME=@work@/home
    BUILDDIR=@work@/build PKGDEST=@work@/out SRCDEST=@work@/sources
    ${CPACK_VR_RUNTIME_PATH_MAKEPKG} --config @work@/makepkg.conf --nodeps --noconfirm --nocolor)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  run(chown -R nobody:nogroup ${arch_work})
  string(REPLACE "@work@" "/tmp" command "${makepkg_environment}")
  list(JOIN command " " command)
  run(unshare --mount -- sh -c
      "mount --bind \"$0\" /tmp && cd /tmp && umask 022 && exec setpriv --reuid=nobody --regid=nogroup --clear-groups ${command}"
      ${arch_work})
else()
  string(REPLACE "@work@" "${arch_work}" command "${makepkg_environment}")
  execute_process(COMMAND sh -c "umask 022 && exec \"$@\"" sh ${command}
                  WORKING_DIRECTORY ${arch_work} COMMAND_ERROR_IS_FATAL ANY)
endif()
set(package ${top}/${CPACK_VR_RUNTIME_PATH_ARCH_FILE_NAME})
file(COPY_FILE ${arch_work}/out/${CPACK_VR_RUNTIME_PATH_ARCH_FILE_NAME} ${package})
