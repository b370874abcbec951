#!/usr/bin/env bash
# The everyday test run, from a git checkout or a source archive: installs what the builds and
# the tests need (as root; otherwise it prints the apt-get line and stops), then checks the
# formatting, builds with warnings as errors and runs every suite: the native one with GCC
# (with the checks of its .tar.gz), the same built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Windows one (cross-built with MinGW-w64, run under Wine, with
# its installer, and the winget and Scoop manifests made from its packages and checked), the
# Linux arm64 one (cross-built, run under qemu), and static analysis. The release half is
# scripts/test-release.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/source_files.sh

require_packages "${TEST_PACKAGES[@]}"

# step <name>: announces a step, with the time since the start.
step() { printf "== %dm%02ds %s\n" $((SECONDS / 60)) $((SECONDS % 60)) "$*" >&2; }

# suite <preset>: configure with the tests and warnings as errors, build, and run the tests.
suite() {
  step "$1: build and tests"
  cmake --preset "$1" -DBUILD_TESTING=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  cmake --build --preset "$1"
  ctest --preset "$1"
}

step "Formatting"
source_files '*.c' '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

suite default
suite asan
suite windows
suite linux-arm64

step "Static analysis: shellcheck and clang-tidy"
scripts/check-static-analysis.sh
