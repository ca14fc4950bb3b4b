#!/usr/bin/env bash
# Soak: one pipe-mode session of a million conversions. Every result block
# must be right, so the whole transcript is compared byte for byte with the
# floor's (bench/floor.c, the same transcript from the same answers), both
# streamed into cmp, nothing stored. And memory must stay flat: the peak
# resident size of a 1,000-conversion session against that of the
# 1,000,000-conversion one, and the resident size sampled from /proc during
# the long session, with how far it had read its answers.
#
#   bench/soak.sh [BUILD_DIR] [CONVERSIONS]      (defaults: build, 1000000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
conversions=${2:-1000000}
program="$build/daycount"
[ -x "$program" ] || { echo "no $program: build it first (see README.md)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/floor" "$here/floor.c"
awk -v n=1000 -f "$here/sessionAnswers.awk" > "$work/short"
awk -v n="$conversions" -f "$here/sessionAnswers.awk" > "$work/long"
answerBytes=$(wc -c < "$work/long")

# 1,000 conversions: the transcript and the peak resident size.
/usr/bin/time -f '%M' -o "$work/short.rss" "$program" < "$work/short" > "$work/short.out"
"$work/floor" < "$work/short" | cmp -s - "$work/short.out" && short_same=yes || short_same=NO

# The long session: its transcript and the floor's meet in cmp through two
# pipes; /usr/bin/time gives its peak, /proc its size on the way.
mkfifo "$work/program.pipe" "$work/floor.pipe"
cmp "$work/program.pipe" "$work/floor.pipe" > "$work/cmp" 2>&1 &
compare=$!
"$work/floor" < "$work/long" > "$work/floor.pipe" &
/usr/bin/time -f '%M %e' -o "$work/long.rss" "$program" < "$work/long" > "$work/program.pipe" &
timer=$!
start=$(date +%s%N)
echo "  seconds  conversions read  VmRSS KiB" > "$work/samples"
until pid=$(pgrep -P "$timer" -x daycount); do sleep 0.01; done
while [ -r "/proc/$pid/status" ]; do
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
  pos=$(awk '/^pos:/ { print $2 }' "/proc/$pid/fdinfo/0" 2>/dev/null || true)
  if [ -n "$rss" ] && [ -n "$pos" ]; then
    awk -v t=$(( $(date +%s%N) - start )) -v p="$pos" -v b="$answerBytes" -v n="$conversions" \
      -v r="$rss" 'BEGIN { printf "%9.1f %17d %10d\n", t / 1e9, p / b * n, r }' >> "$work/samples"
  fi
  sleep 0.5
done
wait "$timer"
if wait "$compare"; then long_same=yes; else long_same=NO; cat "$work/cmp"; fi

read -r short_kib < "$work/short.rss"
read -r long_kib long_s < "$work/long.rss"
echo "transcript of 1,000 conversions byte-identical to the floor's: $short_same"
echo "transcript of $conversions conversions byte-identical to the floor's: $long_same ($long_s s)"
echo "peak RSS: $short_kib KiB after 1,000 conversions, $long_kib KiB after $conversions"
echo "resident size during the long session (input is read 64 KiB at a time):"
cat "$work/samples"
awk 'NR > 1 { if (min == "" || $3 < min) min = $3; if ($3 > max) max = $3 }
     END { if (min != "") printf "sampled VmRSS from %d to %d KiB\n", min, max }' "$work/samples"
[ "$short_same" = yes ] && [ "$long_same" = yes ]
