# Warnings every target of this project is built with. CI turns them into errors with
# CMAKE_COMPILE_WARNING_AS_ERROR.
#
# MSVC: /W4, and /permissive- for standard C++. Warnings from headers included with angle
# brackets (the standard library's, Windows', vcpkg's) are not ours to mend. Its advice to use
# the C library's _s variants instead of strerror, getenv or fopen is off: they are not standard
# C++, which the code keeps to.
function(vr_runtime_path_warnings target)
  if(MSVC)
    target_compile_options(
      ${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:/W4;/external:anglebrackets;/external:W0>"
                        $<$<COMPILE_LANGUAGE:CXX>:/permissive->)
    target_compile_definitions(${target} PRIVATE _CRT_SECURE_NO_WARNINGS)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wsign-conversion)
  endif()
endfunction()
