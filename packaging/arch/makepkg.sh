#!/usr/bin/env bash
# Runs makepkg (or another command) in a work folder, in a clean environment:
#   makepkg.sh <work folder> <variable=value>... makepkg <option>...
# "@work@" in the arguments names the work folder as the command sees it. makepkg refuses to
# run as root, and writes the folders it builds in into the package's .BUILDINFO: as root it
# runs as nobody, in a mount namespace of its own in which the work folder is /tmp, so that
# every build names the same folders; where no mount namespace can be made (a chroot whose /
# is no mount point), as nobody in place. Otherwise it runs as the user, in place.
set -euo pipefail
work=$(cd "$1" && pwd)
shift
builder=()
if ((EUID == 0)); then
  if [[ -z "${MAKEPKG_NAMESPACE:-}" ]] && unshare --mount --propagation private true 2>/dev/null; then
    exec unshare --mount --propagation private -- env MAKEPKG_NAMESPACE=1 "$0" "$work" "$@"
  fi
  chown -R nobody:nogroup "$work"
  if [[ -n "${MAKEPKG_NAMESPACE:-}" ]]; then
    mount --bind "$work" /tmp
    work=/tmp
  fi
  builder=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
cd "$work"
umask 022
exec "${builder[@]}" env -i PATH=/usr/bin:/bin "${@//@work@/$work}"
