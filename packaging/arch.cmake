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
# there is no pacman database to ask (PACMAN=true). makepkg.sh runs it as an unprivileged user.
run(${source_dir}/packaging/arch/makepkg.sh ${arch_work} LC_ALL=C TZ=UTC SOURCE_DATE_EPOCH=${epoch}
    PACMAN=true HOME=@work@/home BUILDDIR=@work@/build PKGDEST=@work@/out SRCDEST=@work@/sources
    ${makepkg_program} --config @work@/makepkg.conf --nodeps --noconfirm --nocolor)
file(COPY_FILE ${arch_work}/out/${file} ${package})
