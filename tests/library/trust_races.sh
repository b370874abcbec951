#!/usr/bin/env bash
# Another user who renames what the library looks at while the user's program asks again and
# again, as fast as he can or just when the library opens his registry, never gets his own
# runtime answered: the library reads only what it checked, and reads nothing when a look fails.
# Each race runs for a bounded time, so it may miss a fault but never fails without one, however
# busy the machine.
#   trust_races.sh <ask_repeatedly program> <swap_names program> <their openvr_api library>
#                  [emulator...]
#
# The races run in folders that the kernel's protected_symlinks does not cover (it covers the
# sticky folders that anyone may write, as /tmp): a sticky folder that a group may write, as
# /nix/store is, and a folder that anyone may write. Needs root, to run the user and the other
# user as user IDs of the test's own. Exit status 77: skipped.
set -euo pipefail
asker=$1 swapper=$2 library=$3
emulator=("${@:4}")

# shellcheck source=../support/test_users.sh
source "$(dirname "$0")/../support/test_users.sh"
((EUID == 0)) || skip "only root can run the user and the other user as user IDs of the test's own"
command -v setpriv >/dev/null || skip "setpriv (util-linux) is not installed"

# How long the other user renames each way in each race, in milliseconds: long enough for each
# race to show today's faults a dozen times or more, with both processors kept busy besides.
readonly race_time=1000

# shellcheck source=../support/failures.sh
source "$(dirname "$0")/../support/failures.sh"
# shellcheck source=../support/renaming.sh
source "$(dirname "$0")/../support/renaming.sh"

umask 022
work=$(mktemp -d)
trap 'stop_renaming || true; rm -rf "$work"' EXIT
chmod 755 "$work"

# IDs that no user and no group has: the user, the other user, and a group that only the other
# user belongs to.
user=$(free_id 4242)
attacker=$(free_id $((user + 1)))
group=$(free_id $((attacker + 1)))

# Copies that both users can reach, wherever the build tree lies.
mkdir "$work/bin"
install -m 0755 "$asker" "$work/bin/ask_repeatedly"
install -m 0755 "$swapper" "$work/bin/swap_names"
install -m 0644 "$library" "$work/bin/"
# The emulator's script too, when it has one.
for i in "${!emulator[@]}"; do
  if [[ -f "${emulator[i]}" ]]; then
    install -m 0755 "${emulator[i]}" "$work/bin/"
    emulator[i]=$work/bin/$(basename "${emulator[i]}")
  fi
done

# arrange <folder>: in it, the user's home folder with a registry naming the user's runtime, the
# other user's configuration folder with a registry naming his, and a sticky folder that root
# owns and that the other user's group may write.
arrange() {
  mkdir "$1" "$1/home" "$1/attacker"
  register_as "$user" "$1/home/.config" "$1/runtime"
  chown "$user:$user" "$1/home"
  register_as "$attacker" "$1/attacker/config" "$1/attacker-runtime"
  chown "$attacker:$attacker" "$1/attacker"
  mkdir -m 1775 "$1/shared"
  chown "root:$group" "$1/shared"
}

# link <target> <name>: a symbolic link that the other user owns.
link() {
  ln -s "$1" "$2"
  chown -h "$attacker:$attacker" "$2"
}

# ask <milliseconds> <uid> <variable=value>...: asks as that user, with only these variables set,
# again and again for that long. Sets $answers, $asks, $status and $errors.
ask() {
  local time=$1 id=$2
  shift 2
  status=0
  setpriv --reuid="$id" --regid="$id" --clear-groups env -i "${sanitizer_options[@]}" \
    LD_LIBRARY_PATH="$work/bin" "$@" "${emulator[@]}" "$work/bin/ask_repeatedly" "$time" \
    >"$work/answers" 2>"$work/errors" || status=$?
  answers=$(cat "$work/answers") errors=$(cat "$work/errors")
  asks=$(awk '{ asks += $2 } END { print asks + 0 }' "$work/answers")
}

# Each user's own registry, asked by that user while nothing moves, is answered: the other user's
# runtime is one that the library would answer if it trusted his registry.
arrange "$work/still"
ask 1 "$user" HOME="$work/still/home"
if [[ "$status" != 0 || "$answers" != "answered $asks $work/still/runtime" ]]; then
  echo "the user's own registry is not answered (status $status): $answers $errors" >&2
  exit 1
fi
ask 1 "$attacker" HOME="$work/still/attacker" XDG_CONFIG_HOME="$work/still/attacker/config"
if [[ "$status" != 0 || "$answers" != "answered $asks $work/still/attacker-runtime" ]]; then
  echo "the other user's own registry is not answered (status $status): $answers $errors" >&2
  exit 1
fi

# race <description> <folder> <exchange|move> <name> <other name> <watched file>
#      <variable=value>...
# The other user renames the two names into each other's place, or the first to the second and
# back, while the user asks with only these variables set: first as fast as he can, then each
# time the watched file, his registry, is opened (and back when it is closed), which wins the
# race on a busy machine too. Fails when the other user's runtime was answered.
race() {
  local description=$1 folder=$2 how=$3 name=$4 other=$5 watched=$6
  shift 6
  local when watch=()
  for when in "as fast as he can" "when his registry is opened"; do
    if [[ "$when" == when* ]]; then
      watch=("$watched")
    fi
    # Stopped when the asks are done; its own limit only ends it should this script be killed.
    if ! start_renaming "$work/renames" setpriv --reuid="$attacker" --regid="$attacker" \
      --groups="$group" env -i "${sanitizer_options[@]}" "${emulator[@]}" "$work/bin/swap_names" \
      "$how" 60000 "$name" "$other" "${watch[@]}"; then
      fail "$description, $when: the other user cannot rename: $(cat "$work/renames.errors")"
      continue
    fi
    ask "$race_time" "$user" "$@"
    stop_renaming || fail "$description, $when: the renames failed: $(cat "$work/renames.errors")"
    local bad
    bad=$(awk -v path="$folder/attacker-runtime" \
      '$1 == "answered" && substr($0, length($1 $2) + 3) == path { print $2 }' "$work/answers")
    echo "$description, $when: $asks asks, ${bad:-0} answered his runtime;" \
      "$(tail -n 1 "$work/renames") renames"
    if [[ "$status" != 0 ]]; then
      fail "$description, $when: the asks failed (status $status): $errors"
    elif [[ -n "$bad" ]]; then
      fail "$description, $when: $bad of $asks asks answered the other user's runtime"
    fi
  done
}

# XDG_CONFIG_HOME is a link of the other user's in a sticky folder, where he may replace it: he
# swaps it with one to the user's configuration folder, so that the library may read his
# registry and check the user's.
arrange "$work/swapped-link"
link "$work/swapped-link/attacker/config" "$work/swapped-link/shared/config"
link "$work/swapped-link/home/.config" "$work/swapped-link/shared/spare"
race "another user swaps a link to his configuration folder with one to the user's" \
  "$work/swapped-link" exchange "$work/swapped-link/shared/config" \
  "$work/swapped-link/shared/spare" "$work/swapped-link/attacker/config/openvr/openvrpaths.vrpath" \
  HOME="$work/swapped-link/home" XDG_CONFIG_HOME="$work/swapped-link/shared/config"

# The registry's folder may be changed by any user, which alone has the registry refused: the
# other user moves his registry in and out of it, in place of the user's, so that a look at it
# may find nothing.
arrange "$work/open-folder"
chmod 0777 "$work/open-folder/home/.config/openvr"
mv "$work/open-folder/attacker/config/openvr/openvrpaths.vrpath" \
  "$work/open-folder/home/.config/openvr/openvrpaths.vrpath"
race "another user moves his registry in and out of a registry folder that any user may change" \
  "$work/open-folder" move "$work/open-folder/home/.config/openvr/openvrpaths.vrpath" \
  "$work/open-folder/attacker/config/openvr/openvrpaths.vrpath" \
  "$work/open-folder/home/.config/openvr/openvrpaths.vrpath" HOME="$work/open-folder/home"

# As the first race, but the other link leads nowhere: the user needs no registry of his own.
arrange "$work/dangling-link"
rm "$work/dangling-link/home/.config/openvr/openvrpaths.vrpath"
link "$work/dangling-link/attacker/config" "$work/dangling-link/shared/config"
link "$work/dangling-link/nowhere" "$work/dangling-link/shared/spare"
race "another user swaps a link to his configuration folder with a link to nothing" \
  "$work/dangling-link" exchange "$work/dangling-link/shared/config" \
  "$work/dangling-link/shared/spare" \
  "$work/dangling-link/attacker/config/openvr/openvrpaths.vrpath" \
  HOME="$work/dangling-link/home" XDG_CONFIG_HOME="$work/dangling-link/shared/config"

finish
