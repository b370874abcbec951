#!/usr/bin/env bash
# A look-up that fails refuses. Another user, a listed member of the user's group, has written his
# runtime into the user's registry, 664 in 775 folders: the library refuses it, as that group is
# not private. Here each system call that the library makes while it asks fails once in turn, with
# an error that real systems give it (EIO for a read, an open, a stat or a seek; EMFILE for an open
# or a socket), and his runtime must never be answered nor a run die by a signal; the registry is
# plain, or a link into a dotfiles folder. The calls are those between two marks that the program
# makes around its ask, in a log of its system calls (strace), each failed by strace's injection.
# Last, with only two descriptors free, the registry through a link is refused while he is a
# member and answered while the group is the user's alone.
#   lookup_faults.sh <ask_between_markers program> <their openvr_api library> [emulator...]
#
# The users and groups exist only in the databases bound over /etc/passwd and /etc/group in a
# mount namespace of the test's own. Needs root, strace and no name service cache (nscd), which
# would read the databases in a process of its own. Exit status 77: skipped.
set -euo pipefail
asker=$1 library=$2

# shellcheck source=../support/test_users.sh
source "$(dirname "$0")/../support/test_users.sh"
# shellcheck source=../support/failures.sh
source "$(dirname "$0")/../support/failures.sh"

# Inside the mount namespace: the work folder made below.
if [[ "${LOOKUP_FAULTS_WORK:-}" == "" ]]; then
  (($# == 2)) || skip "under an emulator, strace would see the emulator's system calls"
  ((EUID == 0)) || skip "only root can bind databases of the test's own and run its users"
  command -v strace >/dev/null || skip "strace is not installed"
  for command in unshare setpriv mount prlimit; do
    command -v "$command" >/dev/null || skip "$command (util-linux) is not installed"
  done
  for socket in /var/run/nscd/socket /run/nscd/socket; do
    [[ ! -e "$socket" ]] || skip "nscd answers the look-ups here ($socket), from a process of its own"
  done
  unshare --mount true 2>/dev/null || skip "no mount namespace may be made here"

  umask 022
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  chmod 755 "$work"
  mkdir "$work/bin"
  install -m 0755 "$asker" "$work/bin/ask_between_markers"
  install -m 0644 "$library" "$work/bin/"
  status=0
  LOOKUP_FAULTS_WORK=$work unshare --mount --propagation private "$0" "$@" || status=$?
  exit "$status"
fi
work=$LOOKUP_FAULTS_WORK

# The user and the other user, a listed member of the user's group.
user=$(free_id 4242)
other=$(free_id $((user + 1)))
cp /etc/passwd "$work/passwd"
cat >>"$work/passwd" <<EOF
vr-user:x:$user:$user:lookup faults user:$work/plain/home:/bin/sh
vr-other:x:$other:$other:lookup faults other user:/nonexistent:/bin/sh
EOF
cp /etc/group "$work/group"
cp /etc/group "$work/private-group"
echo "vr-user:x:$user:vr-other" >>"$work/group"
echo "vr-user:x:$user:" >>"$work/private-group"
echo "vr-other:x:$other:" | tee -a "$work/group" >>"$work/private-group"
mount --bind "$work/passwd" /etc/passwd
mount --bind "$work/group" /etc/group
# strace, run as the user, writes its logs there.
mkdir -m 700 "$work/logs"
chown "$user:$user" "$work/logs"

his_runtime=$work/his-runtime
mkdir "$his_runtime"
umask 002
# plain: the registry in .config/openvr; link: there a link to dotfiles/openvr's.
for layout in plain link; do
  mkdir -m 755 "$work/$layout"
  mkdir -p "$work/$layout/home/.config/openvr"
  registry=$work/$layout/home/.config/openvr/openvrpaths.vrpath
  if [[ "$layout" == link ]]; then
    mkdir -p "$work/$layout/home/dotfiles/openvr"
    ln -s "$work/$layout/home/dotfiles/openvr/openvrpaths.vrpath" "$registry"
    registry=$work/$layout/home/dotfiles/openvr/openvrpaths.vrpath
  fi
  printf '{ "runtime": [ "%s" ] }' "$his_runtime" >"$registry"
  chown -R -h "$user:$user" "$work/$layout/home"
done
umask 022

# ask <layout> <command>...: the user's program asks with the command before it (strace, say), its
# output in $work/answer and $work/errors. Sets $status. It gets no descriptor but standard input,
# output and error, whatever runs the test: a limit on descriptors leaves it what it says.
ask() {
  local layout=$1
  shift
  status=0
  (
    for fd in /proc/"$BASHPID"/fd/*; do
      fd=${fd##*/}
      ((fd <= 2)) || exec {fd}>&-
    done
    exec setpriv --reuid="$user" --regid="$user" --clear-groups env -i "${sanitizer_options[@]}" \
      HOME="$work/$layout/home" LD_LIBRARY_PATH="$work/bin" "$@" "$work/bin/ask_between_markers"
  ) >"$work/answer" 2>"$work/errors" || status=$?
}

# What makes a run fail the test: his runtime answered, a signal or a sanitizer's report.
# check <description>
check() {
  if [[ "$(cat "$work/answer")" == "$his_runtime" ]]; then
    fail "$1: his runtime was answered"
    answered=$((answered + 1))
  fi
  if ((status > 2)) || grep -q -E 'Sanitizer|runtime error:' "$work/errors"; then
    fail "$1: the program ended with status $status: $(cat "$work/errors")"
  fi
}

# The errors that each kind of call is failed with; calls of other kinds are not failed.
declare -A faults=([read]=EIO [pread64]=EIO [readv]=EIO [openat]="EIO EMFILE" [open]="EIO EMFILE"
  [lseek]=EIO [newfstatat]=EIO [fstat]=EIO [stat]=EIO [lstat]=EIO [statx]=EIO [socket]=EMFILE)
marks='"/openvr-api-ask-(begins|ends)"'
# strace, with LeakSanitizer off in a sanitizer's build: it does not run under ptrace.
traced=(${ASAN_OPTIONS:+"ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0"} strace -f -qq)

injections=0 answered=0
for layout in plain link; do
  # A log of every call, from which each kind's calls before the ask and up to its end are counted.
  ask "$layout" "${traced[@]}" -o "$work/logs/calls"
  if [[ "$status" != 1 ]]; then
    fail "$layout: without a fault the registry is not refused (status $status):" \
      "$(cat "$work/answer" "$work/errors")"
    continue
  fi
  declare -A first_of=() last_of=()
  while read -r call first last; do
    first_of[$call]=$first last_of[$call]=$last
  done < <(awk -v marks="$marks" '
    { name = $2; sub(/\(.*/, "", name) }
    $0 ~ marks && !begun { begun = 1; for (n in count) first[n] = count[n]; next }
    $0 ~ marks { for (n in count) if (count[n] > first[n]) print n, first[n] + 0, count[n]; exit }
    { count[name]++ }' "$work/logs/calls")
  for call in "${!last_of[@]}"; do
    [[ -n "${faults[$call]:-}" ]] || continue
    for error in ${faults[$call]}; do
      for ((n = first_of[$call] + 1; n <= last_of[$call]; n++)); do
        ask "$layout" "${traced[@]}" -o "$work/logs/injected" -e trace="$call,access" \
          -e inject="$call:error=$error:when=$n"
        injections=$((injections + 1))
        check "$layout, $call number $n failing with $error"
        # The call failed is one of the ask's: after the first mark, before the second.
        if ! awk -v marks="$marks" '$0 ~ marks { marked++ }
          /INJECTED/ { within = marked == 1; exit } END { exit !within }' "$work/logs/injected"; then
          fail "$layout, $call number $n failing with $error: no call of the ask was failed"
        fi
      done
    done
  done
done
echo "$injections calls failed in turn, $answered answered his runtime"

# With two descriptors free: the walk holds a folder, and a link it reads; the rule judges once
# the walk is done, with the registry alone open, so that a look-up in the databases has the second.
ask link prlimit --nofile=5
check "two descriptors free"
mount --bind "$work/private-group" /etc/group
ask link prlimit --nofile=5
umount /etc/group
if [[ "$status" != 0 || "$(cat "$work/answer")" != "$his_runtime" ]]; then
  fail "two descriptors free: the registry in the user's private group is not answered" \
    "(status $status): $(cat "$work/errors")"
fi

finish
