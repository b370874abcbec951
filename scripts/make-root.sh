#!/usr/bin/env bash
# Makes a Debian root with debootstrap, or keeps the one made before with the same arguments:
#   scripts/make-root.sh sysroot <suite> <architecture> <folder> [package...]
#   scripts/make-root.sh system <suite> <folder>
# sysroot: the files of a minimal system and the given packages, unpacked but never configured
# or run, for a compiler to build and link against (--sysroot); any architecture. Absolute
# symbolic links are made relative, so that they point into the root rather than at the build
# machine's own files. The downloaded .debs stay in var/cache/apt/archives.
# system: a complete minimal system of the build machine's architecture, for installing
# packages into with chroot.
# <folder>.made records the arguments the root was made with; it is written last, so a root
# whose making was interrupted is made anew. Needs root.
set -euo pipefail
usage() {
  echo "usage: make-root.sh sysroot <suite> <architecture> <folder> [package...]" >&2
  echo "       make-root.sh system <suite> <folder>" >&2
  exit 2
}
(($# >= 3)) || usage
kind=$1 suite=$2
case "$kind" in
  sysroot)
    (($# >= 4)) || usage
    architecture=$3 folder=$4
    packages=("${@:5}")
    ;;
  system)
    (($# == 3)) || usage
    architecture=$(dpkg --print-architecture) folder=$3
    packages=()
    ;;
  *) usage ;;
esac

stamp="$folder.made"
wanted="$kind $suite $architecture ${packages[*]}"
if [[ -d "$folder" && "$(cat "$stamp" 2>/dev/null)" == "$wanted" ]]; then
  echo "make-root.sh: $folder is ready ($wanted)" >&2
  exit 0
fi

echo "make-root.sh: making $folder ($wanted)" >&2
rm -rf "$folder" "$stamp"
mkdir -p "$(dirname "$folder")"
include=()
((${#packages[@]} == 0)) || include=("--include=$(
  IFS=,
  echo "${packages[*]}"
)")

if [[ "$kind" == system ]]; then
  debootstrap --variant=minbase "${include[@]}" "$suite" "$folder" >&2
else
  # --foreign unpacks the minimal system without running anything in it; the other packages
  # are only downloaded, and unpacked here.
  debootstrap --foreign --variant=minbase --arch="$architecture" "${include[@]}" "$suite" \
    "$folder" >&2
  for deb in "$folder"/var/cache/apt/archives/*.deb; do
    dpkg-deb --extract "$deb" "$folder"
  done
  while IFS= read -r -d '' link; do
    ln -sfnr "$folder$(readlink "$link")" "$link"
  done < <(find "$folder" -type l -lname '/*' -print0)
fi
echo "$wanted" >"$stamp"
