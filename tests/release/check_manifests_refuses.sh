#!/usr/bin/env bash
# check_manifests.sh against manifests broken one fault at a time:
#   check_manifests_refuses.sh <manifests folder> <dist folder>
# The folders hold a good set, as packaging/manifests.cmake wrote it for the files in dist, which
# the check must pass. Each row of the tables below changes a copy of one file with sed: the
# check must refuse the copy and name the fault, or, where winget reads the change as the same,
# pass it. Status 77 when the check's tools are missing.
set -euo pipefail
manifests=$1 dist=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/failures.sh
source "$here/../support/failures.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
"$here/check_manifests.sh" "$manifests" "$dist" 2>"$work/report" || status=$?
((status != 77)) || { cat "$work/report"; exit 77; }
if ((status != 0)); then
  cat "$work/report" >&2
  echo "FAIL: the good manifests are refused" >&2
  exit 1
fi

zip_hash=$(sha256sum "$dist"/*.zip | cut -d ' ' -f 1)
msi_hash=$(sha256sum "$dist"/*.msi | cut -d ' ' -f 1)
other_code='{00000000-0000-0000-0000-000000000001}'

# Rows of four: what is broken; the file (version, installer or locale of the winget set, scoop,
# or the release's SHA256SUMS); the sed script that breaks it; words of the check's report.
refused=(
  'a required field missing' locale '/^PackageLocale:/d'
  "'PackageLocale' is a required property"
  'a winget hash one digit short' installer 's/^\(    InstallerSha256: "\)./\1/'
  "does not match '^[A-Fa-f0-9]{64}\$'"
  'a winget hash of another file' installer "s/^\(    InstallerSha256: \"\)[^\"]*/\1${zip_hash^^}/"
  'InstallerSha256 is not the SHA-256 of'
  'an unknown installer type' installer 's/^\(    InstallerType: \)msi$/\1setup/'
  "'setup' is not one of"
  'the zip as winget'"'"'s installer' installer 's/^\(    InstallerType: \)msi$/\1zip/'
  'the release'"'"'s installer is an MSI'
  'a wrong ProductCode' installer "s/^\(    ProductCode: \"\)[^\"]*/\1$other_code/"
  "ProductCode is '$other_code'"
  'a wrong UpgradeCode' installer "s/^\(      - UpgradeCode: \"\)[^\"]*/\1$other_code/"
  "AppsAndFeaturesEntries names the UpgradeCode '$other_code'"
  'a per-user scope for a per-machine installer' installer 's/^\(    Scope: \)machine$/\1user/'
  'installs per machine'
  'a release date that is no date' installer 's/^\(    ReleaseDate: \)".*"$/\1"2026-13-45"/'
  "is not a 'date'"
  'an installer of another version' installer 's/^PackageVersion: .*/PackageVersion: "9.9.9"/'
  "PackageVersion is '9.9.9'"
  'a header naming another version'"'"'s schema' version 's/1\.12\.0\.schema\.json$/1.28.0.schema.json/'
  'not the header of the schema that ManifestVersion 1.12.0 declares'
  'a manifest version without a schema here' locale 's/^ManifestVersion: .*/ManifestVersion: "1.28.0"/'
  "no schema in packaging/schemas/ for ManifestType 'defaultLocale' at ManifestVersion '1.28.0'"
  'a version given as a number' version 's/^PackageVersion: .*/PackageVersion: 1/'
  "1 is not of type 'string'"
  'a Scoop hash one digit short' scoop 's/^\(            "hash": "\)./\1/'
  'architecture/64bit/hash:'
  'a Scoop hash of another file' scoop "s/^\(            \"hash\": \"\)[^\"]*/\1$msi_hash/"
  'architecture/64bit/hash is not the SHA-256 of'
  'a required Scoop field missing' scoop '/^    "license": /d'
  "'license' is a required property"
  'a field Scoop does not know' scoop 's/^    "license": /    "licence": "MIT",\n&/'
  'Additional properties are not allowed'
  'a program outside extract_dir' scoop 's/^\(    "bin": "\)/\1bin\//'
  "bin 'bin/"
  'an extract_dir the zip lacks' scoop 's/^\(            "extract_dir": "[^"$]*\)-win64"/\1"/'
  'is no folder of'
  'an autoupdate address for another file' scoop 's/-\$version-win64\.zip/-$version-win32.zip/'
  "autoupdate's url"
  'autoupdate'"'"'s hash from another file' scoop 's/\$baseurl\/SHA256SUMS/$baseurl\/SHA512SUMS/'
  "not from the release's SHA256SUMS"
  'a SHA256SUMS without the zip' sums '/-win64\.zip$/d'
  "autoupdate finds None"
  'a checkver that finds no version' scoop 's/"regex": ".*"/"regex": "vr-runtime-path-([\\\\d.]+)\\\\.zip"/'
  "checkver's regex finds None"
)
# Rows of three: what changes, the file and the sed script; winget reads the same values.
accepted=(
  'a release date written plainly' installer 's/^\(    ReleaseDate: \)"\(.*\)"$/\1\2/'
  'versions written plainly' version 's/^\(\(Package\|Manifest\)Version: \)"\(.*\)"$/\1\3/'
  'a description that YAML 1.1 reads as a number' locale 's/^ShortDescription: .*/ShortDescription: 1.10/'
)

# file_of <copy of manifests> <copy of dist> <name in the tables>: the file the row changes.
file_of() {
  case "$3" in
    version) find "$1/winget" -name '*.yaml' ! -name '*.installer.yaml' ! -name '*.locale.*' ;;
    installer) find "$1/winget" -name '*.installer.yaml' ;;
    locale) find "$1/winget" -name '*.locale.*.yaml' ;;
    scoop) find "$1/scoop/bucket" -name '*.json' ;;
    sums) echo "$2/SHA256SUMS" ;;
  esac
}

# copies <name>: copies of the manifests and dist in $copy.
copies() {
  copy=$work/$1
  mkdir -p "$copy"
  cp -R "$manifests" "$copy/manifests"
  mkdir "$copy/dist"
  find "$dist" -maxdepth 1 -type f -exec cp -t "$copy/dist" {} +
}

# broken_copy <name> <file> <sed script>: copies with one file changed; fails the row whose
# script changes nothing.
broken_copy() {
  copies "$1"
  local file
  file=$(file_of "$copy/manifests" "$copy/dist" "$2")
  cp "$file" "$work/before"
  sed -i -e "$3" "$file"
  if cmp -s "$work/before" "$file"; then
    fail "$1: the row's sed script changes nothing in ${file#"$copy/"}"
    return 1
  fi
}

for ((row = 0; row < ${#refused[@]}; row += 4)); do
  name=${refused[row]} words=${refused[row + 3]}
  broken_copy "$name" "${refused[row + 1]}" "${refused[row + 2]}" || continue
  if "$here/check_manifests.sh" "$copy/manifests" "$copy/dist" 2>"$work/report"; then
    fail "$name: accepted"
  elif ! grep -qF -- "$words" "$work/report"; then
    fail "$name: refused, but the report does not say \"$words\":"$'\n'"$(cat "$work/report")"
  else
    echo "refused: $name" >&2
  fi
done

for ((row = 0; row < ${#accepted[@]}; row += 3)); do
  name=${accepted[row]}
  broken_copy "$name" "${accepted[row + 1]}" "${accepted[row + 2]}" || continue
  if "$here/check_manifests.sh" "$copy/manifests" "$copy/dist" 2>"$work/report"; then
    echo "accepted: $name" >&2
  else
    fail "$name: refused:"$'\n'"$(cat "$work/report")"
  fi
done

# A zip without the DLL beside the program, its hash and SHA256SUMS made to match: Scoop would
# install a program that cannot start.
name='a zip without the DLL'
copies "$name"
zip=$(find "$copy/dist" -name '*.zip')
zip -q -d "$zip" '*/openvr_api.dll'
new_hash=$(sha256sum "$zip" | cut -d ' ' -f 1)
sed -i "s/$zip_hash/$new_hash/" "$copy/dist/SHA256SUMS" \
  "$(file_of "$copy/manifests" "$copy/dist" scoop)"
if "$here/check_manifests.sh" "$copy/manifests" "$copy/dist" 2>"$work/report"; then
  fail "$name: accepted"
elif ! grep -qF "has no openvr_api.dll beside" "$work/report"; then
  fail "$name: refused for another fault:"$'\n'"$(cat "$work/report")"
else
  echo "refused: $name" >&2
fi

finish
