# The Debian package: the staged tree under /usr, with Debian's copyright file and changelog in
# its documentation folder, DEBIAN/control and DEBIAN/md5sums. Included by make_packages.cmake,
# whose run(), epoch, binaries and package it uses. dpkg-shlibdeps computes Depends from the
# binaries; the templates are in packaging/debian/.
find_program(dpkg_deb_program dpkg-deb REQUIRED)
find_program(dpkg_shlibdeps_program dpkg-shlibdeps REQUIRED)
set(architecture ${CPACK_VR_RUNTIME_PATH_DEB_ARCHITECTURE})
set(package_root ${top}/deb)
set(package_docdir ${package_root}/usr/share/doc/${CPACK_PACKAGE_NAME})
set(templates ${source_dir}/packaging/debian)
file(REMOVE_RECURSE ${package_root} ${top}/shlibdeps)
file(MAKE_DIRECTORY ${package_root}/DEBIAN ${package_root}/usr ${top}/shlibdeps)
file(COPY ${stage}/ DESTINATION ${package_root}/usr)

# The licence in Debian's machine-readable copyright file: the text after the copyright line,
# each line indented, empty lines as " .".
file(STRINGS ${source_dir}/LICENSE licence_lines)
set(licence_text "")
set(copyright "")
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(copyright ${CMAKE_MATCH_1})
  elseif(copyright)
    if(line STREQUAL "")
      string(APPEND licence_text " .\n")
    else()
      string(APPEND licence_text " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" licence_text "${licence_text}")
string(REGEX REPLACE "\n$" "" licence_text "${licence_text}")
configure_file(${templates}/copyright.in ${package_docdir}/copyright @ONLY)

# Debian's changelog: one entry for the version, at SOURCE_DATE_EPOCH.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${top}/changelog "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Release ${CPACK_PACKAGE_VERSION}.

 -- ${packager}  ${date}
")
run(gzip -9n -c ${top}/changelog OUTPUT_FILE ${package_docdir}/changelog.gz)

# The description: CPack's summary as Debian's synopsis, which starts in lower case, and the
# long description indented, empty lines as " .".
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 0 1 first)
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 1 -1 rest)
string(TOLOWER "${first}" first)
file(READ ${CPACK_PACKAGE_DESCRIPTION_FILE} description)
string(STRIP "${description}" description)
string(REPLACE "\n\n" "\n.\n" description "${description}")
string(REPLACE "\n" "\n " description "${first}${rest}\n${description}")

# Depends: dpkg-shlibdeps reads the binaries' needs; it wants a debian/control where it runs,
# and takes libraries inside the package's own tree (under DEBIAN's parent) as its own;
# DEB_HOST_ARCH makes it look in its multiarch folders. A build against a Debian root (made by
# scripts/make-root.sh) takes the root's own libc6 package, unpacked as a package's build tree
# (-S), whose symbols file gives the version each symbol needs. A cross build's binaries need
# the target's C library, which Debian's cross packages (libc6-arm64-cross, say) keep under the
# cross root rather than in the multiarch folders; a native build's is the build machine's.
set(elf_files ${binaries})
list(TRANSFORM elf_files PREPEND -e${package_root}/usr/)
set(library_dirs "")
if(CPACK_VR_RUNTIME_PATH_SYSROOT)
  file(GLOB c_library_package
       ${CPACK_VR_RUNTIME_PATH_SYSROOT}/var/cache/apt/archives/libc6_*_${architecture}.deb)
  list(LENGTH c_library_package count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "Not one libc6 package in the root's var/cache/apt/archives: "
                        "'${c_library_package}'")
  endif()
  run(${dpkg_deb_program} --raw-extract ${c_library_package} ${top}/shlibdeps/c-library)
  set(library_dirs -S${top}/shlibdeps/c-library)
else()
  foreach(root IN LISTS CPACK_VR_RUNTIME_PATH_CROSS_ROOTS)
    list(APPEND library_dirs -l${root}/lib)
  endforeach()
endif()
file(WRITE ${top}/shlibdeps/debian/control "")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${architecture}
          ${dpkg_shlibdeps_program} -O ${library_dirs} ${elf_files}
  WORKING_DIRECTORY ${top}/shlibdeps
  OUTPUT_VARIABLE shlibdeps_output
  ERROR_VARIABLE shlibdeps_messages COMMAND_ERROR_IS_FATAL ANY)
# Our private library's name carries no version, as nothing outside the package links to it;
# dpkg-shlibdeps says so, and rightly needs no package for it.
string(REGEX REPLACE "[^\n]*library name 'libopenvr_api\\.so'\n" "" shlibdeps_messages
                     "${shlibdeps_messages}")
if(shlibdeps_messages)
  message(WARNING "${shlibdeps_messages}")
endif()
string(REGEX MATCH "shlibs:Depends=([^\n]*)" _ "${shlibdeps_output}")
set(depends ${CMAKE_MATCH_1})
# The cross packages name the target's own packages with its architecture ("libc6:arm64"): a
# package of that architecture depends on them by name alone.
string(REGEX REPLACE ":${architecture}([ ,]|$)" "\\1" depends
                     "${depends}")
if(depends STREQUAL "")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies: ${shlibdeps_output}")
endif()

# Installed-Size in KiB, counted as dpkg does: each file rounded up, each other entry 1 KiB.
# md5sums lists the regular files, sorted.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${package_root} ${package_root}/usr
     ${package_root}/usr/*)
set(installed_size 0)
set(md5sums "")
foreach(entry IN LISTS entries)
  set(path ${package_root}/${entry})
  if(IS_SYMLINK ${path} OR IS_DIRECTORY ${path})
    math(EXPR installed_size "${installed_size} + 1")
  else()
    file(SIZE ${path} size)
    math(EXPR installed_size "${installed_size} + (${size} + 1023) / 1024")
    file(MD5 ${path} md5)
    string(APPEND md5sums "${md5}  ${entry}\n")
  endif()
endforeach()
file(WRITE ${package_root}/DEBIAN/md5sums ${md5sums})
configure_file(${templates}/control.in ${package_root}/DEBIAN/control @ONLY)

run(chmod -R u=rwX,go=rX ${package_root})
# dpkg-deb sorts the entries, takes their times from SOURCE_DATE_EPOCH and, here, their owner
# from root; one compression thread keeps xz's output the same on any machine.
run(${dpkg_deb_program} --root-owner-group -Zxz --threads-max=1 --build
    ${package_root} ${package})
