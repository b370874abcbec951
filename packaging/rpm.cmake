# The .rpm, made with rpmbuild from packaging/rpm/vr-runtime-path.spec.in and the staged tree
# under /usr: included by make_packages.cmake, whose run(), stage, epoch and package it uses.
# rpm's dependency generator reads the binaries for Requires.
find_program(rpmbuild_program rpmbuild REQUIRED)
set(rpm_top ${top}/rpm)
file(REMOVE_RECURSE ${rpm_top})

# %files: every file, the licence marked as such, and the folders of the package's own name.
# rpm marks what is in its documentation folder as documentation itself.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${stage} ${stage}/*)
set(files "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${stage}/${entry} AND NOT IS_SYMLINK ${stage}/${entry})
    if(entry MATCHES "/${CPACK_PACKAGE_NAME}$")
      string(APPEND files "%dir /usr/${entry}\n")
    endif()
  elseif(entry MATCHES "/LICENSE$")
    string(APPEND files "%license /usr/${entry}\n")
  else()
    string(APPEND files "/usr/${entry}\n")
  endif()
endforeach()
file(READ ${CPACK_PACKAGE_DESCRIPTION_FILE} description)
string(TIMESTAMP date "%a %b %d %Y" UTC)
configure_file(${source_dir}/packaging/rpm/vr-runtime-path.spec.in ${rpm_top}/package.spec @ONLY)

# rpmbuild's own settings are those of this build: the processor, the folders, and what makes
# its bytes the same in every build (the time from SOURCE_DATE_EPOCH, a fixed build host, one
# compression).
run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} TZ=UTC LC_ALL=C
    ${rpmbuild_program} -bb --quiet
    --target ${CPACK_VR_RUNTIME_PATH_PROCESSOR}-linux
    --define "_topdir ${rpm_top}"
    --define "_buildhost reproducible"
    --define "use_source_date_epoch_as_buildtime 1"
    --define "clamp_mtime_to_source_date_epoch 1"
    --define "_binary_payload w9.gzdio"
    ${rpm_top}/package.spec)
file(RENAME ${rpm_top}/RPMS/${CPACK_VR_RUNTIME_PATH_PROCESSOR}/${file} ${package})
