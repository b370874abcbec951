#!/usr/bin/env bash
# Runs a 64-bit Arm Linux program under qemu's user-mode emulation, with the dynamic loader and
# libraries of a root (a cross environment, or a Debian arm64 system): the cross builds'
# emulator.
#   qemu-run.sh <root> <program> [arguments...]
#
# The root's loader runs the program, with the root's library folders after those that
# LD_LIBRARY_PATH names, as the loader would search them. qemu's own -L <root> would do the same,
# but it also makes every absolute path that exists in the root name the root's file instead:
# "/" itself among them, so that a program that walks a path from the root would find the root's
# folders, not the machine's. The program is named by its path with links resolved, as the
# kernel shows a program it started, so that a run path relative to it ($ORIGIN) means the same.
set -euo pipefail
root=$1
program=$(realpath -- "$2")
shift 2
triplet=aarch64-linux-gnu
loader=ld-linux-aarch64.so.1

# The loader as a file inside the root: a link there may be absolute, meant for the root.
for candidate in "lib/$loader" "lib/$triplet/$loader" "usr/lib/$triplet/$loader"; do
  path=$candidate
  for ((links = 0; links < 8; links++)); do
    [[ -L "$root/$path" ]] || break
    target=$(readlink "$root/$path")
    if [[ "$target" == /* ]]; then
      path=${target#/}
    else
      path=$(dirname "$path")/$target
    fi
  done
  if [[ -f "$root/$path" ]]; then
    libraries="$root/lib:$root/lib/$triplet:$root/usr/lib/$triplet"
    exec qemu-aarch64 "$root/$path" \
      --library-path "${LD_LIBRARY_PATH:+$LD_LIBRARY_PATH:}$libraries" "$program" "$@"
  fi
done
echo "qemu-run.sh: no $loader in $root" >&2
exit 2
