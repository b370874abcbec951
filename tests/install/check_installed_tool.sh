#!/usr/bin/env bash
# Installs a build into a temporary prefix and runs the installed tool through bin/, as a
# user would: check_installed_tool.sh <build folder> <run path> [emulator command...]
# The run path is the one the build gives the tool, ":" between folders: installing must leave
# it as it is. The emulator, when given, starts the tool of a build for another machine.
set -euo pipefail
build_dir=$1 run_path=$2
emulator=("${@:3}")

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
mkdir "$prefix/runtime"

output=$(env -i VR_OVERRIDE="$prefix/runtime" "${emulator[@]}" "$prefix/bin/vr-runtime-path")
if [[ "$output" != "$prefix/runtime" ]]; then
  echo "the installed tool printed '$output'" >&2
  exit 1
fi
stray=$(find "$prefix" -name 'libopenvr_api.so*' ! -path "*/vr-runtime-path/*")
if [[ -n "$stray" ]]; then
  echo "the library was installed where other programs would find it: $stray" >&2
  exit 1
fi
# A development build's tool searches its own folder only ($ORIGIN), so that a copy installed
# on the machine never answers for it; a release build's also names the installed folder.
dynamic=$(readelf -dW "$prefix/bin/vr-runtime-path")
if ! grep -Fq "(RPATH)              Library rpath: [$run_path]" <<<"$dynamic"; then
  echo "the installed tool's run path is not $run_path:" >&2
  grep -E 'R(UN)?PATH' <<<"$dynamic" >&2
  exit 1
fi
