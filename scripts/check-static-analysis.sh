#!/usr/bin/env bash
# Static analysis, where any finding fails:
#  - shellcheck -x, warnings and above, over every shell script of the project;
#  - clang-tidy, with the checks of .clang-tidy, over the tool's and the library's sources: as
#    compiled with clang for Linux in build/asan, and the Windows files as compiled in
#    build/windows.
# Both build trees must be configured first (scripts/test.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/source_files.sh

echo "== shellcheck" >&2
mapfile -t scripts < <(
  source_files '*.sh'
  source_files '*' | while IFS= read -r file; do
    [[ -f "$file" ]] && head -n 1 "$file" | grep -qx '#!/usr/bin/env bash' && echo "$file"
  done
)
mapfile -t scripts < <(printf '%s\n' "${scripts[@]}" | sort -u)
shellcheck -x --severity=warning "${scripts[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== clang-tidy: Linux" >&2
mapfile -t linux_sources < <(source_files 'src/*.cpp' 'openvr_api/src/*.cpp' |
  grep -v '_windows\.cpp$')
run-clang-tidy -quiet -j 2 -p build/asan "${linux_sources[@]}"

echo "== clang-tidy: Windows" >&2
# clang analyses the MinGW-w64 build as its own compiler for that target: with MinGW-w64's C++
# and Windows headers, but its own built-in headers instead of GCC's, and without the one GCC
# option that clang does not know.
sed 's/ -fno-keep-inline-dllexport//g' build/windows/compile_commands.json \
  >"$work/compile_commands.json"
header_args=()
while IFS= read -r folder; do
  header_args+=("-extra-arg=-isystem$folder")
done < <(x86_64-w64-mingw32-g++-posix -E -x c++ -v - </dev/null 2>&1 |
  sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/s/^ //p' |
  grep -Ev '^/usr/lib/gcc/[^/]+/[^/]+/include(-fixed)?$')
mapfile -t windows_sources < <(source_files 'src/*_windows.cpp' 'openvr_api/src/*_windows.cpp')
run-clang-tidy -quiet -j 2 -p "$work" -extra-arg=--target=x86_64-w64-mingw32 "${header_args[@]}" \
  "${windows_sources[@]}"
