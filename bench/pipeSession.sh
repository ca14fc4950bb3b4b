#!/usr/bin/env bash
# daycount in pipe mode against the floor of its job (bench/floor.c: the same
# transcript from the same answers with the plainest code), side by side in one
# run: wall time, peak resident memory, and a byte-for-byte check of the two
# transcripts. Also start-up to the first prompt against /bin/true.
#
#   bench/pipeSession.sh [BUILD_DIR] [CONVERSIONS]      (defaults: build, 100000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
conversions=${2:-100000}
program="$build/daycount"
[ -x "$program" ] || { echo "no $program: build it first (see README.md)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/floor" "$here/floor.c"
awk -v n="$conversions" -f "$here/sessionAnswers.awk" > "$work/answers"

measure() {  # name command...: best wall time of 3 runs, and peak RSS
  local name=$1; shift
  local best="" rss=""
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" < "$work/answers" > "$work/$name.out"
    read -r seconds kib < "$work/time"
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN{exit !(a<b)}'; then best=$seconds; fi
    rss=$kib
  done
  echo "$best $rss"
}

read -r program_s program_kib < <(measure daycount "$program")
read -r floor_s floor_kib < <(measure floor "$work/floor")
if cmp -s "$work/daycount.out" "$work/floor.out"; then same=yes; else same=NO; fi

echo "session: $conversions conversions, $(wc -c < "$work/answers") bytes of answers, $(wc -c < "$work/daycount.out") bytes of transcript"
echo "transcripts byte-identical: $same"
printf 'daycount  %6.2f s  peak RSS %6d KiB\n' "$program_s" "$program_kib"
printf 'floor     %6.2f s  peak RSS %6d KiB\n' "$floor_s" "$floor_kib"
awk -v a="$program_s" -v b="$floor_s" 'BEGIN { if (b > 0) printf "ratio     %6.2f\n", a / b; else print "ratio     (floor too fast to time)" }'

# Start-up to the first prompt: the program with no input ends at the first key wait.
runs=200
start=$(date +%s%N); for _ in $(seq $runs); do "$program" < /dev/null > /dev/null; done; mid=$(date +%s%N)
for _ in $(seq $runs); do /bin/true < /dev/null > /dev/null; done; end=$(date +%s%N)
awk -v p=$(( mid - start )) -v t=$(( end - mid )) -v n=$runs \
  'BEGIN { printf "start-up  %6.2f ms per run (/bin/true %.2f ms)\n", p / n / 1e6, t / n / 1e6 }'
[ "$same" = yes ]
