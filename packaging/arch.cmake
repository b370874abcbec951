# The Arch package, made with makepkg from packaging/arch/PKGBUILD.in and the staged tree under
# /usr: included by make_packages.cmake, whose run(), stage, epoch, binaries and package it
# uses.
find_program(makepkg_program makepkg REQUIRED)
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

set(arch ${CPACK_VR_RUNTIME_PATH_PROCESSOR})
configure_file(${source_dir}/packaging/arch/PKGBUILD.in ${arch_work}/PKGBUILD @ONLY)
configure_file(${source_dir}/packaging/arch/makepkg.conf.in ${arch_work}/makepkg.conf @ONLY)

# makepkg lists the Arch packages installed on the build machine in .BUILDINFO: none, and
# there is no pacman database to ask (PACMAN=true). It also writes the folders it builds in
# into the package, and refuses to run as root. As root it runs as nobody, in a mount namespace
# of its own in which its work folder is /tmp, so that every build names the same folders.
# Otherwise (or where no mount namespace can be made, as in a chroot whose / is no mount point)
# it runs in place, and the package names this build's folder.
set(makepkg_environment
    env -i PATH=/usr/bin:/bin LC_ALL=C TZ=UTC SOURCE_DATE_EPOCH=${epoch} PACMAN=true HOME=@work@/home
    BUILDDIR=@work@/build PKGDEST=@work@/out SRCDEST=@work@/sources
    ${makepkg_program} --config @work@/makepkg.conf --nodeps --noconfirm --nocolor)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND unshare --mount --propagation private true RESULT_VARIABLE no_namespace
                OUTPUT_QUIET ERROR_QUIET)
set(as_builder "")
if(uid STREQUAL "0")
  run(chown -R nobody:nogroup ${arch_work})
  set(as_builder setpriv --reuid=nobody --regid=nogroup --clear-groups)
endif()
if(uid STREQUAL "0" AND NOT no_namespace)
  string(REPLACE "@work@" "/tmp" command "${as_builder};${makepkg_environment}")
  list(JOIN command " " command)
  run(unshare --mount --propagation private -- sh -c
      "mount --bind \"$0\" /tmp && cd /tmp && umask 022 && exec ${command}" ${arch_work})
else()
  string(REPLACE "@work@" "${arch_work}" command "${makepkg_environment}")
  execute_process(COMMAND sh -c "umask 022 && exec \"$@\"" sh ${as_builder} ${command}
                  WORKING_DIRECTORY ${arch_work} COMMAND_ERROR_IS_FATAL ANY)
endif()
file(COPY_FILE ${arch_work}/out/${file} ${package})
