#!/usr/bin/env bash
# Many dates at once against pipe mode, side by side in one run: the same N
# conversions (bench/sessionAnswers.awk) as one pipe-mode session and as N
# requests to daycount --batch. Wall time is the best of RUNS runs (default
# 5), the two taking turns so that a noisy moment of the machine hits both;
# the batch must be no slower (its ratio to pipe mode at most 1). Also checks
# that the batch wrote a row for every request and no error.
#
#   bench/batch.sh [BUILD_DIR] [CONVERSIONS]      (defaults: build, 100000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
conversions=${2:-100000}
runs=${RUNS:-5}
program="$build/daycount"
[ -x "$program" ] || { echo "no $program: build it first (see README.md)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$conversions" -f "$here/sessionAnswers.awk" > "$work/answers"
# The same answers, five to a line: the sixth of each group is the question
# for another date, which a request has not.
awk '{ field[NR % 6] = $0 } NR % 6 == 5 { print field[1], field[2], field[3], field[4], field[5] }' \
  "$work/answers" > "$work/requests"

nanoseconds() { date +%s%N; }

# name input command...: the wall time of one run in nanoseconds
timedRun() {
  local name=$1 input=$2; shift 2
  local start end
  start=$(nanoseconds)
  "$@" < "$work/$input" > "$work/$name.out" || true
  end=$(nanoseconds)
  echo $(( end - start ))
}

pipe_ns="" batch_ns=""
for _ in $(seq "$runs"); do
  t=$(timedRun pipe answers "$program"); if [ -z "$pipe_ns" ] || [ "$t" -lt "$pipe_ns" ]; then pipe_ns=$t; fi
  t=$(timedRun batch requests "$program" --batch); if [ -z "$batch_ns" ] || [ "$t" -lt "$batch_ns" ]; then batch_ns=$t; fi
done

rows=$(( $(wc -l < "$work/batch.out") - 1 ))
failed=$(awk -F, 'NR > 1 && $12 != ""' "$work/batch.out" | wc -l)
[ "$rows" -eq "$conversions" ] && [ "$failed" -eq 0 ] ||
  { echo "the batch wrote $rows rows, $failed with an error, for $conversions requests" >&2; exit 1; }

awk -v n="$conversions" -v p="$pipe_ns" -v b="$batch_ns" -v runs="$runs" 'BEGIN {
  printf "%d conversions, best of %d runs\n", n, runs
  printf "pipe mode        %8.1f ms  %6.0f ns a conversion\n", p / 1e6, p / n
  printf "--batch          %8.1f ms  %6.0f ns a request\n", b / 1e6, b / n
  printf "batch / pipe     %8.2f\n", b / p
}'
