# shellcheck shell=bash
# source_files <pattern>...: the project's files whose paths match a pattern, one per line,
# relative to the project's folder (the current one): in a git checkout the files git tracks,
# else (a source archive) every file outside build/, dist/ and manifests/. Sourced by the
# scripts.
source_files() {
  if [[ "$(git rev-parse --show-toplevel 2>/dev/null)" == "$PWD" ]]; then
    git ls-files -- "$@"
    return
  fi
  local pattern matches=(-false)
  for pattern in "$@"; do
    matches+=(-o -path "./$pattern")
  done
  find . \( -path ./build -o -path ./dist -o -path ./manifests \) -prune -o -type f \( "${matches[@]}" \) -print |
    sed 's|^\./||' | LC_ALL=C sort
}
