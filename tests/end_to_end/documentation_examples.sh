#!/usr/bin/env bash
# The examples that the README and the manual show with their output, run as they are written
# against the tool and a fixture, so that they fail when either the text or the tool's output
# changes.
#   documentation_examples.sh <README.md> <manual page> <vr-runtime-path> [emulator...]
#
# In the README, each fenced block of the info string "console" (a shell session: commands after
# "$ ", each followed by its output) comes right after a marker, an HTML comment that says how it
# is run:
#   <!-- example: <fixture> -->        run in a fresh fixture (make_fixture, below)
#   <!-- example not run: <reason> --> not run: a Windows console, or a command that needs root
# Other fenced blocks need no marker; a marker before one that is not run says why, and is
# checked for its form alone. In the manual a block between .EX and .EE that begins with "$ " is
# run when the comment line .\" example: <fixture> comes before it, and must have one; there a
# line that begins with two spaces continues the line before it, as the manual says.
#
# The examples write the fixture's paths as users see them, under /home/user and /opt/vr: the
# commands run with those paths moved into a temporary folder, which is the home folder too, and
# its name is taken out of what they print. They run in sh, in the C locale, with only the tool
# on PATH before the system's folders; what they write to standard output and standard error is
# compared as one text, in the order written.
set -euo pipefail
readme=$1 manual=$2 tool=$(realpath "$3")
emulator=("${@:4}")
# shellcheck source=../support/failures.sh
source "$(dirname "$0")/../support/failures.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 022
# The folder's name is taken out of the output as it is written: the trace would escape another.
if [[ ! "$work" =~ ^[A-Za-z0-9/._-]+$ ]]; then
  echo "skipped: the temporary folder's name $work holds characters that the trace escapes"
  exit 77
fi

# The tool by its name, as the examples call it.
mkdir "$work/bin"
{
  echo '#!/usr/bin/env bash'
  printf 'exec'
  printf ' %q' "${emulator[@]}" "$tool"
  printf ' "$@"\n'
} >"$work/bin/vr-runtime-path"
chmod 755 "$work/bin/vr-runtime-path"

# register <registry folder> <runtime>...: a registry that names the runtimes, in this order.
register() {
  local folder=$1 entries="" runtime
  shift
  for runtime in "$@"; do
    entries+="${entries:+, }\"$runtime\""
  done
  mkdir -p "$folder/openvr"
  printf '{ "runtime": [ %s ] }\n' "$entries" >"$folder/openvr/openvrpaths.vrpath"
}

# make_fixture <name>: makes the fixture of that name in $root, the folder that stands for /,
# which holds a home folder, /home/user, with its configuration folder already. Fails for a name
# it does not know.
make_fixture() {
  case $1 in
    registered)
      mkdir -p "$root/home/user/.local/share/vr/runtime"
      register "$root/home/user/.config" "$root/home/user/.local/share/vr/runtime"
      ;;
    nothing-registered) ;;
    runtime-folder) mkdir -p "$root/opt/vr/runtime" ;;
    moved-runtime)
      mkdir -p "$root/opt/vr/runtime"
      register "$root/home/user/.config" "$root/opt/vr/old-runtime" "$root/opt/vr/runtime"
      ;;
    open-to-all)
      mkdir -p "$root/opt/vr/runtime"
      register "$root/home/user/.config" "$root/opt/vr/runtime"
      chmod 646 "$root/home/user/.config/openvr/openvrpaths.vrpath"
      ;;
    *) return 1 ;;
  esac
}

examples=0

# run_example <where> <fixture> <file of the block's lines>: runs the block's commands in a fresh
# fixture, and compares what they print with the block's other lines.
run_example() {
  local where=$1 fixture=$2 block=$3 line commands="" expected="" output
  while IFS= read -r line; do
    if [[ "$line" == '$ '* ]]; then
      commands+="${line#'$ '}"$'\n'
    else
      expected+="$line"$'\n'
    fi
  done <"$block"
  if [[ -z "$commands" ]]; then
    fail "$where: the example runs no command"
    return
  fi
  root="$work/root"
  rm -rf "$root"
  mkdir -p "$root/home/user/.config"
  if ! make_fixture "$fixture"; then
    fail "$where: no fixture named '$fixture'"
    return
  fi
  # Nothing looks recently changed, so the library waits for no program at work on the registry.
  find "$root" -exec touch -h -d @1000000000 {} +
  local folder
  for folder in /home/user /opt/vr; do
    commands=${commands//"$folder"/"$root$folder"}
  done
  output=$(cd "$root/home/user" && env -i PATH="$work/bin:/usr/bin:/bin" HOME="$root/home/user" \
    LC_ALL=C ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} sh -c "$commands" 2>&1 && echo x ||
    echo x)
  output=${output%x}
  output=${output//"$root"/}
  if [[ "$output" != "$expected" ]]; then
    fail "$where: the example prints otherwise; expected, then printed:"$'\n'"$expected---"$'\n'"$output"
  fi
  examples=$((examples + 1))
}

# The README: markers, and the fenced blocks after them.
marker="" marker_line=0 in_block=0 info="" number=0 block_start=0
: >"$work/block"
while IFS= read -r line || [[ -n "$line" ]]; do
  number=$((number + 1))
  if ((in_block)); then
    if [[ "$line" =~ ^\ *\`\`\`$ ]]; then
      in_block=0
      if [[ "$marker" =~ ^'<!-- example: '([a-z-]+)' -->'$ ]]; then
        if [[ "$info" != console ]]; then
          fail "README.md:$marker_line: an example to run that is no console block"
        else
          run_example "README.md:$block_start" "${BASH_REMATCH[1]}" "$work/block"
        fi
      fi
      marker=""
    else
      printf '%s\n' "$line" >>"$work/block"
    fi
    continue
  fi
  if [[ "$line" =~ ^\ *\`\`\`(.*)$ ]]; then
    in_block=1 info=${BASH_REMATCH[1]} block_start=$number
    : >"$work/block"
    if [[ "$info" == console && -z "$marker" ]]; then
      fail "README.md:$number: a console block without a marker before it"
    fi
    continue
  fi
  [[ -z "$line" ]] && continue
  if [[ -n "$marker" ]]; then
    fail "README.md:$marker_line: a marker that no fenced block follows"
    marker=""
  fi
  if [[ "$line" == '<!-- example'* ]]; then
    if [[ ! "$line" =~ ^'<!-- example: '[a-z-]+' -->'$ && ! "$line" =~ ^'<!-- example not run: '.+' -->'$ ]]; then
      fail "README.md:$number: a marker of neither form: $line"
    fi
    marker=$line marker_line=$number
  fi
done <"$readme"
((in_block == 0)) || fail "README.md:$block_start: a fenced block that never ends"

# The manual: examples between .EX and .EE, long lines continued on lines that begin with two
# spaces; \e and \- stand for a backslash and a hyphen.
fixture="" in_block=0 number=0
while IFS= read -r line || [[ -n "$line" ]]; do
  number=$((number + 1))
  if [[ "$line" =~ ^'.\" example: '([a-z-]+)$ ]]; then
    fixture=${BASH_REMATCH[1]}
  elif [[ "$line" == .EX ]]; then
    in_block=1 block_start=$number text=""
  elif [[ "$line" == .EE ]]; then
    in_block=0
    printf '%s' "$text" >"$work/block"
    if [[ "$text" == '$ '* ]]; then
      if [[ -z "$fixture" ]]; then
        fail "manual:$block_start: a session without a marker before it"
      else
        run_example "manual:$block_start" "$fixture" "$work/block"
      fi
    fi
    fixture=""
  elif ((in_block)); then
    line=${line//\\e/\\}
    line=${line//\\-/-}
    if [[ "$line" == '  '* ]]; then
      # Joined to the line before it, with one space where the line was broken.
      text="${text%$'\n'} ${line#  }"$'\n'
    else
      text+="$line"$'\n'
    fi
  fi
done <"$manual"

((examples > 0)) || fail "no example was run"
echo "$examples examples run"
finish
