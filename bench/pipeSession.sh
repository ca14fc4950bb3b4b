#!/usr/bin/env bash
# daycount in pipe mode against the floor of its job (bench/floor.c: the same
# transcript from the same answers with the plainest code), side by side in one
# run: wall time, peak resident memory, and a byte-for-byte check of the two
# transcripts. Beside them the same conversions as requests to daycount
# --batch, which must take no longer than pipe mode (its ratio to pipe mode
# at most 1), with a check that it wrote a row for each and no error. Also
# start-up to the first prompt against /bin/true.
#
# Wall time is the best of RUNS runs (default 5), the two programs taking
# turns so that a noisy moment of the machine hits both; it is measured in
# nanoseconds around the run itself. Peak RSS comes from one more run of each
# under /usr/bin/time.
#
#   bench/pipeSession.sh [BUILD_DIR] [CONVERSIONS]      (defaults: build, 100000)
#
# A Windows build (BUILD_DIR holds daycount.exe) runs under wine (WINE, default
# /usr/lib/wine/wine64), against the floor cross-compiled and run there too,
# and start-up against the floor on empty input instead of /bin/true. Start a
# persistent wineserver first (wineserver -p), or every run pays its start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
conversions=${2:-100000}
runs=${RUNS:-5}
program="$build/daycount"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runner=()
floor="$work/floor"
baseline=(/bin/true)
if [ -f "$build/daycount.exe" ]; then
  program="$build/daycount.exe"
  runner=("${WINE:-/usr/lib/wine/wine64}")
  floor="$work/floor.exe"
  # The floor's standard streams in binary, as daycount's are: no CR LF.
  printf '%s\n' '#include <fcntl.h>' '#include <io.h>' \
    '__attribute__((constructor)) static void binary(void) { _setmode(0, _O_BINARY); _setmode(1, _O_BINARY); }' \
    > "$work/binary.c"
  x86_64-w64-mingw32-gcc -O2 -static -o "$floor" "$here/floor.c" "$work/binary.c"
  baseline=("${runner[@]}" "$floor")
else
  [ -x "$program" ] || { echo "no $program: build it first (see README.md)" >&2; exit 1; }
  cc -O2 -o "$floor" "$here/floor.c"
fi
awk -v n="$conversions" -f "$here/sessionAnswers.awk" > "$work/answers"
# The same answers five to a line for --batch: the sixth of each group is the
# question for another date, which a request has not.
awk '{ field[NR % 6] = $0 } NR % 6 == 5 { print field[1], field[2], field[3], field[4], field[5] }' \
  "$work/answers" > "$work/requests"

nanoseconds() { date +%s%N; }

# name input command...: the wall time of one run in nanoseconds; its output in
# $work/name.out (a batch's exit status is checked from its rows below)
timedRun() {
  local name=$1 input=$2; shift 2
  local start end
  start=$(nanoseconds)
  "$@" < "$work/$input" > "$work/$name.out" || [ "$name" = batch ]
  end=$(nanoseconds)
  echo $(( end - start ))
}

program_ns="" floor_ns="" batch_ns=""
for _ in $(seq "$runs"); do
  t=$(timedRun daycount answers "${runner[@]}" "$program"); if [ -z "$program_ns" ] || [ "$t" -lt "$program_ns" ]; then program_ns=$t; fi
  t=$(timedRun floor answers "${runner[@]}" "$floor"); if [ -z "$floor_ns" ] || [ "$t" -lt "$floor_ns" ]; then floor_ns=$t; fi
  t=$(timedRun batch requests "${runner[@]}" "$program" --batch); if [ -z "$batch_ns" ] || [ "$t" -lt "$batch_ns" ]; then batch_ns=$t; fi
done
batch_rows=$(( $(wc -l < "$work/batch.out") - 1 ))
batch_failed=$(awk -F, 'NR > 1 && $12 != ""' "$work/batch.out" | wc -l)
if [ "$batch_rows" -eq "$conversions" ] && [ "$batch_failed" -eq 0 ]; then batch_rows_ok=yes; else batch_rows_ok=NO; fi
if cmp -s "$work/daycount.out" "$work/floor.out"; then same=yes; else same=NO; fi

peakKib() {  # command...: peak resident size of one run, KiB
  /usr/bin/time -f '%M' -o "$work/rss" "$@" < "$work/answers" > /dev/null
  cat "$work/rss"
}
program_kib=$(peakKib "${runner[@]}" "$program")
floor_kib=$(peakKib "${runner[@]}" "$floor")

echo "session: $conversions conversions, $(wc -c < "$work/answers") bytes of answers, $(wc -c < "$work/daycount.out") bytes of transcript"
echo "transcripts byte-identical: $same"
awk -v p="$program_ns" -v f="$floor_ns" -v pk="$program_kib" -v fk="$floor_kib" -v n="$conversions" 'BEGIN {
  printf "daycount  %8.3f s  %7.3f us per conversion  peak RSS %6d KiB\n", p / 1e9, p / n / 1e3, pk
  printf "floor     %8.3f s  %7.3f us per conversion  peak RSS %6d KiB\n", f / 1e9, f / n / 1e3, fk
  printf "ratio     %8.2f\n", p / f
}'
echo "--batch: $conversions requests, $(wc -c < "$work/requests") bytes, a row for each and no error: $batch_rows_ok"
awk -v b="$batch_ns" -v p="$program_ns" -v n="$conversions" 'BEGIN {
  printf "--batch   %8.3f s  %7.3f us per request     ratio to pipe mode %.2f\n", b / 1e9, b / n / 1e3, b / p
}'

# Start-up to the first prompt: the program with no input ends at the first key wait.
startups=200
start=$(nanoseconds); for _ in $(seq $startups); do "${runner[@]}" "$program" < /dev/null > /dev/null; done; mid=$(nanoseconds)
for _ in $(seq $startups); do "${baseline[@]}" < /dev/null > /dev/null; done; end=$(nanoseconds)
awk -v p=$(( mid - start )) -v t=$(( end - mid )) -v n=$startups -v b="${baseline[*]##*/}" \
  'BEGIN { printf "start-up  %6.2f ms per run (%s %.2f ms, ratio %.2f)\n", p / n / 1e6, b, t / n / 1e6, p / t }'
[ "$same" = yes ] && [ "$batch_rows_ok" = yes ]
