# shellcheck shell=bash
# Sourced by the test scripts that run the programs as user IDs of their own: skip, free IDs, a
# registry to read, and the sanitizers' options that the programs keep.

# skip <reason>: ends the script as skipped (exit status 77).
skip() {
  echo "skipped: $*"
  exit 77
}

# free_id <first>: the first ID from first on that no user and no group has.
free_id() {
  local id=$1
  while getent passwd "$id" >/dev/null || getent group "$id" >/dev/null; do
    id=$((id + 1))
  done
  echo "$id"
}

# register <config folder> <runtime>: a registry naming the runtime, which is created.
register() {
  mkdir -p "$1/openvr" "$2"
  printf '{ "runtime": [ "%s" ] }' "$2" >"$1/openvr/openvrpaths.vrpath"
}

# register_as <owner> <config folder> <runtime>: register, the registry and its folders given to
# the owner.
register_as() {
  register "$2" "$3"
  chown -R "$1:$1" "$2"
}

# The only variables the programs get besides their own: the sanitizers' options.
# shellcheck disable=SC2034 # used by the scripts that source this one
sanitizer_options=(${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"}
  ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"})
