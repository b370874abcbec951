#!/usr/bin/env bash
# Installs a release package into another system's root the way its users would, runs the
# tool there, and removes the package again:
#   install_in_root.sh <root> <package> [emulator command...]
# The root is a Debian system made by scripts/make-root.sh. A .deb is installed with apt-get,
# an .rpm with rpm --root, an Arch package with pacman --root (neither knows the root's C
# library, so their dependency checks are off), a .tar.gz is unpacked; the tool then runs in
# the root (chroot), from PATH, and must print the runtime that a registry file names. The
# packages that install under /usr must run without /proc too, and leave no file behind once
# removed. With an emulator, the .tar.gz's tool runs through it instead (e.g. cmake/qemu-run.sh
# with an arm64 root's libraries).
# The root itself never changes: the script runs in a mount namespace of its own, with a
# writable overlay on the root, which vanishes with it. Needs root.
set -euo pipefail
if [[ "${INSTALL_IN_ROOT_NAMESPACE:-}" != 1 ]]; then
  exec unshare --mount --propagation private -- env INSTALL_IN_ROOT_NAMESPACE=1 "$0" "$@"
fi
root=$1 package=$2
emulator=("${@:3}")
source "$(dirname "$0")/../support/failures.sh"

work=$(mktemp -d)
merged=$work/merged
cleanup() {
  umount -R "$merged" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/upper" "$work/overlay-work" "$merged"
mount -t overlay overlay -o "lowerdir=$root,upperdir=$work/upper,workdir=$work/overlay-work" \
  "$merged"

# register <home> <runtime folder> <its path as the tool sees it>: a home folder whose registry names a runtime that exists.
register() {
  mkdir -p "$2" "$1/.config/openvr"
  printf '{ "runtime": [ "%s" ] }\n' "$3" >"$1/.config/openvr/openvrpaths.vrpath"
}
# The tool's user in the root.
runtime=/opt/vr/runtime
register "$merged/home/user" "$merged$runtime" "$runtime"

# in_root <command...>: runs a command in the root, with a clean environment.
in_root() {
  chroot "$merged" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"
}

# expect_tool_runs <how> <tool>: the tool, run as the user in the root, prints the runtime.
expect_tool_runs() {
  local output
  output=$(in_root env HOME=/home/user "$2" 2>&1) || true
  [[ "$output" == "$runtime" ]] || fail "$(basename "$package"), $1: the tool printed '$output'"
}

with_proc() { mount -t proc proc "$merged/proc"; }
without_proc() { umount "$merged/proc"; }

# The root's files, but for the records and logs of its package managers.
listing() {
  (cd "$merged" && find . -xdev ! -path './proc/*' ! -path './var/lib/dpkg/*' \
    ! -path './var/lib/apt/*' ! -path './var/cache/*' ! -path './var/log/*' \
    ! -path './var/lib/rpm' ! -path './var/lib/rpm/*' ! -path './var/lib/pacman' \
    ! -path './var/lib/pacman/*' ! -path './tmp/*' | sort)
}

# installed_with <install command> <remove command>: installs, runs the tool from PATH with and
# without /proc, removes, and compares the root's files with those before.
installed_with() {
  local install=$1 remove=$2
  listing >"$work/before"
  with_proc
  if ! eval "$install" >"$work/log" 2>&1; then
    fail "$(basename "$package") could not be installed:"$'\n'"$(cat "$work/log")"
    return
  fi
  expect_tool_runs "installed" vr-runtime-path
  without_proc
  expect_tool_runs "installed, without /proc" vr-runtime-path
  with_proc
  eval "$remove" >"$work/log" 2>&1 ||
    fail "$(basename "$package") could not be removed:"$'\n'"$(cat "$work/log")"
  without_proc
  listing >"$work/after"
  diff "$work/before" "$work/after" >"$work/diff" ||
    fail "$(basename "$package") left files behind (< before, > after):"$'\n'"$(cat "$work/diff")"
}

cp "$package" "$merged/tmp/"
inside=/tmp/$(basename "$package")
case "$package" in
  *.deb)
    installed_with "in_root apt-get install -y --no-install-recommends $inside" \
      "in_root apt-get purge -y vr-runtime-path"
    ;;
  *.rpm)
    # Where Fedora's filesystem package has it: a folder that the package needs but does not own.
    mkdir -p "$merged/usr/share/licenses"
    installed_with "rpm --install --nodeps --root '$merged' --dbpath /var/lib/rpm '$merged$inside'" \
      "rpm --erase --root '$merged' --dbpath /var/lib/rpm vr-runtime-path"
    ;;
  *.pkg.tar.zst)
    # Arch's own settings for packages from files: unsigned ones are taken.
    printf '[options]\nArchitecture = auto\nSigLevel = Required DatabaseOptional\nLocalFileSigLevel = Optional\n' \
      >"$work/pacman.conf"
    pacman_options="--root '$merged' --dbpath '$merged/var/lib/pacman' --config '$work/pacman.conf' --noconfirm"
    mkdir -p "$merged/var/lib/pacman"
    installed_with "pacman --upgrade -dd $pacman_options '$merged$inside'" \
      "pacman --remove $pacman_options vr-runtime-path"
    ;;
  *.tar.gz)
    top=$(basename "$package" .tar.gz)
    if ((${#emulator[@]} > 0)); then
      tar -xzf "$package" -C "$work"
      register "$work/home" "$work/runtime" "$work/runtime"
      output=$(env -i HOME="$work/home" "${emulator[@]}" "$work/$top/bin/vr-runtime-path" 2>&1) || true
      [[ "$output" == "$work/runtime" ]] || fail "$top, under ${emulator[0]}: the tool printed '$output'"
    else
      tar -xzf "$package" -C "$merged/tmp"
      with_proc
      expect_tool_runs "unpacked" "/tmp/$top/bin/vr-runtime-path"
      without_proc
    fi
    ;;
  *)
    echo "usage: install_in_root.sh <root> <.deb, .rpm, .pkg.tar.zst or .tar.gz> [emulator...]" >&2
    exit 2
    ;;
esac

finish
