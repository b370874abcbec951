#!/usr/bin/env bash
# Installs the Debian packages that the default preset's build needs, its test programs
# included, and nothing else: not the cross compilers, emulators, clang and checkers that
# scripts/test.sh installs. As root the missing ones are installed; otherwise the script prints
# the apt-get line and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

require_packages "${DEFAULT_PRESET_PACKAGES[@]}"
echo "The default preset's build has what it needs." >&2
