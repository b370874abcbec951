#!/usr/bin/env bash
# Checks a package as its users and their distributions' tools would, without installing
# anything:
#   check_package.sh tar|deb|rpm|arch|zip <package> <source folder> <run path> <libdir> \
#     <licence folder> [emulator command...]
#   check_package.sh checksums <SHA256SUMS> <package>...
# The run path is the tool's, ":" between folders; libdir and the licence folder are relative to
# the prefix (/usr, or the top folder of a .tar.gz). The emulator, when given, starts the tool
# of a package for another machine.
# Every package holds exactly the expected files, owned by root, and the licence; the tool runs
# from an unpacked Linux package, and finds its library through its run path. The .deb also
# passes lintian without error or warning, carries the licence in its copyright file and its
# manual page where man finds it; the .rpm passes rpmlint without error, and with no warning
# but those explained in packaging/README.md, and marks its licence as such. A check whose tools
# are missing is skipped (status 77).
set -euo pipefail
kind=$1 package=$2
shift 2
# shellcheck source=../support/failures.sh
source "$(dirname "$0")/../support/failures.sh"

# needs <tool>...: skips the check unless every tool is installed.
needs() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing these tools run may read or write the real home folder, or leave files behind.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"

# expect_files <listing file> <expected path>...: the listing's files and links, one per line,
# are exactly the expected ones.
expect_files() {
  local listing=$1
  shift
  if ! diff <(printf '%s\n' "$@" | sort) <(grep -v '/$' "$listing" | sort) >"$work/diff"; then
    fail "$package holds other files than expected (< expected, > found):"$'\n'"$(cat "$work/diff")"
  fi
}

# expect_owned_by_root <verbose tar listing>
expect_owned_by_root() {
  local others
  others=$(awk '$2 != "0/0" && $2 != "root/root"' "$1")
  [[ -z "$others" ]] || fail "$package holds entries not owned by root: $others"
}

# expect_tool_runs <folder holding bin/vr-runtime-path>: run through the link, as from PATH.
expect_tool_runs() {
  mkdir -p "$work/runtime"
  local output
  output=$(env -i VR_OVERRIDE="$work/runtime" "${emulator[@]}" "$1/bin/vr-runtime-path") || true
  [[ "$output" == "$work/runtime" ]] || fail "the packaged tool printed '$output'"
}

# expect_licence <file>: the file is the project's licence.
expect_licence() {
  cmp -s "$source_dir/LICENSE" "$1" || fail "$1 is not the project's LICENSE"
}

# expect_installed_tree <folder> <listing prefix> [file...]: the listing holds the installed
# tree below the prefix, and the given files; the licence is the project's, and the tool runs
# and has the expected run path, searched before LD_LIBRARY_PATH (DT_RPATH, not DT_RUNPATH).
expect_installed_tree() {
  local folder=$1 prefix=$2 dynamic private=$libdir/vr-runtime-path
  shift 2
  expect_files "$work/listing" "${@/#/$prefix}" "$prefix"{bin/vr-runtime-path,"$private"/vr-runtime-path,"$private"/libopenvr_api.so,share/doc/vr-runtime-path/README.md,"$licence_dir"/LICENSE,share/man/man1/vr-runtime-path.1.gz}
  expect_licence "$folder/$licence_dir/LICENSE"
  expect_tool_runs "$folder"
  dynamic=$(readelf -dW "$folder/$private/vr-runtime-path")
  grep -Fq "(RPATH)              Library rpath: [$run_path]" <<<"$dynamic" ||
    fail "$package: the tool's run path is not $run_path:"$'\n'"$(grep -E 'R(UN)?PATH' <<<"$dynamic")"
}

if [[ "$kind" != checksums ]]; then
  source_dir=$1 run_path=$2 libdir=$3 licence_dir=$4
  emulator=("${@:5}")
fi

case "$kind" in
  tar)
    top=$(basename "$package" .tar.gz)
    tar -tzf "$package" >"$work/listing"
    tar -tvzf "$package" --numeric-owner >"$work/verbose"
    expect_owned_by_root "$work/verbose"
    tar -xzf "$package" -C "$work"
    expect_installed_tree "$work/$top" "$top/"
    ;;
  deb)
    needs dpkg-deb lintian man
    # lintian complains on standard error when run as root; its findings go to standard output.
    if ! lintian --no-cfg --fail-on error,warning "$package" 2>/dev/null >"$work/lintian"; then
      fail "lintian:"$'\n'"$(cat "$work/lintian")"
    fi
    dpkg-deb --fsys-tarfile "$package" | tar -t >"$work/listing"
    dpkg-deb --fsys-tarfile "$package" | tar -tv --numeric-owner >"$work/verbose"
    expect_owned_by_root "$work/verbose"
    dpkg-deb -x "$package" "$work/unpacked"
    expect_installed_tree "$work/unpacked/usr" ./usr/ share/doc/vr-runtime-path/changelog.gz \
      share/doc/vr-runtime-path/copyright

    depends=$(dpkg-deb --field "$package" Depends)
    [[ "$depends" == *"libc6 (>= "* ]] || fail "Depends does not name the C library: '$depends'"
    version=$(dpkg-deb --field "$package" Version)
    doc="$work/unpacked/usr/share/doc/vr-runtime-path"
    # The licence's text is the copyright file's License paragraph, indented, " ." for an
    # empty line.
    sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' \
      >"$work/licence_text"
    sed '1,/^Copyright (c)/d' "$source_dir/LICENSE" | sed '1{/^$/d}' | cmp -s - "$work/licence_text" ||
      fail "the copyright file does not hold the licence's text"
    [[ "$(zcat "$doc/changelog.gz" | head -n 1)" == "vr-runtime-path ($version) "* ]] ||
      fail "the changelog's first entry is not for version $version"

    manual=$(env -i PATH=/usr/bin:/bin HOME="$HOME" MANPATH="$work/unpacked/usr/share/man" \
      man -w vr-runtime-path) || true
    [[ "$manual" == "$work/unpacked/usr/share/man/man1/vr-runtime-path.1.gz" ]] ||
      fail "man finds the page at '$manual'"
    page=$(env -i PATH=/usr/bin:/bin HOME="$HOME" MANPATH="$work/unpacked/usr/share/man" \
      MANWIDTH=80 man vr-runtime-path 2>&1) || true
    [[ "$page" == *NAME*"vr-runtime-path - print the path of the OpenVR runtime"*SYNOPSIS* ]] ||
      fail "man vr-runtime-path shows: $page"
    ;;
  rpm)
    needs rpm rpmlint bsdtar
    # rpmlint: rpm 2.4's checks with the settings of packaging/rpm/rpmlint.toml. It reports a
    # manual page missing for every program, whether there is one or not (it records the
    # pages' sections instead of their names).
    explained_warnings=(no-manual-page-for-binary)
    rpmlint --config "$source_dir/packaging/rpm/rpmlint.toml" "$package" >"$work/rpmlint" 2>&1 || true
    while read -r level finding; do
      if [[ "$level" == E: ]] || ! printf '%s\n' "${explained_warnings[@]}" | grep -Fqx "$finding"; then
        fail "rpmlint: $level $finding"$'\n'"$(cat "$work/rpmlint")"
      fi
    done < <(sed -nE 's/^[^ ]+: ([EW]:) ([^ ]+).*/\1 \2/p' "$work/rpmlint")
    grep -Eq '^ *1 packages and 0 specfiles checked' "$work/rpmlint" ||
      fail "rpmlint did not check the package:"$'\n'"$(cat "$work/rpmlint")"

    query() { rpm --query --package --queryformat "$1" "$package"; }
    query '[%{FILEMODES:perms} %{FILENAMES}\n]' | awk '$1 !~ /^d/ { print $2 }' >"$work/listing"
    others=$(query '[%{FILEUSERNAME}:%{FILEGROUPNAME} %{FILENAMES}\n]' | grep -v '^root:root ') || true
    [[ -z "$others" ]] || fail "$package holds entries not owned by root: $others"
    grep -Eqx "[a-z]*l[a-z]* /usr/$licence_dir/LICENSE" <<<"$(query '[%{FILEFLAGS:fflags} %{FILENAMES}\n]')" ||
      fail "the licence is not marked %license"
    [[ "$(basename "$package")" == "vr-runtime-path-$(query '%{VERSION}-%{RELEASE}.%{ARCH}').rpm" ]] ||
      fail "$package is not named for its version and processor"
    [[ -n "$(query '%{SUMMARY}')" && "$(query '%{DESCRIPTION}')" == *openvr_api* ]] ||
      fail "$package has no summary or description"
    requires=$(rpm --query --package --requires "$package")
    grep -Eq '^libc\.so\.6\(GLIBC_2\.[0-9]+\)\(64bit\)$' <<<"$requires" ||
      fail "Requires does not name the C library's versions: $requires"
    grep -q openvr_api <<<"$requires$(rpm --query --package --provides "$package")" &&
      fail "$package provides or requires the private library"
    mkdir "$work/unpacked"
    bsdtar -xf "$package" -C "$work/unpacked"
    expect_installed_tree "$work/unpacked/usr" /usr/
    ;;
  arch)
    needs bsdtar
    bsdtar -tf "$package" | grep -v '^\.[A-Z]*$' >"$work/listing"
    # bsdtar lists owner and group apart; joined as tar shows them.
    bsdtar -tvf "$package" | awk '{ print $1, $3 "/" $4, $NF }' >"$work/verbose"
    expect_owned_by_root "$work/verbose"
    mkdir "$work/unpacked"
    bsdtar -xf "$package" -C "$work/unpacked"
    expect_installed_tree "$work/unpacked/usr" usr/
    info="$work/unpacked/.PKGINFO"
    field() { sed -n "s/^$1 = //p" "$info"; }
    [[ "$(basename "$package")" == "vr-runtime-path-$(field pkgver)-$(field arch).pkg.tar.zst" ]] ||
      fail "$package is not named for its version and processor"
    [[ "$(field license)" == MIT && -n "$(field pkgdesc)" ]] || fail "no licence or description in .PKGINFO"
    # The release's package names the glibc version its binaries need; one built on Arch
    # itself, against the system's current glibc and C++ runtime, names them alone.
    while read -r depend; do
      [[ "$depend" =~ ^(glibc(\>=2\.[0-9]+)?|gcc-libs)$ ]] || fail "depends names '$depend'"
    done < <(field depend)
    ;;
  zip)
    needs unzip
    top=$(basename "$package" .zip)
    unzip -Z1 "$package" >"$work/listing"
    expect_files "$work/listing" "$top/LICENSE" "$top/README.md" "$top/openvr_api.dll" \
      "$top/vr-runtime-path.exe"
    unzip -q "$package" -d "$work"
    expect_licence "$work/$top/LICENSE"
    ;;
  checksums)
    # SHA256SUMS names exactly the given packages, and sha256sum -c accepts it.
    listed=$(awk '{ print $2 }' "$package" | sort)
    expected=$(for file in "$@"; do basename "$file"; done | sort)
    [[ "$listed" == "$expected" ]] || fail "SHA256SUMS lists '$listed', not '$expected'"
    (cd "$(dirname "$package")" && sha256sum --check --strict --quiet SHA256SUMS) ||
      fail "sha256sum -c rejects SHA256SUMS"
    ;;
  *)
    echo "usage: check_package.sh tar|deb|rpm|arch|zip <package> <source folder> <run path> <libdir> <licence folder> [emulator...]" >&2
    echo "       check_package.sh checksums <SHA256SUMS> <package>..." >&2
    exit 2
    ;;
esac

finish
