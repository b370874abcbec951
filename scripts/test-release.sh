#!/usr/bin/env bash
# The release half of the tests, from a clean git checkout, as root: scripts/release.sh (the
# release into dist/ and its checks: the packages, what their binaries need, installs on Debian
# 11 and 13, arm64 under qemu, the Arch package from the source archive); the native suite
# against the x86-64 release build, and the arm64 release binaries' protections; the release
# made again elsewhere and compared byte for byte; and a bounded fuzzing run on the library.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

require_packages "${TEST_PACKAGES[@]}" "${RELEASE_PACKAGES[@]}"

# step <name>: announces a step, with the time since the start.
step() { printf "== %dm%02ds %s\n" $((SECONDS / 60)) $((SECONDS % 60)) "$*" >&2; }

step "Release: every release file into dist/, and the release checks"
scripts/release.sh

step "Release: the native suite against the x86-64 release build"
cmake --preset release-linux-x86_64 -DBUILD_TESTING=ON
cmake --build --preset release-linux-x86_64
ctest --preset release-linux-x86_64
arm64_release=build/release-linux-aarch64
tests/release/check_hardening.sh "$arm64_release/compile_commands.json" "$PWD" \
  aarch64-linux-gnu-readelf "$arm64_release/vr-runtime-path" "$arm64_release/libopenvr_api.so"

step "Reproducibility: the release made again elsewhere, compared byte for byte"
scripts/check-reproducible.sh

step "Fuzzing the registry reader"
cmake --preset fuzz -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build --preset fuzz
ctest --preset fuzz
