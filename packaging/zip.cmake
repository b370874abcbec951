# The .zip: the staged tree under one top folder. Included by make_packages.cmake, whose run()
# and package it uses. file(GLOB) sorts its result; zip -X leaves out the owners and extra time
# stamps, -D the folders' own entries; zip stores times in the local time zone.
find_program(zip_program zip REQUIRED)
file(GLOB_RECURSE zip_entries RELATIVE ${top} ${stage}/*)
run(${CMAKE_COMMAND} -E env TZ=UTC ${zip_program} -X -D -q -9 ${package} ${zip_entries})
