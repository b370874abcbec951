#!/usr/bin/env bash
# Checks the winget and Scoop manifests that packaging/manifests.cmake wrote for a release:
#   check_manifests.sh <manifests folder> <dist folder>
# The manifests folder holds winget/manifests/... (the multi-file set) and scoop/bucket/*.json;
# the dist folder the released files and SHA256SUMS. Each file is validated against its package
# manager's JSON schema in packaging/schemas/, YAML read as winget reads it, and then against
# the rules a schema cannot say (check_manifests.py). Exits with 1 and names every fault, with
# 77 when a tool it needs is missing.
#
# Debian's python3-jsonschema and python3-yaml are those of Debian's Python, which another
# python3 on PATH may hide.
set -euo pipefail
exec /usr/bin/python3 "$(dirname "$0")/check_manifests.py" "$@"
