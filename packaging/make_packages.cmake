# Makes the packages of a build tree from CPack's staged installation: run by CPack's External
# generator with the CPACK_ variables of CPackConfig.cmake (cmake/Packages.cmake). Each format's
# file, packaging/<format>.cmake, packs the whole staged tree (whose paths are relative to the
# installation prefix) and sets package to its file; SHA256SUMS lists them all.
#
# A package's bytes depend on the sources alone, not on the machine, the folder, the user or
# the time of the build: every time stamp is SOURCE_DATE_EPOCH, entries are sorted by name and
# owned by root, folders have mode 755 and files 644, or 755 when executable.
set(stage ${CPACK_TEMPORARY_DIRECTORY})
set(top ${CPACK_TOPLEVEL_DIRECTORY})
set(source_dir ${CPACK_VR_RUNTIME_PATH_SOURCE_DIR})
set(packager ${CPACK_VR_RUNTIME_PATH_PACKAGER})

include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
message(STATUS "SOURCE_DATE_EPOCH=${epoch}")

# run(<command>...): runs a command in the staging area's parent folder; any failure is fatal.
function(run)
  execute_process(COMMAND ${ARGV} WORKING_DIRECTORY ${top} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The binaries (the ELF and PE files, listed in binaries relative to the staging area) lose
# their symbols and debug information. strip writes SOURCE_DATE_EPOCH into a Windows image's
# header as its time stamp: zero keeps the linker's "none".
set(binaries "")
file(GLOB_RECURSE files RELATIVE ${stage} ${stage}/*)
foreach(file IN LISTS files)
  if(NOT IS_SYMLINK ${stage}/${file})
    file(READ ${stage}/${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46" OR magic MATCHES "^4d5a")
      list(APPEND binaries ${file})
      run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CPACK_VR_RUNTIME_PATH_STRIP} ${stage}/${file})
    endif()
  endif()
endforeach()

# The staged tree as packed: fixed modes, every time stamp the epoch.
run(chmod -R u=rwX,go=rX ${stage})
run(find ${stage} -exec touch -h -d @${epoch} {} +)

set(packages "")
set(checksums "")
foreach(format file IN ZIP_LISTS CPACK_VR_RUNTIME_PATH_FORMATS CPACK_VR_RUNTIME_PATH_FILES)
  set(package ${top}/${file})
  include(${CMAKE_CURRENT_LIST_DIR}/${format}.cmake)
  file(SHA256 ${package} checksum)
  string(APPEND checksums "${checksum}  ${file}\n")
  list(APPEND packages ${package})
endforeach()
file(WRITE ${top}/SHA256SUMS "${checksums}")
set(CPACK_EXTERNAL_BUILT_PACKAGES ${packages} ${top}/SHA256SUMS)
