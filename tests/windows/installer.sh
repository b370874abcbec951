#!/usr/bin/env bash
# The Windows installer under Wine, used as an administrator would, silently: installer.sh
#
# Environment: EMULATOR (runs a Windows program), WINE_DIR (a prefix of this test's own, made by
# wine_prefix.sh, so that the other cases never find an installed copy on PATH), INSTALLER (the
# package) and OLDER_INSTALLER (the same files as an older version).
#
# In turn: an install, then the older version refused, an uninstall, the older version
# installed and upgraded in place, and an uninstall again. After each step the installation
# folder, the system PATH and the entries among installed programs must be what that step
# leaves; cmd must find the tool by name after the install, and not after the uninstall.
set -Eeuo pipefail
: "${EMULATOR:?}" "${INSTALLER:?}" "${OLDER_INSTALLER:?}"
# shellcheck source=wine_environment.sh
source "$(dirname "$0")/wine_environment.sh"
# shellcheck source=../support/failures.sh
source "$(dirname "$0")/../support/failures.sh"

# Wine's own messages are off: a command that fails outside a check must say where it failed.
trap 'echo "FAIL: ${BASH_SOURCE[0]##*/} line $LINENO: $BASH_COMMAND exited with $?" >&2' ERR

# Windows looks for programs in the working folder first: run where there are none.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

install_dir='C:\Program Files\vr-runtime-path'
install_dir_unix="$WINEPREFIX/drive_c/Program Files/vr-runtime-path"
runtime='C:\VR\runtime'
mkdir -p "$WINEPREFIX/drive_c/VR/runtime"

# property <package> <name>: a property of the package, from its Property table.
property() {
  local table
  table=$(msiinfo export "$1" Property | tr -d '\r')
  awk -F '\t' -v name="$2" '$1 == name { print $2 }' <<<"$table"
}

# The files each package installs, to compare the installation folder with.
mkdir "$work/current" "$work/older"
msiextract -C "$work/current" "$INSTALLER" >/dev/null
msiextract -C "$work/older" "$OLDER_INSTALLER" >/dev/null
version=$(property "$INSTALLER" ProductVersion)
older_version=$(property "$OLDER_INSTALLER" ProductVersion)
product_code=$(property "$INSTALLER" ProductCode)
publisher=$(property "$INSTALLER" Manufacturer)

# msiexec_step <step> <arguments...>: Windows Installer, silent, with a verbose log in
# <step>.log; expects the exit status $expected_status (0 unless set), and shows the log's end
# when it differs. Wine's msiexec takes a Unix path that starts with "/" for an option: files are
# named by drive Z: (windows_path).
msiexec_step() {
  local step=$1 status=0
  shift
  "$EMULATOR" msiexec "$@" /qn /l*v "$(windows_path "$work/$step.log")" >"$work/$step.out" 2>&1 ||
    status=$?
  if [[ "$status" != "${expected_status:-0}" ]]; then
    fail "$step: msiexec $* exited with $status, not ${expected_status:-0}; its log ends:"$'\n'"$(
      tail -n 30 "$work/$step.log" 2>/dev/null || cat "$work/$step.out"
    )"
  fi
}

# expect_installed <step> <extracted package>: the installation folder holds exactly its files.
expect_installed() {
  if ! diff -r "$2/vr-runtime-path" "$install_dir_unix" >"$work/diff" 2>&1; then
    fail "$1: the installation folder differs from the package's files: $(cat "$work/diff")"
  fi
}

expect_no_folder() {
  [[ ! -e "$install_dir_unix" ]] ||
    fail "$1: $install_dir remains, holding: $(ls -A "$install_dir_unix" | tr '\n' ' ')"
}

# query_registry <step> <reg query arguments...>: reg query's output, without CRs, in
# $work/registry; a query that still fails on its third try is a failed check of <step>, and
# returns 1. Under load, a query made just after msiexec returned has failed, rarely (reg
# prints its error on standard output): Windows Installer's service may still be at work.
query_registry() {
  local step=$1 status try
  shift
  for try in 1 2 3; do
    status=0
    "$EMULATOR" reg query "$@" >"$work/registry" 2>&1 || status=$?
    [[ "$status" != 0 ]] || break
    echo "$step: reg query $* exited with $status on try $try: $(cat "$work/registry")" >&2
    sleep 1
  done
  if [[ "$status" != 0 ]]; then
    fail "$step: reg query $* failed three times"
    return 1
  fi
  sed -i 's/\r$//' "$work/registry"
}

# expect_path_entries <step> <count>: how often the system PATH names the installation folder
# (Windows Installer writes it with a final backslash).
expect_path_entries() {
  local value count
  query_registry "$1" 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' \
    /v PATH || return 0
  value=$(sed -n 's/^    PATH    REG_[A-Z_]*    //p' "$work/registry")
  count=$(tr ';' '\n' <<<"$value" | grep -Fxc -e "$install_dir" -e "$install_dir\\" || true)
  [[ "$count" == "$2" ]] || fail "$1: the system PATH names $install_dir $count times, not $2: $value"
}

# expect_programs <step> [<version>]: the installed programs named vr-runtime-path, one line
# each ("<version> by <publisher>"), are exactly the one of that version, or none.
expect_programs() {
  local found expected=""
  query_registry "$1" 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s || return 0
  found=$(awk '
    function flush() {
      if (name == "vr-runtime-path") print version " by " publisher
      name = version = publisher = ""
    }
    /^HKEY_/ { flush(); next }
    {
      value = $0
      if (!sub(/^    [^ ]+    REG_[A-Z_]+    /, "", value)) next
    }
    $1 == "DisplayName" { name = value }
    $1 == "DisplayVersion" { version = value }
    $1 == "Publisher" { publisher = value }
    END { flush() }' "$work/registry")
  [[ $# -lt 2 ]] || expected="$2 by $publisher"
  [[ "$found" == "$expected" ]] ||
    fail "$1: installed programs named vr-runtime-path: '$found', expected '$expected'"
}

# expect_tool_by_name <step> yes|no: whether cmd finds vr-runtime-path through PATH, and the tool
# answers with the runtime's path. Wine's cmd stops searching PATH at an empty entry, and then
# says nothing and exits with 0: only the output tells whether the tool ran.
expect_tool_by_name() {
  local status=0
  VR_OVERRIDE="$runtime" "$EMULATOR" cmd /c vr-runtime-path >"$work/stdout" 2>"$work/stderr" ||
    status=$?
  if [[ "$2" == yes ]]; then
    if [[ "$status" != 0 ]] || ! printf '%s\r\n' "$runtime" | cmp -s - "$work/stdout"; then
      fail "$1: cmd /c vr-runtime-path exited with $status, printed '$(cat "$work/stdout")'" \
        "and '$(cat "$work/stderr")'"
    fi
  elif [[ -s "$work/stdout" ]]; then
    fail "$1: cmd /c vr-runtime-path still runs the tool: '$(cat "$work/stdout")'"
  fi
}

# expect_nothing_installed <step>: everything the installer added is gone.
expect_nothing_installed() {
  expect_no_folder "$1"
  expect_path_entries "$1" 0
  expect_programs "$1"
}

msiexec_step install /i "$(windows_path "$INSTALLER")"
expect_installed install "$work/current"
expect_path_entries install 1
expect_programs install "$version"
expect_tool_by_name install yes

# Windows Installer refuses with ERROR_INSTALL_FAILURE, 1603; Wine's msiexec exits with its
# low byte. The log shows the rule that refused: the newer version was found.
expected_status=$((1603 & 0xFF)) msiexec_step downgrade /i "$(windows_path "$OLDER_INSTALLER")"
grep -Fq "WIX_DOWNGRADE_DETECTED = $product_code" "$work/downgrade.log" ||
  fail "downgrade: refused, but not for the newer version installed"
expect_installed downgrade "$work/current"
expect_path_entries downgrade 1
expect_programs downgrade "$version"

# As "Installed programs" does: by the product code, without the package.
msiexec_step uninstall /x "$product_code"
expect_nothing_installed uninstall
expect_tool_by_name uninstall no

# From here on the tool is not looked for by name: Wine's uninstall leaves the separator before
# the folder it removes from PATH, so the folder appended again follows an empty entry, where
# Wine's cmd stops searching. The PATH entries are counted instead.

msiexec_step older /i "$(windows_path "$OLDER_INSTALLER")"
expect_installed older "$work/older"
expect_path_entries older 1
expect_programs older "$older_version"

msiexec_step upgrade /i "$(windows_path "$INSTALLER")"
expect_installed upgrade "$work/current"
expect_path_entries upgrade 1
expect_programs upgrade "$version"

msiexec_step uninstall-upgraded /x "$product_code"
expect_nothing_installed uninstall-upgraded

finish
