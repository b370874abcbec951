#!/usr/bin/env bash
# Builds the package of packaging/aur/PKGBUILD with makepkg from the release's source archive,
# as an Arch user would, and checks it with check_package.sh:
#   build_aur_package.sh <source archive> <source folder>
# makepkg runs as an unprivileged user (packaging/arch/makepkg.sh). Nothing is installed.
set -euo pipefail
archive=$1 source_dir=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/sources" "$work/out" "$work/home"
cp "$source_dir/packaging/aur/PKGBUILD" "$work/"
cp "$archive" "$work/sources/"

# With the build machine's makepkg.conf, but Arch's package format. The Arch packages that
# makepkg would want are Debian's here (--nodeps), and no pacman database lists them.
if ! "$source_dir/packaging/arch/makepkg.sh" "$work" LC_ALL=C.UTF-8 HOME=@work@/home \
  BUILDDIR=@work@/build PKGDEST=@work@/out SRCDEST=@work@/sources PKGEXT=.pkg.tar.zst PACMAN=true \
  makepkg --nodeps --noconfirm --nocolor >"$work/log" 2>&1; then
  cat "$work/log" >&2
  echo "makepkg could not build packaging/aur/PKGBUILD" >&2
  exit 1
fi
"$here/check_package.sh" arch "$work"/out/vr-runtime-path-*-1-*.pkg.tar.zst "$source_dir" \
  '$ORIGIN:/usr/lib/vr-runtime-path' lib share/licenses/vr-runtime-path
