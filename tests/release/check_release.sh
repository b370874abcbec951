#!/usr/bin/env bash
# Checks the release files that scripts/release.sh put in dist/, as the README promises them:
#   check_release.sh <dist folder> <version> <packages.txt of each release build tree>...
# dist/ holds exactly the source archive, the packages the release build trees list and
# SHA256SUMS over all of them. Each package passes check_package.sh (or, the installer,
# check_windows_installer.sh) with the layout the README gives; the arm64 ones run under qemu
# with the Debian 11 arm64 root's libraries. Every Linux binary in every package needs glibc
# 2.17 at most and nothing else of the system (check_c_library_needs.sh), and each package's
# metadata asks for exactly the newest glibc version its binaries need. The x86-64 packages
# are installed on Debian 11 and 13 (install_in_root.sh), the arm64 .tar.gz is run under qemu,
# and packaging/aur/PKGBUILD builds the Arch package from the source archive. Needs root.
set -euo pipefail
dist=$1 version=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
source "$here/../support/failures.sh"
newest_allowed=2.17
roots=$source_dir/build/roots
arm64_emulator=("$source_dir/cmake/qemu-run.sh" "$roots/bullseye-arm64")
source_archive=vr-runtime-path-$version.tar.gz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t packages < <(cat "$@")
names=("$source_archive")
for entry in "${packages[@]}"; do
  names+=("${entry#* }")
done
expected=$(printf '%s\n' "${names[@]}" SHA256SUMS | sort)
found=$(ls -A "$dist" | sort)
[[ "$found" == "$expected" ]] ||
  fail "$dist holds other files than expected:"$'\n'"$(diff <(echo "$expected") <(echo "$found") || true)"
"$here/check_package.sh" checksums "$dist/SHA256SUMS" "${names[@]}" || fail "SHA256SUMS"

for entry in "${packages[@]}"; do
  format=${entry%% *} name=${entry#* }
  package=$dist/$name
  emulator=()
  [[ "$name" == *arm64* || "$name" == *aarch64* ]] && emulator=("${arm64_emulator[@]}")
  case "$format" in
    deb | arch) layout=('$ORIGIN:/usr/lib/vr-runtime-path' lib share/licenses/vr-runtime-path) ;;
    rpm) layout=('$ORIGIN:/usr/lib64/vr-runtime-path' lib64 share/licenses/vr-runtime-path) ;;
    tar) layout=('$ORIGIN' lib share/doc/vr-runtime-path) ;;
    zip) layout=(- - -) ;;
    msi)
      "$here/check_windows_installer.sh" "$package" "$version" "the vr-runtime-path authors" \
        "$source_dir" x86_64-w64-mingw32-windres || fail "$name"
      continue
      ;;
  esac
  "$here/check_package.sh" "$format" "$package" "$source_dir" "${layout[@]}" "${emulator[@]}" ||
    fail "$name"
  [[ "$format" != zip ]] || continue

  unpacked=$work/$name
  mkdir -p "$unpacked"
  case "$format" in
    deb) dpkg-deb -x "$package" "$unpacked" ;;
    tar) tar -xzf "$package" -C "$unpacked" ;;
    *) bsdtar -xf "$package" -C "$unpacked" ;;
  esac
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

  case "$format" in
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
    arch)
      depends=$(sed -n 's/^depend = //p' "$unpacked/.PKGINFO")
      [[ "$depends" == "glibc>=$newest" ]] ||
        fail "$name: depends is '$depends', its binaries need glibc $newest"
      ;;
  esac

  # Installed as users would: the x86-64 packages on Debian 11 and 13, the arm64 .tar.gz under
  # qemu with the Debian 11 arm64 root's libraries.
  if ((${#emulator[@]} == 0)); then
    for suite in bullseye trixie; do
      "$source_dir/scripts/make-root.sh" system "$suite" "$roots/$suite-system"
      echo "$suite: $name" >&2
      "$here/install_in_root.sh" "$roots/$suite-system" "$package" || fail "$name on $suite"
    done
  elif [[ "$format" == tar ]]; then
    echo "bullseye arm64: $name" >&2
    "$here/install_in_root.sh" "$roots/bullseye-arm64" "$package" "${emulator[@]}" ||
      fail "$name under ${emulator[0]}"
  fi
done

echo "The Arch package built from $source_archive with packaging/aur/PKGBUILD" >&2
"$here/build_aur_package.sh" "$dist/$source_archive" "$source_dir" || fail "packaging/aur/PKGBUILD"

finish
