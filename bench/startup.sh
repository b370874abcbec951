#!/usr/bin/env bash
# Start-up speed of vr-runtime-path, in one run against three references:
#  - the floor: the tool itself bound to a library that only returns a constant path, the
#    cheapest program this design allows, so that the ratio to it is what our lookup costs,
#    however fast the machine starts processes;
#  - /bin/true, the floor of starting any process;
#  - jq reading the same registry, what one would otherwise write.
# The tool reads four registries: a small one, with one runtime; a typical one, pretty-printed,
# with two runtimes and the config and log arrays (about 400 bytes); the same written with a
# umask of 002, group-writable in group-writable folders; and a large one as a machine with many
# drivers has (40 entries, 2.6 KB). Wall time comes from hyperfine, in rounds, since it drifts
# with the machine's state; the instructions of one run come from callgrind, which does not, in
# an environment of its own. Last, what a broken registry costs: answered at once when it was
# left so an hour ago, and within a second when it changed just now, since a program may still
# be writing it.
#
#   bench/startup.sh [tool]     tool: the executable to measure (default: the one the bench
#                               preset builds, linked as released)
#   ROUNDS, RUNS, JQ_RUNS       rounds against the floor and /bin/true (5), runs per command and
#                               round (1000), runs of the comparison with jq (300)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

require_packages "${BUILD_PACKAGES[@]}" hyperfine jq valgrind

cmake --preset bench >&2
cmake --build --preset bench >&2
floor=$(realpath build/bench/bench/floor/vr-runtime-path)
tool=$(realpath "${1:-build/bench/vr-runtime-path}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runtime="$work/runtime"
registries=(small typical group-writable large)
mkdir -p "$runtime" "$work/broken/openvr"
for registry in "${registries[@]}"; do mkdir -p "$work/$registry/openvr"; done
printf '{ "runtime": [ "%s" ], "config": [ "%s" ], "version": 1 }\n' \
  "$runtime" "$work/config" >"$work/small/openvr/openvrpaths.vrpath"
jq . >"$work/typical/openvr/openvrpaths.vrpath" <<EOF
{ "config": [ "/home/user/.local/share/vr/runtime-installation/config/user-settings" ],
  "external_drivers": null,
  "jsonid": "vr-registry",
  "log": [ "/home/user/.local/share/vr/runtime-installation/logs/current-session-logs" ],
  "runtime": [ "$runtime", "/opt/vr/previous-runtime-installation/for-older-headsets/runtime" ],
  "version": 1 }
EOF
cp "$work/typical/openvr/openvrpaths.vrpath" "$work/group-writable/openvr/"
chmod 775 "$work/group-writable" "$work/group-writable/openvr"
chmod 664 "$work/group-writable/openvr/openvrpaths.vrpath"
drivers=$(for i in $(seq -w 1 40); do printf '"/home/user/.local/share/vr/external-drivers/driver-%s",' "$i"; done)
jq . >"$work/large/openvr/openvrpaths.vrpath" <<EOF
{ "config": [ "/home/user/.local/share/vr/config" ],
  "external_drivers": [ ${drivers%,} ],
  "log": [ "/home/user/.local/share/vr/logs" ],
  "runtime": [ "$runtime", "/opt/vr/previous-runtime" ],
  "version": 1 }
EOF
broken_registry="$work/broken/openvr/openvrpaths.vrpath"
printf '{ "runtime": [ "%s" ' "$runtime" >"$broken_registry"

# Nothing of the caller's environment changes how the programs are loaded or traces the lookup.
unset VR_OVERRIDE LD_LIBRARY_PATH LD_PRELOAD OPENVR_API_DEBUG

for registry in "${registries[@]}"; do
  if [[ "$(XDG_CONFIG_HOME="$work/$registry" "$tool")" != "$runtime" ]]; then
    echo "startup.sh: $tool does not print the runtime of the $registry registry" >&2
    exit 1
  fi
done

median_of() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
range_of() { printf '%s\n' "$@" | sort -g | sed -n '1p;$p' | xargs printf '%.2f-%.2f'; }
verdict() { if [[ "$(jq -n "$1")" == true ]]; then echo "met"; else echo "NOT MET"; fi; }

rounds=${ROUNDS:-5}
declare -A to_floor to_true median
for registry in "${registries[@]}"; do
  export XDG_CONFIG_HOME="$work/$registry"
  ratios_floor=() ratios_true=()
  for ((round = 1; round <= rounds; round++)); do
    hyperfine --shell=none --warmup 100 --runs "${RUNS:-1000}" --export-json "$work/round.json" \
      /bin/true "$floor" "$tool" >&2
    ratios_true+=("$(jq '.results[2].median / .results[0].median' "$work/round.json")")
    ratios_floor+=("$(jq '.results[2].median / .results[1].median' "$work/round.json")")
  done
  to_floor[$registry]="$(median_of "${ratios_floor[@]}") $(range_of "${ratios_floor[@]}")"
  to_true[$registry]="$(median_of "${ratios_true[@]}") $(range_of "${ratios_true[@]}")"
  median[$registry]=$(jq -r '[.results[].median * 1e6] | @tsv' "$work/round.json")
done

export XDG_CONFIG_HOME="$work/small"
registry_file="$XDG_CONFIG_HOME/openvr/openvrpaths.vrpath"
hyperfine --shell=none --warmup 20 --runs "${JQ_RUNS:-300}" --export-json "$work/jq.json" \
  "$tool" "jq -r .runtime[0] $registry_file" >&2
ratio_jq=$(jq '.results[1].median / .results[0].median' "$work/jq.json")
jq_median=$(jq '.results[1].median * 1e6' "$work/jq.json")

export XDG_CONFIG_HOME="$work/broken"
touch -d '1 hour ago' "$broken_registry" "$(dirname "$broken_registry")"
hyperfine --shell=none --runs 50 -i --export-json "$work/broken-long-ago.json" "$tool" >&2
broken_long_ago=$(jq '.results[0].median * 1e3' "$work/broken-long-ago.json")
hyperfine --shell=none --runs 10 -i --prepare "touch $broken_registry" \
  --export-json "$work/broken-just-now.json" "$tool" >&2
broken_just_now=$(jq '.results[0].median * 1e3' "$work/broken-just-now.json")

# The loader reads every environment variable at start-up (about 530 instructions each with
# glibc 2.36), in the floor as in the tool: both run with the same few, so that the ratio does
# not move with the caller's shell.
instructions() {
  env -i PATH=/usr/bin:/bin HOME="$work" LANG=C.UTF-8 TERM=xterm XDG_CONFIG_HOME="$work/$2" \
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
    sed -n 's/.*Collected : //p' | tr -d ,
}
floor_instructions=$(instructions "$floor" small)

echo "Start-up of vr-runtime-path, $(date -u +%F), $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, Linux $(uname -r)"
for registry in "${registries[@]}"; do
  tool_instructions=$(instructions "$tool" "$registry")
  instructions_to_floor=$(jq -n "$tool_instructions / $floor_instructions")
  read -r ratio_floor range_floor <<<"${to_floor[$registry]}"
  read -r ratio_true range_true <<<"${to_true[$registry]}"
  read -r true_median floor_median tool_median <<<"${median[$registry]}"
  echo "The $registry registry ($(wc -c <"$work/$registry/openvr/openvrpaths.vrpath") bytes):"
  printf '  median wall time (last round): /bin/true %.0f µs, floor %.0f µs, vr-runtime-path %.0f µs\n' \
    "$true_median" "$floor_median" "$tool_median"
  printf '  instructions, tool / floor:   %.3f (%s / %s) (target at most 1.30): %s\n' \
    "$instructions_to_floor" "$tool_instructions" "$floor_instructions" \
    "$(verdict "$instructions_to_floor <= 1.30")"
  printf '  wall time, tool / floor:      %.3f, median of %d rounds (%s) (target at most 1.10): %s\n' \
    "$ratio_floor" "$rounds" "$range_floor" "$(verdict "$ratio_floor <= 1.10")"
  printf '  wall time, tool / /bin/true:  %.2f, median of %d rounds (%s) (target at most 1.25): %s\n' \
    "$ratio_true" "$rounds" "$range_true" "$(verdict "$ratio_true <= 1.25")"
  printf '  instructions of one run:      %s (target fewer than 400,000): %s\n' \
    "$tool_instructions" "$(verdict "$tool_instructions < 400000")"
done
printf 'jq on the small registry:       %.0f µs; jq / tool %.1f (target at least 10): %s\n' \
  "$jq_median" "$ratio_jq" "$(verdict "$ratio_jq >= 10")"
printf 'A registry broken long ago:     %.2f ms, median of 50 runs (answered at once; target at most 2): %s\n' \
  "$broken_long_ago" "$(verdict "$broken_long_ago <= 2")"
printf 'A registry broken just now:     %.0f ms, median of 10 runs (half a second without a change; target at most 1000): %s\n' \
  "$broken_just_now" "$(verdict "$broken_just_now <= 1000")"
