#!/usr/bin/env bash
# Installs what the builds and the tests need, then builds and runs every suite: the native
# one (with GCC and with clang), the same under AddressSanitizer and UndefinedBehaviorSanitizer,
# the Windows one (cross-built with MinGW-w64, run under Wine), the Linux arm64 one
# (cross-built, run under qemu), static analysis (shellcheck, clang-tidy), the release
# (scripts/release.sh) with its checks and its packages installed on Debian 11 and 13, second
# builds that must give the same bytes, and a bounded fuzzing run on the library.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

require_packages "${RELEASE_PACKAGES[@]}" libgtest-dev clang-format wine64 libclang-rt-dev \
  g++-aarch64-linux-gnu qemu-user googletest lintian mandoc man-db unzip rpmlint \
  pacman-package-manager shellcheck clang-tidy

step() { echo "== $*" >&2; }

step "Formatting"
git ls-files -- '*.c' '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# build <preset>: configure with the tests and warnings as errors, then build.
build() {
  cmake --preset "$1" -DBUILD_TESTING=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  cmake --build --preset "$1"
}

step "Native: build, package and tests"
build default
cmake --build --preset default --target package
ctest --preset default

step "Native with clang: build and tests"
build clang
ctest --preset clang

step "Native under sanitizers: build and tests"
build asan
ctest --preset asan

step "Windows: cross build, package, and tests under Wine"
build windows
cmake --build --preset windows --target package
ctest --preset windows

step "Static analysis: shellcheck and clang-tidy"
scripts/check-static-analysis.sh

step "Linux arm64: cross build, package, and tests under qemu"
build linux-arm64
cmake --build --preset linux-arm64 --target package
ctest --preset linux-arm64

step "Release: every release file into dist/"
scripts/release.sh

step "Release: the native suite against the x86-64 release build"
build release-linux-x86_64
ctest --preset release-linux-x86_64
arm64_release=build/release-linux-aarch64
tests/release/check_hardening.sh "$arm64_release/compile_commands.json" "$PWD" readelf \
  "$arm64_release/vr-runtime-path" "$arm64_release/libopenvr_api.so"

step "Release: the files in dist/, their binaries and their metadata"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release-linux-x86_64/CMakeCache.txt)
arm64_emulator=(qemu-aarch64 -L build/roots/bullseye-arm64)
tests/release/check_release.sh dist "$version" "$PWD" build/release-windows/SHA256SUMS \
  "${arm64_emulator[@]}"

step "Release: the packages installed and run on Debian 11 and 13, arm64 under qemu"
for suite in bullseye trixie; do
  scripts/make-root.sh system "$suite" "build/roots/$suite-system"
  for package in "vr-runtime-path_${version}_amd64.deb" "vr-runtime-path-${version}-1.x86_64.rpm" \
    "vr-runtime-path-${version}-1-x86_64.pkg.tar.zst" "vr-runtime-path-${version}-Linux-x86_64.tar.gz"; do
    echo "$suite: $package" >&2
    tests/release/install_in_root.sh "build/roots/$suite-system" "dist/$package"
  done
done
echo "bullseye arm64: vr-runtime-path-${version}-Linux-aarch64.tar.gz" >&2
tests/release/install_in_root.sh build/roots/bullseye-arm64 \
  "dist/vr-runtime-path-${version}-Linux-aarch64.tar.gz" "${arm64_emulator[@]}"

step "Release: the Arch package built from the source archive"
tests/release/build_aur_package.sh .

step "Reproducibility: the packages and the release built again elsewhere, compared byte for byte"
scripts/check-reproducible.sh default windows linux-arm64 release

step "Fuzzing the registry reader"
build fuzz
ctest --preset fuzz
