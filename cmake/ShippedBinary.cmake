# How the binaries we ship, the tool and the library, are linked.
include(CheckCXXSourceCompiles)

# Unused code and data are dropped at link time, which needs each function and object in a
# section of its own. Harmless for everything else built here.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffunction-sections -fdata-sections)
endif()

# Relative relocations packed into a compact table: less for the loader to read at start-up.
# Some linkers only warn that they ignore the option for their target. The binaries then need
# a C library whose loader reads the table (glibc 2.36 and later): a build against an older
# one leaves them unpacked.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CMAKE_REQUIRED_LINK_OPTIONS "LINKER:-z,pack-relative-relocs")
  check_cxx_source_compiles(
    "#include <cstddef>
#if defined(__GLIBC__) && !__GLIBC_PREREQ(2, 36)
#error glibc before 2.36 cannot load packed relative relocations
#endif
int main() { return 0; }"
    linker_packs_relative_relocs
    FAIL_REGEX "pack-relative-relocs.*ignored")
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()

# MSVC links one C runtime into a whole program, chosen for every target at once: objects made
# for the static runtime and for its DLL cannot be linked together. vcpkg's x64-windows-static
# triplet builds the libraries for the static one too.
if(MSVC AND VR_RUNTIME_PATH_STATIC_RUNTIME)
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()

function(vr_runtime_path_shipped_binary target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${target} PRIVATE LINKER:--gc-sections LINKER:-O1 LINKER:--as-needed)
  elseif(MSVC)
    # With debug information the linker keeps unused functions and duplicates unless asked.
    target_link_options(${target} PRIVATE /OPT:REF /OPT:ICF)
  endif()
  if(linker_packs_relative_relocs)
    target_link_options(${target} PRIVATE LINKER:-z,pack-relative-relocs)
  endif()
  vr_runtime_path_static_runtime(${target})
endfunction()

# Links the compiler's C++ and support runtimes into a binary when VR_RUNTIME_PATH_STATIC_RUNTIME
# asks for it (the release presets, and Windows). On Linux this keeps start-up fast (no
# libstdc++ to load and relocate) and the binaries independent of the system's C++ runtime; on
# Windows it makes them self-contained (no libstdc++, libgcc or winpthread DLL to ship, and with
# MSVC, which chooses the runtime above for every target, no VCRUNTIME or MSVCP DLL).
function(vr_runtime_path_static_runtime target)
  if(NOT VR_RUNTIME_PATH_STATIC_RUNTIME)
    return()
  endif()
  if(MINGW)
    target_link_options(${target} PRIVATE -static)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # A C target has no C++ runtime to link in (and clang would warn about the option).
    target_link_options(${target} PRIVATE $<$<LINK_LANGUAGE:CXX>:-static-libstdc++> -static-libgcc)
  endif()
endfunction()
