# shellcheck shell=bash
# Sourced by the test scripts that race the library against a user who renames what it looks at:
# start_renaming starts swap_names in the background, stop_renaming stops it. A script that
# starts it calls stop_renaming on exit too, so that no renamer outlives it.
renamer_id=

# start_renaming <output file> <command>...: starts the command, which runs swap_names (as some
# user, say), its output to that file and its errors to <output file>.errors, and returns once it
# is ready; false when it ended before.
start_renaming() {
  local output=$1
  shift
  : >"$output"
  "$@" >"$output" 2>"$output.errors" &
  renamer_id=$!
  until [[ "$(head -n 1 "$output")" == ready ]]; do
    if ! kill -0 "$renamer_id" 2>/dev/null; then
      wait "$renamer_id" || true
      renamer_id=
      return 1
    fi
    sleep 0.01
  done
}

# stop_renaming: stops the renamer if one runs; false when it failed.
stop_renaming() {
  [[ -n "$renamer_id" ]] || return 0
  kill -TERM "$renamer_id" 2>/dev/null || true
  local status=0
  wait "$renamer_id" || status=$?
  renamer_id=
  return "$status"
}
