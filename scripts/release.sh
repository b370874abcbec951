#!/usr/bin/env bash
# Makes a release from a clean git checkout: every release file into dist/, with SHA256SUMS over
# them, and nothing else there, then checks them (tests/release/check_release.sh):
#   scripts/release.sh [--no-checks]
# The files: the source archive (git archive of the commit); the Linux packages for x86-64 and
# arm64 (.deb, .rpm, Arch package, .tar.gz), built with clang against Debian 11 roots so that
# they run on glibc 2.17 and later; the Windows installer and zip. Each comes from a release
# preset, which lists its formats. Installs what it needs first, and makes the roots in
# build/roots/ (kept for the next run). Beside dist/, in manifests/, it writes the winget and
# Scoop manifests of the Windows files (packaging/manifests.cmake), which hold the files' hashes
# and so are no release file. The same commit gives the same bytes, wherever and whenever it is
# built. Needs root: debootstrap makes the roots, makepkg runs as an
# unprivileged user in a mount namespace of its own, and the checks install the packages into
# other systems. --no-checks leaves the checks out, for a second build whose files are compared
# with the first's.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

fail() {
  echo "release.sh: $*" >&2
  exit 1
}
((EUID == 0)) || fail "run as root (debootstrap, makepkg as an unprivileged user and the checks need it)"
require_packages "${RELEASE_PACKAGES[@]}"
[[ "$(git rev-parse --show-toplevel 2>/dev/null)" == "$PWD" ]] ||
  fail "a release is made from a git checkout, not from a source archive: its source archive is made from the commit"
[[ -z "$(git status --porcelain)" ]] ||
  fail "the checkout has uncommitted changes; commit or stash them first:"$'\n'"$(git status --short)"

# The roots that the release presets name: a compiler and its runtime, and the C library.
for architecture in amd64 arm64; do
  scripts/make-root.sh sysroot bullseye "$architecture" "build/roots/bullseye-$architecture" \
    libc6-dev libstdc++-10-dev
done

rm -rf dist manifests
mkdir dist
version=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
# The commit's files, with their times set to the commit's; gzip -n records no name or time.
git archive --format=tar --prefix="vr-runtime-path-$version/" HEAD | gzip -9n \
  >"dist/vr-runtime-path-$version.tar.gz"
for preset in release-linux-{x86_64,aarch64}{,-rpm,-tar} release-windows; do
  echo "== Release: $preset" >&2
  cmake --preset "$preset" --fresh >&2
  cmake --build --preset "$preset" --target package >&2
  while read -r _ file; do
    cp "build/$preset/$file" dist/
  done <"build/$preset/packages.txt"
done
(
  cd dist
  export LC_ALL=C
  files=(*)
  sha256sum -- "${files[@]}" >SHA256SUMS
)
ls -l dist >&2
cmake -D CPACK_CONFIG=build/release-windows/CPackConfig.cmake -D PACKAGES=dist -D OUTPUT=manifests \
  -P packaging/manifests.cmake >&2

if [[ "${1:-}" != --no-checks ]]; then
  tests/release/check_release.sh dist "$version" build/release-linux-*/packages.txt \
    build/release-windows/packages.txt
  tests/release/check_manifests.sh manifests dist
fi
