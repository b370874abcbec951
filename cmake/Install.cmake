# Installation. On Linux the tool and its library stay side by side in a folder of their own,
# <libdir>/vr-runtime-path, as in the build tree, so that a library with so common a name stays
# off the system's library path; bin/ holds a link to the tool, through which the loader
# resolves $ORIGIN to the real folder. On Windows the DLL sits beside the executable, where
# Windows looks for it first.
set(installed_targets vr-runtime-path)
if(TARGET openvr_api)
  list(APPEND installed_targets openvr_api)
endif()

if(WIN32)
  set(private_dir .)
  set(docdir .)
else()
  set(private_dir ${CMAKE_INSTALL_LIBDIR}/${PROJECT_NAME})
  set(docdir ${CMAKE_INSTALL_DOCDIR})

  # The loader resolves $ORIGIN through /proc; the installed folder, named as well, is found
  # without it (in a container or chroot). A tree that is unpacked anywhere has $ORIGIN alone.
  option(VR_RUNTIME_PATH_INSTALL_RPATH
         "Give the tool the folder its library is installed in as a run path, after $ORIGIN" ON)
  if(VR_RUNTIME_PATH_INSTALL_RPATH)
    get_target_property(run_path vr-runtime-path INSTALL_RPATH)
    list(INSERT run_path 1 ${CMAKE_INSTALL_FULL_LIBDIR}/${PROJECT_NAME})
    set_target_properties(vr-runtime-path PROPERTIES INSTALL_RPATH "${run_path}")
  endif()

  file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${private_dir}/vr-runtime-path)
  set(link ${PROJECT_BINARY_DIR}/install_links/vr-runtime-path)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install_links)
  file(CREATE_LINK ${link_target} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(
  TARGETS ${installed_targets}
  RUNTIME DESTINATION ${private_dir}
  LIBRARY DESTINATION ${private_dir}
  # Import libraries are for building, not for running: not part of an installation.
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development EXCLUDE_FROM_ALL)
install(FILES README.md DESTINATION ${docdir})
set(VR_RUNTIME_PATH_LICENSE_DIR
    ${docdir}
    CACHE STRING "The licence's folder, relative to the prefix (share/licenses/<name> on Fedora and Arch)")
install(FILES LICENSE DESTINATION ${VR_RUNTIME_PATH_LICENSE_DIR})
