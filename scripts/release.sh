#!/usr/bin/env bash
# Builds every release file into dist/, with SHA256SUMS over them, and nothing else there:
# the Linux packages for x86-64 and arm64 (.deb, .rpm, Arch package, .tar.gz), built with
# clang against Debian 11 roots so that they run on glibc 2.17 and later, and every file that
# the Windows package build lists in its SHA256SUMS. Installs what it needs first, and makes
# the roots in build/roots/ (kept for the next run). The same commit gives the same bytes,
# wherever and whenever it is built. Needs root: debootstrap makes the roots, and makepkg runs
# as an unprivileged user in a mount namespace of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

if ((EUID != 0)); then
  echo "release.sh: run as root (debootstrap, and makepkg as an unprivileged user, need it)" >&2
  exit 1
fi
require_packages "${RELEASE_PACKAGES[@]}"

# The roots that the release presets name: a compiler and its runtime, and the C library.
for architecture in amd64 arm64; do
  scripts/make-root.sh sysroot bullseye "$architecture" "build/roots/bullseye-$architecture" \
    libc6-dev libstdc++-10-dev
done

rm -rf dist
mkdir dist
for preset in release-linux-x86_64 release-linux-aarch64 release-windows; do
  echo "== Release: $preset" >&2
  cmake --preset "$preset" --fresh -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >&2
  cmake --build --preset "$preset" >&2
  cpack --preset "$preset" >&2
  while read -r _ file; do
    cp "build/$preset/$file" dist/
  done <"build/$preset/SHA256SUMS"
done
(
  cd dist
  export LC_ALL=C
  files=(*)
  sha256sum -- "${files[@]}" >SHA256SUMS
)
ls -l dist >&2
