# The .tar.gz: the staged tree under one top folder, to unpack under any prefix. Included by
# make_packages.cmake, whose run(), epoch and package it uses.
run(tar --create --sort=name --format=gnu --owner=0 --group=0 --numeric-owner --mtime=@${epoch}
    ${CPACK_PACKAGE_FILE_NAME} COMMAND gzip -9n OUTPUT_FILE ${package})
