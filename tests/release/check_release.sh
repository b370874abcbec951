#!/usr/bin/env bash
# Checks the release files that scripts/release.sh put in dist/:
#   check_release.sh <dist folder> <version> <source folder> <Windows SHA256SUMS> <arm64 emulator...>
# dist/ holds exactly the Linux packages for x86-64 and arm64, every file that the Windows
# package build lists in its SHA256SUMS, and SHA256SUMS over all of them. Each package passes
# check_package.sh (the arm64 ones run through the emulator). Every Linux binary in every
# package needs glibc 2.17 at most, the oldest the README promises (check_c_library_needs.sh),
# and each package's metadata asks for exactly the newest glibc version its binaries need.
set -euo pipefail
dist=$1 version=$2 source_dir=$3 windows_sums=$4
arm64_emulator=("${@:5}")
here=$(dirname "$0")
source "$here/../support/failures.sh"
newest_allowed=2.17

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

linux_packages=(
  "vr-runtime-path_${version}_amd64.deb" "vr-runtime-path-${version}-1.x86_64.rpm"
  "vr-runtime-path-${version}-1-x86_64.pkg.tar.zst" "vr-runtime-path-${version}-Linux-x86_64.tar.gz"
  "vr-runtime-path_${version}_arm64.deb" "vr-runtime-path-${version}-1.aarch64.rpm"
  "vr-runtime-path-${version}-1-aarch64.pkg.tar.zst" "vr-runtime-path-${version}-Linux-aarch64.tar.gz"
)
mapfile -t windows_files < <(awk '{ print $2 }' "$windows_sums")
printf '%s\n' "${windows_files[@]}" | grep -Fqx "vr-runtime-path-${version}-win64.zip" ||
  fail "the Windows package build lists no vr-runtime-path-${version}-win64.zip"

expected=$(printf '%s\n' "${linux_packages[@]}" "${windows_files[@]}" SHA256SUMS | sort)
found=$(ls -A "$dist" | sort)
[[ "$found" == "$expected" ]] ||
  fail "$dist holds other files than expected:"$'\n'"$(diff <(echo "$expected") <(echo "$found") || true)"

others=("${linux_packages[@]}" "${windows_files[@]}")
"$here/check_package.sh" checksums "$dist/SHA256SUMS" "${others[@]/#/$dist/}" || fail "SHA256SUMS"

# unpack <package> <folder>
unpack() {
  mkdir -p "$2"
  case "$1" in
    *.deb) dpkg-deb -x "$1" "$2" ;;
    *.tar.gz) tar -xzf "$1" -C "$2" ;;
    *) bsdtar -xf "$1" -C "$2" ;;
  esac
}

for name in "${linux_packages[@]}"; do
  package=$dist/$name
  [[ -f "$package" ]] || continue
  emulator=()
  [[ "$name" == *arm64* || "$name" == *aarch64* ]] && emulator=("${arm64_emulator[@]}")
  case "$name" in
    *.deb) kind=deb ;;
    *.rpm) kind=rpm ;;
    *.pkg.tar.zst) kind=pkg.tar.zst ;;
    *) kind=tar.gz ;;
  esac
  "$here/check_package.sh" "$kind" "$package" "$source_dir" "${emulator[@]}" || fail "$name"

  unpacked=$work/$name
  unpack "$package" "$unpacked"
  binaries=()
  while IFS= read -r -d '' file; do
    [[ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" == 7f454c46 ]] && binaries+=("$file")
  done < <(find "$unpacked" -type f -print0)
  ((${#binaries[@]} == 2)) || fail "$name holds ${#binaries[@]} binaries, not the tool and the library"
  if ! newest=$("$here/check_c_library_needs.sh" "$newest_allowed" "${binaries[@]}"); then
    fail "$name's binaries need too much of the system"
    continue
  fi
  echo "$name: glibc $newest" >&2

  case "$kind" in
    deb)
      depends=$(dpkg-deb --field "$package" Depends)
      [[ "$depends" == "libc6 (>= $newest)" ]] ||
        fail "$name: Depends is '$depends', its binaries need glibc $newest"
      ;;
    rpm)
      required=$(rpm --query --package --requires "$package" |
        sed -nE 's/^libc\.so\.6\(GLIBC_([0-9.]+)\)\(64bit\)$/\1/p' | sort -V | tail -n 1)
      [[ "$required" == "$newest" ]] ||
        fail "$name: Requires names glibc $required at most, its binaries need $newest"
      ;;
    pkg.tar.zst)
      depends=$(sed -n 's/^depend = //p' "$unpacked/.PKGINFO")
      [[ "$depends" == "glibc>=$newest" ]] ||
        fail "$name: depends is '$depends', its binaries need glibc $newest"
      ;;
  esac
done

finish
