# Protections every binary of this project is built with: the compiler's guards against stack
# smashing and buffer overflows and, on Linux, a position-independent executable, symbols bound
# at load time and relocations then made read-only (full RELRO), a stack that cannot hold code,
# guarded stack growth and control-flow protection (Intel CET on x86, branch protection on
# Arm). On Windows the MinGW-w64 linker already asks for ASLR with high entropy and for DEP;
# -fcf-protection is left out there, since GNU ld cannot mark an image as CET-compatible and
# the instructions would go unused. tests/release/check_hardening.sh and
# tests/windows/check_binaries.sh check the result.
#
# MSVC has its own: the stack guard (/GS) is on by default; Control Flow Guard (/guard:cf) has
# Windows check every indirect call against the image's list of targets; /CETCOMPAT marks an
# x86 or x64 image as fit for CET's shadow stack; the linker's defaults, ASLR with high entropy and DEP, are
# asked for by name, so that no flag elsewhere turns them off. Incremental linking cannot keep
# the guard's tables, and is off. The Windows workflow checks the images with dumpbin.
#
# The sanitizer presets turn it off: AddressSanitizer checks memory more thoroughly than
# _FORTIFY_SOURCE, whose checked functions would hide accesses from it.
option(VR_RUNTIME_PATH_HARDENING "Build with the compiler's and linker's protections" ON)
if(NOT VR_RUNTIME_PATH_HARDENING)
  return()
endif()
if(MSVC)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:/guard:cf>)
  add_link_options(/guard:cf /DYNAMICBASE /HIGHENTROPYVA /NXCOMPAT /INCREMENTAL:NO)
  if(CMAKE_CXX_COMPILER_ARCHITECTURE_ID MATCHES "^(x64|X86)$")
    add_link_options(/CETCOMPAT)
  endif()
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)

add_compile_options(-fstack-protector-strong)
# MinGW-w64 takes the guard, and the checked functions below, from GCC's libssp, which the
# compiler links in only when it links with the option too.
if(MINGW)
  add_link_options(-fstack-protector-strong)
endif()

# Checked variants of the C library's memory and string functions, at the highest level the
# compiler and the C library support (level 3 needs __builtin_dynamic_object_size, and glibc
# 2.34 or later, whose older headers treat 3 as 2); only an optimised build can have them.
# Whatever level the compiler predefines is replaced.
check_cxx_source_compiles(
  "#include <cstddef>
#if defined(__GLIBC__) && !__GLIBC_PREREQ(2, 34)
#error glibc before 2.34 has no _FORTIFY_SOURCE=3
#endif
int main() { char b[2]; return __builtin_dynamic_object_size(b, 0) == 2 ? 0 : 1; }"
  toolchain_has_fortify_level_3)
if(toolchain_has_fortify_level_3)
  set(fortify_level 3)
else()
  set(fortify_level 2)
endif()
add_compile_options(
  "$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${fortify_level}>"
)

if(WIN32)
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
# Full RELRO: every symbol is bound at load time (-z now), and the relocations are then made
# read-only before the program runs, the table of imported functions included.
add_link_options(LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)

# Control-flow protection is the processor's own: CET on x86, branch protection on Arm. The
# flags are checked with warnings as errors, since clang accepts a flag meant for another
# processor with only a warning.
set(hardening_flags -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
  list(APPEND hardening_flags -fcf-protection)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  list(APPEND hardening_flags -mbranch-protection=standard)
endif()
set(CMAKE_REQUIRED_FLAGS -Werror)
foreach(flag IN LISTS hardening_flags)
  string(MAKE_C_IDENTIFIER "compiler_supports${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported})
    add_compile_options(${flag})
  endif()
endforeach()
unset(CMAKE_REQUIRED_FLAGS)
