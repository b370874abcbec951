#!/usr/bin/env bash
# A set-user-ID copy of a program that calls the library, started by an unprivileged user, must
# not let that user's environment steer discovery: VR_OVERRIDE, XDG_CONFIG_HOME, HOME and
# OPENVR_API_DEBUG are ignored, and the registry is read from the real user's home folder in
# the password database. A plain copy, for comparison, honours them all. A set-user-ID copy of
# the tool, whose library writes no trace, does not offer one when it finds no runtime. Nor does
# a set-user-ID copy, or one with a file capability, tell its user what lies where that user
# cannot look, even while the user swaps links as fast as he can. A set-user-ID host program
# keeps its IDs and capabilities as they were when the library cannot set its capabilities.
#   privileged_process.sh <print_runtime_path program> <vr-runtime-path> <their openvr_api library>
#                         <ask_repeatedly program> <swap_names program>
#                         <ask_while_capability_calls_fail program> [emulator...]
#
# Needs root: to make a set-user-ID-root copy and to run it as another user, whose entry in the
# password database exists only in this test's own mount namespace. Exit status 77: skipped.
set -euo pipefail
program=$1 tool=$2 library=$3 asker=$4 swapper=$5 capability_asker=$6

# shellcheck source=../support/test_users.sh
source "$(dirname "$0")/../support/test_users.sh"
(($# == 6)) || skip "under emulation the kernel starts the emulator, which is not set-user-ID," \
  "so the program gets no rights of its own"
((EUID == 0)) || skip "only root can make a set-user-ID-root copy and start it as another user"
for command in unshare setpriv mount ldconfig; do
  command -v "$command" >/dev/null || skip "$command (util-linux) is not installed"
done
unshare --mount true 2>/dev/null || skip "no mount namespace may be made here"

# shellcheck source=../support/renaming.sh
source "$(dirname "$0")/../support/renaming.sh"

work=$(mktemp -d)
trap 'stop_renaming || true; rm -rf "$work"' EXIT
chmod 755 "$work"

# A user ID that nobody has, given a home folder of the test's own.
uid=$(free_id 4242)
cp /etc/passwd "$work/passwd"
echo "vr-test:x:$uid:$uid:vr-runtime-path test:$work/home:/bin/sh" >>"$work/passwd"

register "$work/home/.config" "$work/registered"
register "$work/chosen-config" "$work/chosen-by-config-home"
register "$work/chosen-home/.config" "$work/chosen-by-home"
mkdir -p "$work/chosen-by-override"
# A registry that only root may read, naming a runtime the test user must not learn of.
register "$work/root-only" "$work/secret-runtime"
# A folder only root may enter, with a folder inside.
mkdir -p "$work/root-only-folder/runtime"
chmod -R a+rX "$work"
chmod 0600 "$work/root-only/openvr/openvrpaths.vrpath"
chmod 0700 "$work/root-only-folder"
chown -R "$uid:$uid" "$work/home"

install -m 4755 "$program" "$work/privileged"
install -m 0755 "$program" "$work/plain"
# In secure mode the loader ignores LD_LIBRARY_PATH: the set-user-ID copy loads the library
# through its run path, the plain one this copy.
install -m 0644 "$library" "$work/"
install -m 4755 "$(command -v id)" "$work/id"
install -m 4755 "$asker" "$work/privileged-asker"
install -m 0755 "$swapper" "$work/swap_names"
install -m 4755 "$tool" "$work/privileged-tool"
install -m 4755 "$capability_asker" "$work/privileged-capability-asker"
install -m 0755 "$tool" "$work/plain-tool"
# In secure mode the loader drops the tool's $ORIGIN run path; a library cache of the namespace's
# own, which it does search, names the copy beside it.
printf '%s\ninclude /etc/ld.so.conf.d/*.conf\n' "$work" >"$work/ld.so.conf"
ldconfig -X -C "$work/ld.so.cache" -f "$work/ld.so.conf"

# run <copy> <variable=value>... [-- <argument>...]: the copy, started by the test user with
# only these variables (and the sanitizers' options) and these arguments, inside a namespace
# whose password database knows that user and whose library cache names the copy of the
# library; with hide_proc=1, /proc is not mounted there. Sets $output, $errors and $status.
hide_proc=0
run() {
  local copy=$1 variables=()
  shift
  while (($# > 0)) && [[ "$1" != -- ]]; do
    variables+=("$1")
    shift
  done
  (($# == 0)) || shift
  status=0
  unshare --mount --propagation private sh -c '
    passwd=$1 uid=$2 hide_proc=$3 cache=$4
    shift 4
    mount --bind "$passwd" /etc/passwd
    mount --bind "$cache" /etc/ld.so.cache
    if [ "$hide_proc" = 1 ]; then mount -t tmpfs -o ro empty /proc; fi
    exec setpriv --reuid="$uid" --regid="$uid" --clear-groups env -i "$@"' \
    sh "$work/passwd" "$uid" "$hide_proc" "$work/ld.so.cache" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"} \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} LD_LIBRARY_PATH="$work" "${variables[@]}" \
    "$work/$copy" "$@" >"$work/output" 2>"$work/errors" || status=$?
  output=$(cat "$work/output") errors=$(cat "$work/errors")
}

# The set-user-ID bit and the namespace's password database must both take effect, or the
# case proves nothing: a folder mounted nosuid, or a name service cache that answers instead of
# the file, would make it fail for reasons of the machine's own.
run id
[[ "$output" == *" euid=0(root)"* ]] ||
  skip "a set-user-ID program gets no rights in $work (mounted nosuid?): $output $errors"
[[ "$output" == "uid=$uid(vr-test) "* ]] ||
  skip "the password database seen in the namespace does not name the test user: $output"

# shellcheck source=../support/failures.sh
source "$(dirname "$0")/../support/failures.sh"

# expect <copy> <expected output> <variable=value>...
expect() {
  local copy=$1 expected=$2
  shift 2
  run "$copy" "$@"
  if [[ "$status" != 0 || "$output" != "$expected" ]]; then
    fail "$copy with $*: expected '$expected', got '$output' (status $status; $errors)"
  fi
}

expect plain "$work/registered"
expect plain "$work/chosen-by-override" VR_OVERRIDE="$work/chosen-by-override"
expect plain "$work/chosen-by-config-home" XDG_CONFIG_HOME="$work/chosen-config"
expect plain "$work/chosen-by-home" HOME="$work/chosen-home"

for variable in VR_OVERRIDE="$work/chosen-by-override" XDG_CONFIG_HOME="$work/chosen-config" \
  HOME="$work/chosen-home"; do
  expect privileged "$work/registered" "$variable"
done

# The registry is the user's own file: one the process's rights alone could read is not used.
ln -sf "$work/root-only/openvr/openvrpaths.vrpath" "$work/home/.config/openvr/openvrpaths.vrpath"
for copy in plain privileged; do
  run "$copy"
  [[ "$status" == 1 && -z "$output" ]] ||
    fail "the $copy copy used a registry that only root may read: '$output' (status $status)"
done
rm "$work/home/.config/openvr/openvrpaths.vrpath"
register_as "$uid" "$work/home/.config" "$work/registered"

# Nor does the answer tell the user what lies where they may not look: a runtime inside a
# folder only root may enter is refused, as the user would find it; that folder itself, which
# the user can see, is no secret.
for runtime in "$work/root-only-folder/runtime" "$work/root-only-folder"; do
  register_as "$uid" "$work/home/.config" "$runtime"
  run plain
  plain_answer="$output ($status)"
  run privileged
  [[ "$output ($status)" == "$plain_answer" ]] ||
    fail "for $runtime the set-user-ID copy answers '$output ($status)', its user '$plain_answer'"
done
[[ "$plain_answer" == "$work/root-only-folder (0)" ]] ||
  fail "the plain copy refuses a folder its user can see: $plain_answer"

# Nor when the user swaps, as fast as he can while the copy asks again and again, a link that
# the registry names between a file he can see and a folder inside the one only root may enter:
# the copy must look once, with his rights, and never answer. Bounded, the race may miss a fault
# but never fails without one.
touch "$work/home/seen-file"
ln -s "$work/home/seen-file" "$work/home/runtime-link"
ln -s "$work/root-only-folder/runtime" "$work/home/spare-link"
chown -h "$uid:$uid" "$work/home/seen-file" "$work/home/runtime-link" "$work/home/spare-link"
printf '{ "runtime": [ "%s" ] }' "$work/home/runtime-link" \
  >"$work/home/.config/openvr/openvrpaths.vrpath"
# The renamer's own limit only ends it should this script be killed.
if start_renaming "$work/renames" setpriv --reuid="$uid" --regid="$uid" --clear-groups env -i \
  "${sanitizer_options[@]}" "$work/swap_names" exchange 60000 "$work/home/runtime-link" \
  "$work/home/spare-link"; then
  run privileged-asker -- 2000
  stop_renaming || fail "the user's renames failed: $(cat "$work/renames.errors")"
  echo "the set-user-ID copy, while its user swapped a link between a file and a hidden folder" \
    "$(tail -n 1 "$work/renames") times: $(echo "$output" | paste -s -d ';' -)"
  if [[ "$status" != 0 ]]; then
    fail "the set-user-ID copy cannot ask again and again (status $status): $errors"
  elif grep -q '^answered ' "$work/output"; then
    fail "the set-user-ID copy answered while its user swapped a link between a file and a" \
      "folder inside one only root may enter: $(grep '^answered ' "$work/output")"
  fi
else
  fail "the user cannot swap the links: $(cat "$work/renames.errors")"
fi
rm "$work/home/seen-file" "$work/home/runtime-link" "$work/home/spare-link"
register_as "$uid" "$work/home/.config" "$work/registered"

# A copy with a file capability to read any file and search any folder (cap_dac_read_search)
# runs with more rights than its user as a set-user-ID copy does, and reads the registry with its
# user's rights alone: in a folder the user may not search, it is not read. The capability must
# take effect for this to prove anything; a copy of cat with it shows whether it does.
install -m 0755 "$program" "$work/capable"
install -m 0755 "$(command -v cat)" "$work/capable-cat"
capabilities_missing=
if ! command -v setcap >/dev/null; then
  capabilities_missing="setcap (libcap2-bin) is not installed"
elif ! setcap cap_dac_read_search+ep "$work/capable" 2>/dev/null ||
  ! setcap cap_dac_read_search+ep "$work/capable-cat" 2>/dev/null; then
  capabilities_missing="no file capability can be set in $work"
elif ! setpriv --reuid="$uid" --regid="$uid" --clear-groups env -i "$work/capable-cat" \
  "$work/root-only/openvr/openvrpaths.vrpath" >/dev/null 2>&1; then
  capabilities_missing="a file capability gives no rights in $work (mounted nosuid?)"
else
  chmod 0600 "$work/home/.config"
  for copy in plain capable; do
    run "$copy"
    [[ "$status" == 1 && -z "$output" ]] ||
      fail "the $copy copy read a registry in a folder its user may not search: '$output'" \
        "(status $status)"
  done
  chmod 0755 "$work/home/.config"
fi

# A set-user-ID host that lowered CAP_DAC_OVERRIDE and keeps it permitted must not have it back
# when the library cannot read or clear its capabilities (a seccomp filter makes capget or capset
# fail): the ask is refused, and its IDs and capabilities are left as they were, as they are when
# the calls work.
seccomp_missing=
for failing in capget capset none; do
  run privileged-capability-asker -- "$failing"
  if [[ "$status" == 3 ]]; then
    seccomp_missing="no seccomp filter can be installed here: $errors"
    break
  fi
  expected=unanswered
  [[ "$failing" != none ]] || expected="answered $work/registered"
  [[ "$status" == 0 && "$output" == "$expected" ]] ||
    fail "the set-user-ID host with $failing failing: expected '$expected' and its IDs and" \
      "capabilities as they were, got '$output' (status $status; $errors)"
done

# Without /proc, the privileged copy still reads the registry. (Not under the sanitizers,
# which read their options and the process's memory from /proc.)
if [[ -z "${ASAN_OPTIONS:-}" ]]; then
  hide_proc=1 expect privileged "$work/registered"
fi

run plain OPENVR_API_DEBUG=1
[[ "$errors" == *"openvr_api: runtime found"* ]] || fail "the plain copy does not trace: '$errors'"
run privileged OPENVR_API_DEBUG=1
[[ -z "$errors" ]] || fail "the set-user-ID copy traces: '$errors'"

# With no runtime, the tool offers the trace only where the library writes one.
rm "$work/home/.config/openvr/openvrpaths.vrpath"
run plain-tool OPENVR_API_DEBUG=1
[[ "$status" == 1 && "$errors" == *"openvr_api: no runtime found"*"
vr-runtime-path: no OpenVR runtime found (with OPENVR_API_DEBUG=1 the library says where it looked)" ]] ||
  fail "the plain copy of the tool says: '$errors' (status $status)"
run privileged-tool OPENVR_API_DEBUG=1
[[ "$status" == 1 && "$errors" == "vr-runtime-path: no OpenVR runtime found (the library writes no \
trace in a privileged process: run an unprivileged copy with OPENVR_API_DEBUG=1 to see where it \
looked)" ]] || fail "the set-user-ID copy of the tool says: '$errors' (status $status)"

if [[ -n "$capabilities_missing$seccomp_missing" ]] && ((failures == 0)); then
  skip "every check passed but those that cannot run here:" \
    "${capabilities_missing:+the copy with a file capability: $capabilities_missing}" \
    "${seccomp_missing:+capability calls that fail: $seccomp_missing}"
fi
finish
