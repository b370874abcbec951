#!/usr/bin/env bash
# Checks what Linux binaries need of the system, from their dynamic section and symbol
# versions:
#   check_c_library_needs.sh <newest glibc version allowed> <binary>...
# Each binary needs no glibc symbol version newer than the one given, nor GLIBC_ABI_DT_RELR
# (packed relocations, glibc 2.36), and loads no library but the C library's own and
# libopenvr_api.so: no libstdc++ or libgcc_s, which are linked in. Prints the newest glibc
# version that any of them needs.
set -euo pipefail
allowed=$1
shift
source "$(dirname "$0")/../support/failures.sh"

# The C library's own libraries: libc, the loader, and those that glibc before 2.34 kept apart.
own_libraries='^(libc\.so\.6|libm\.so\.6|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|ld-linux-(x86-64|aarch64)\.so\.[12]|libopenvr_api\.so)$'

newest=2.0
for binary in "$@"; do
  needed=$(readelf -dW "$binary" | sed -nE 's/.*\(NEEDED\) +Shared library: \[(.*)\]$/\1/p')
  [[ -n "$needed" ]] || fail "$binary loads no library at all"
  while IFS= read -r library; do
    [[ "$library" =~ $own_libraries ]] || fail "$binary loads $library"
  done <<<"$needed"

  versions=$(readelf --version-info -W "$binary" | sed -nE 's/.*Name: (GLIBC_[A-Z0-9_.]+) .*/\1/p' | sort -u)
  [[ -n "$versions" ]] || fail "$binary needs no glibc symbol version: not linked against glibc?"
  while IFS= read -r version; do
    case "$version" in
      GLIBC_2.*)
        number=${version#GLIBC_}
        if [[ "$(printf '%s\n' "$number" "$allowed" | sort -V | tail -n 1)" != "$allowed" ]]; then
          fail "$binary needs $version, newer than glibc $allowed"
        fi
        [[ "$(printf '%s\n' "$number" "$newest" | sort -V | tail -n 1)" == "$number" ]] &&
          newest=$number
        ;;
      GLIBC_ABI_DT_RELR) fail "$binary needs GLIBC_ABI_DT_RELR (packed relocations, glibc 2.36)" ;;
      *) fail "$binary needs $version" ;;
    esac
  done <<<"$versions"
done

echo "$newest"
finish
