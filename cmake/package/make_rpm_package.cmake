# Makes the .rpm with rpmbuild from packaging/rpm/vr-runtime-path.spec and the staged tree:
# included by make_packages.cmake, whose run() and epoch it uses; sets package to the .rpm's
# path. rpm's dependency generator reads the binaries for Requires.
set(rpm_top ${top}/rpm)
file(REMOVE_RECURSE ${rpm_top})
# rpmbuild's own settings, here rather than in vr-runtime-path.spec, are those of this build:
# the processor, the folders, who packed it, and what makes its bytes the same in every build
# (the time from SOURCE_DATE_EPOCH, a fixed build host, one compression).
# BuildRequires name Fedora's packages, which no rpm database here knows: --nodeps.
run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} TZ=UTC LC_ALL=C
    ${CPACK_VR_RUNTIME_PATH_RPMBUILD} -bb --nodeps --quiet
    --target ${CPACK_VR_RUNTIME_PATH_RPM_ARCHITECTURE}-linux
    --define "_topdir ${rpm_top}"
    --define "package_version ${CPACK_PACKAGE_VERSION}"
    --define "staged_tree ${stage}"
    --define "packager ${CPACK_VR_RUNTIME_PATH_PACKAGER}"
    --define "_buildhost reproducible"
    --define "use_source_date_epoch_as_buildtime 1"
    --define "clamp_mtime_to_source_date_epoch 1"
    --define "_binary_payload w9.gzdio"
    ${CPACK_VR_RUNTIME_PATH_SOURCE_DIR}/packaging/rpm/vr-runtime-path.spec)
set(package ${top}/${CPACK_VR_RUNTIME_PATH_RPM_FILE_NAME})
file(RENAME ${rpm_top}/RPMS/${CPACK_VR_RUNTIME_PATH_RPM_ARCHITECTURE}/${CPACK_VR_RUNTIME_PATH_RPM_FILE_NAME}
     ${package})
