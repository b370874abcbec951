#!/usr/bin/env bash
# The manual page as both formatters show it: mandoc -T lint reports nothing; groff, through man
# at 80 columns as lintian runs it, warns of nothing; and each heads the page with the project's
# name and ends it with the project's name and version, not a volume or system of its own.
#   check_man_page.sh <page> <project name> <version>
# Exit status 77: skipped, as mandoc or man is not installed.
set -euo pipefail
page=$1 name=$2 version=$3
for tool in mandoc man; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
# shellcheck source=../support/failures.sh
source "$(dirname "$0")/../support/failures.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# man keeps nothing of its own in the real home folder, and formats in the C locale.
export HOME="$work" LC_ALL=C MANWIDTH=80

# mandoc reports on standard output.
report=$(mandoc -T lint "$page") || true
[[ -z "$report" ]] || fail "mandoc -T lint: $report"

man --warnings -l "$page" >"$work/groff" 2>"$work/warnings" || fail "man could not format the page"
[[ ! -s "$work/warnings" ]] || fail "groff warns: $(cat "$work/warnings")"
mandoc -T ascii "$page" | col -bx >"$work/mandoc"

# expect_frame <formatter> <file>: its first line names the project between the page's titles, and
# its last line begins with the project's name and version.
expect_frame() {
  local heading footer
  heading=$(sed -n '1p' "$2")
  footer=$(sed '/^[[:space:]]*$/d' "$2" | tail -n 1)
  [[ "$heading" =~ ^VR-RUNTIME-PATH\(1\)\ +$name\ manual\ +VR-RUNTIME-PATH\(1\)$ ]] ||
    fail "$1 heads the page: '$heading'"
  [[ "$footer" == "$name $version "* ]] || fail "$1 ends the page with: '$footer'"
}
expect_frame groff "$work/groff"
expect_frame mandoc "$work/mandoc"
finish
