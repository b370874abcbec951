#!/usr/bin/env bash
# Builds the package of packaging/aur/PKGBUILD with makepkg from a source archive of the
# commit (git archive), as an Arch user would, and checks it with check_package.sh:
#   build_aur_package.sh <source folder>
# makepkg refuses to run as root: as root, it runs as nobody. Nothing is installed.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^pkgver=//p' "$source_dir/packaging/aur/PKGBUILD")
project_version=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' "$source_dir/CMakeLists.txt")
if [[ "$version" != "$project_version" ]]; then
  echo "packaging/aur/PKGBUILD builds version '$version', the project is at '$project_version'" >&2
  exit 1
fi
mkdir "$work/sources" "$work/out" "$work/home"
cp "$source_dir/packaging/aur/PKGBUILD" "$work/"
git -C "$source_dir" archive --format=tar.gz --prefix="vr-runtime-path-$version/" \
  -o "$work/sources/vr-runtime-path-$version.tar.gz" HEAD

as_builder=()
if ((EUID == 0)); then
  chown -R nobody:nogroup "$work"
  as_builder=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# With the build machine's makepkg.conf, but Arch's package format. The Arch packages that
# makepkg would want are Debian's here (--nodeps), and no pacman database lists them.
if ! (cd "$work" && "${as_builder[@]}" env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 HOME="$work/home" \
  BUILDDIR="$work/build" PKGDEST="$work/out" SRCDEST="$work/sources" PKGEXT=.pkg.tar.zst PACMAN=true \
  makepkg --nodeps --noconfirm --nocolor) >"$work/log" 2>&1; then
  cat "$work/log" >&2
  echo "makepkg could not build packaging/aur/PKGBUILD" >&2
  exit 1
fi
"$here/check_package.sh" pkg.tar.zst "$work"/out/vr-runtime-path-"$version"-1-*.pkg.tar.zst "$source_dir"
