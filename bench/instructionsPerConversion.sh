#!/usr/bin/env bash
# Instructions per conversion under callgrind, daycount in pipe mode against
# the floor (bench/floor.c) on the same answers. Instruction counts do not move
# with the machine's load, unlike wall time. Each program runs twice, on a
# session of N and of 2N conversions: the difference divided by N is the cost
# of one conversion, without start-up and the end.
#
#   bench/instructionsPerConversion.sh [BUILD_DIR] [CONVERSIONS]   (defaults: build, 2000)
#
# PROFILE=DIR keeps daycount's callgrind file of the longer run there, for
# callgrind_annotate.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
conversions=${2:-2000}
program="$build/daycount"
if ! command -v valgrind >/dev/null 2>&1; then
  echo "valgrind not installed (apt-get install valgrind): skipped"
  exit 0
fi
[ -x "$program" ] || { echo "no $program: build it first (see README.md)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/floor" "$here/floor.c"
awk -v n="$conversions" -f "$here/sessionAnswers.awk" > "$work/short"
awk -v n=$((2 * conversions)) -f "$here/sessionAnswers.awk" > "$work/long"

# name answers command...: the instructions of one run (its "summary" line)
instructions() {
  local name=$1 answers=$2; shift 2
  valgrind --tool=callgrind --callgrind-out-file="$work/$name.callgrind" "$@" \
    < "$work/$answers" > "$work/$name.out" 2> /dev/null
  awk '/^summary:/ { print $2 }' "$work/$name.callgrind"
}

program_short=$(instructions daycount-short short "$program")
program_long=$(instructions daycount-long long "$program")
floor_short=$(instructions floor-short short "$work/floor")
floor_long=$(instructions floor-long long "$work/floor")
cmp -s "$work/daycount-long.out" "$work/floor-long.out" || { echo "transcripts differ" >&2; exit 1; }
if [ -n "${PROFILE:-}" ]; then mkdir -p "$PROFILE" && cp "$work/daycount-long.callgrind" "$PROFILE/"; fi

awk -v ps="$program_short" -v pl="$program_long" -v fs="$floor_short" -v fl="$floor_long" \
    -v n="$conversions" 'BEGIN {
  p = (pl - ps) / n; f = (fl - fs) / n
  printf "conversions %d and %d, transcripts byte-identical\n", n, 2 * n
  printf "daycount  %9.0f instructions per conversion\n", p
  printf "floor     %9.0f instructions per conversion\n", f
  printf "ratio     %9.1f\n", p / f
}'
