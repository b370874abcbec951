# shellcheck shell=bash
# Installs the Debian packages a script needs. As root, the missing ones are installed with
# apt-get; otherwise the script stops and prints the command that installs them.
# Sourced by the scripts of the project.

require_packages() {
  local missing=() package
  for package in "$@"; do
    if [[ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null)" != ii* ]]; then
      missing+=("$package")
    fi
  done
  ((${#missing[@]} == 0)) && return 0

  if ((EUID != 0)); then
    echo "Missing Debian packages. Install them as root with:" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}" >&2
  apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# shellcheck disable=SC2034 # the sets are read by the scripts that source this file
{
  # Configuring and building the native tool and library.
  BUILD_PACKAGES=(cmake ninja-build g++ nlohmann-json3-dev)
  # The default preset's build, its test programs included (GoogleTest).
  DEFAULT_PRESET_PACKAGES=("${BUILD_PACKAGES[@]}" libgtest-dev)
  # The Windows installer, built and read on Linux.
  MSI_PACKAGES=(zip wixl wixl-data msitools faketime)
  # The winget and Scoop manifests' check: their schemas (with addresses checked) and YAML, read
  # by Debian's own Python.
  MANIFEST_PACKAGES=(python3 python3-jsonschema python3-rfc3987 python3-yaml)
  # scripts/test.sh: the suites with GCC and with clang and its sanitizers' runtime (ntfs-3g for
  # a registry on a FUSE mount, libcap2-bin for a copy with a file capability), the cross builds
  # and their emulators, the formatting, static analysis and the manual page's check.
  TEST_PACKAGES=("${DEFAULT_PRESET_PACKAGES[@]}" "${MSI_PACKAGES[@]}" "${MANIFEST_PACKAGES[@]}"
    googletest clang acl bubblewrap strace ntfs-3g libcap2-bin libclang-rt-dev clang-format
    clang-tidy shellcheck mandoc man-db unzip g++-mingw-w64-x86-64-posix wine64
    g++-aarch64-linux-gnu qemu-user)
  # scripts/release.sh: the Debian roots, every package format and the release checks.
  RELEASE_PACKAGES=("${BUILD_PACKAGES[@]}" "${MSI_PACKAGES[@]}" "${MANIFEST_PACKAGES[@]}" git clang
    binutils-aarch64-linux-gnu g++-mingw-w64-x86-64-posix debootstrap dpkg-dev lintian man-db
    rpm rpmlint makepkg fakeroot libarchive-tools zstd unzip qemu-user pacman-package-manager)
}
