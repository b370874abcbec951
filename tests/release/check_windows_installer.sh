#!/usr/bin/env bash
# Checks the Windows installer's tables and files with msitools, without installing it:
#   check_windows_installer.sh <package.msi> <version> <publisher> <source folder> <windres>
# The product's name, version and publisher as "Installed programs" shows them; a per-machine
# x64 package that refuses 32-bit Windows and an older version with a message; the upgrade of
# older versions; the PATH entry; the files in C:\Program Files\vr-runtime-path, the binaries
# of the same version and the licence as a Windows text file.
set -euo pipefail
package=$1 version=$2 publisher=$3 source_dir=$4 windres=$5
licence=$source_dir/LICENSE
# shellcheck source=../support/failures.sh
source "$(dirname "$0")/../support/failures.sh"
for tool in msiinfo msiextract; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
upgrade_code=$(sed -n 's/.* UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$source_dir/packaging/windows/vr-runtime-path.wxs")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# rows <table>: the table's rows, fields separated by tabs, without msiinfo's three header lines.
rows() {
  local table
  table=$(msiinfo export "$package" "$1" | tr -d '\r')
  tail -n +4 <<<"$table"
}

# expect_rows <table> <row>...: the table holds each row, fields given as separate arguments.
expect_rows() {
  local table=$1 found
  shift
  found=$(rows "$table")
  for row in "$@"; do
    grep -Fqx -- "$row" <<<"$found" || fail "the $table table lacks the row '${row//$'\t'/ | }'"
  done
}

# row <field>...: one row, its fields joined by tabs.
row() {
  local IFS=$'\t'
  printf '%s' "$*"
}

summary=$(msiinfo suminfo "$package")
for line in "Author: $publisher" "Template: x64;1033"; do
  grep -Fqx "$line" <<<"$summary" || fail "the summary information lacks '$line'"
done
package_code=$(sed -n 's/^Revision number (UUID): //p' <<<"$summary")
[[ "$package_code" =~ ^\{[0-9A-F-]{36}\}$ && "$package_code" != "{00000000-0000-0000-0000-000000000000}" ]] ||
  fail "the package code is '$package_code'"

expect_rows Property "$(row ProductName vr-runtime-path)" "$(row ProductVersion "$version")" \
  "$(row Manufacturer "$publisher")" "$(row ALLUSERS 1)" "$(row UpgradeCode "{$upgrade_code}")"
product_code=$(rows Property | awk -F '\t' '$1 == "ProductCode" { print $2 }')
[[ "$product_code" =~ ^\{[0-9A-F-]{36}\}$ && "$product_code" != "{$upgrade_code}" ]] ||
  fail "the product code is '$product_code'"

# Refusals, with their messages.
expect_rows LaunchCondition \
  "$(row VersionNT64 "vr-runtime-path $version is for 64-bit Windows (x64) and cannot be installed on this 32-bit system.")" \
  "$(row "NOT WIX_DOWNGRADE_DETECTED" "A newer version of vr-runtime-path is already installed. To install version $version, uninstall that one first.")"
# Every version below this one is replaced (attribute 1: features carried over, the maximum
# itself excluded); one above it is only detected, for the refusal.
expect_rows Upgrade "$(row "{$upgrade_code}" "" "$version" "" 1 "" WIX_UPGRADE_DETECTED)" \
  "$(row "{$upgrade_code}" "$version" "" "" 2 "" WIX_DOWNGRADE_DETECTED)"
expect_rows InstallExecuteSequence "$(row RemoveExistingProducts "" 1401)"

# The folder appended to the machine's PATH with the tool's component, and taken away again.
expect_rows Environment "$(row PATH '=-*PATH' '[~];[INSTALLDIR]' Tool)"
expect_rows InstallExecuteSequence "$(row RemoveEnvironmentStrings "" 3300)" \
  "$(row WriteEnvironmentStrings "" 5200)"

# The folder under Program Files, 64-bit components (attribute 256), one file each.
expect_rows Directory "$(row INSTALLDIR ProgramFiles64Folder vr-runtime-path)" \
  "$(row ProgramFiles64Folder TARGETDIR .)"
elsewhere=$(rows Component | awk -F '\t' '$3 != "INSTALLDIR" || $4 != 256 { print $1 }')
[[ -z "$elsewhere" ]] || fail "components not 64-bit or not in INSTALLDIR: $elsewhere"
files=$(rows File | awk -F '\t' '{ print $2 "\t" $3 }' | sort)
expected_files=$(printf '%s\n' "$(row Library openvr_api.dll)" "$(row Licence LICENSE.txt)" \
  "$(row Tool vr-runtime-path.exe)")
[[ "$files" == "$expected_files" ]] || fail "components and files: $files"

msiextract -C "$work" "$package" >/dev/null
extracted=$(cd "$work" && find . -type f | sort)
expected_extracted=$(printf '%s\n' ./vr-runtime-path/LICENSE.txt ./vr-runtime-path/openvr_api.dll \
  ./vr-runtime-path/vr-runtime-path.exe)
[[ "$extracted" == "$expected_extracted" ]] || fail "the package holds: $extracted"
sed 's/$/\r/' "$licence" | cmp -s - "$work/vr-runtime-path/LICENSE.txt" ||
  fail "LICENSE.txt is not the licence with CR LF line ends"
for binary in vr-runtime-path.exe openvr_api.dll; do
  resources=$("$windres" --input-format=coff --output-format=rc -i "$work/vr-runtime-path/$binary" 2>&1 || true)
  grep -Fqx "      VALUE \"ProductVersion\", \"$version\"" <<<"$resources" ||
    fail "the packaged $binary is not of version $version"
done

finish
