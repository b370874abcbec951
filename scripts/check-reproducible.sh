#!/usr/bin/env bash
# Makes the release a second time, from a clone of the commit in another folder, later, with
# another umask, time zone and locale, and compares its dist/ and manifests/ with the first
# one's (made by scripts/release.sh) byte for byte. The second build uses the same Debian roots (build/roots/),
# which are the build's tools rather than its sources. A difference is named, and shown with
# diffoscope when that is installed. Needs root, as the release does.
set -euo pipefail
cd "$(dirname "$0")/.."

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
git clone --quiet "$PWD" "$copy/source"
mkdir "$copy/source/build"
ln -s "$PWD/build/roots" "$copy/source/build/roots"
echo "== Second release build in $copy" >&2
(
  cd "$copy/source"
  umask 0077
  export TZ=Etc/GMT-14 LC_ALL=C
  scripts/release.sh --no-checks >"$copy/log" 2>&1
) || {
  tail -n 50 "$copy/log" >&2
  exit 1
}

first=dist second=$copy/source/dist
differences=0
if [[ "$(ls -A "$first")" != "$(ls -A "$second")" ]]; then
  echo "DIFFERENT: dist/ holds other files in the second build: $(ls -A "$second")" >&2
  differences=$((differences + 1))
fi
for path in "$first"/*; do
  file=$(basename "$path")
  if cmp -s "$first/$file" "$second/$file"; then
    echo "same: $file" >&2
    continue
  fi
  echo "DIFFERENT: $file differs between $first and $second" >&2
  differences=$((differences + 1))
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$first/$file" "$second/$file" | head -n 200 >&2 || true
  fi
done
if ! diff -r manifests "$copy/source/manifests" >&2; then
  echo "DIFFERENT: the manifests differ between the two builds" >&2
  differences=$((differences + 1))
fi
if ((differences > 0)); then
  echo "check-reproducible.sh: $differences files differ between the two builds" >&2
  exit 1
fi
