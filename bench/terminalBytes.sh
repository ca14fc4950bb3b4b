#!/usr/bin/env bash
# Bytes daycount sends to its terminal: for one typed key, for one scroll of
# the text window, and for a whole conversion, set against the pipe-mode
# transcript of the same answers; then the bytes and the wall time of a paste
# of many conversions at once (keys far faster than the terminal is drawn).
# tmux runs the program in an 80 x 25 pane and pipe-pane records every byte
# the program writes to it.
#
#   bench/terminalBytes.sh [BUILD_DIR]      (default: build; needs tmux)
#   PASTE=N bench/terminalBytes.sh          conversions in the paste (default 200000)
set -euo pipefail
build=${1:-build}
program=$(cd "$build" && pwd)/daycount
[ -x "$program" ] || { echo "no $program: build it first (see README.md)" >&2; exit 1; }
command -v tmux > /dev/null || { echo "tmux is not installed" >&2; exit 1; }
work=$(mktemp -d)
socket="daycount-bytes-$$"
tmux() { command tmux -u -L "$socket" "$@"; }
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

out="$work/out"
touch "$out"
tmux -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$work' && while [ ! -e go ]; do sleep 0.02; done; '$program'; exec sleep 600"
tmux pipe-pane -o "cat >> '$work/out'"
touch "$work/go"

sent() { stat -c %s "$out"; }
# Waits until the pane shows the text (a grep pattern) and the output is
# still; at most ten seconds, or the seconds given second.
waitFor() {
  local tries=0
  until tmux capture-pane -p 2>/dev/null | grep -q -- "$1"; do
    tries=$((tries + 1)); [ $tries -lt $((${2:-10} * 100)) ] || { echo "never shown: $1" >&2; exit 1; }
    sleep 0.01
  done
  local before=-1
  while [ "$(sent)" != "$before" ]; do before=$(sent); sleep 0.05; done
}
# Sends keys, waits for the pattern, prints the bytes they cost.
cost() {
  local pattern=$1; shift
  local before; before=$(sent)
  tmux send-keys "$@"
  waitFor "$pattern"
  echo $(( $(sent) - before ))
}

waitFor 'Type J or G: ?$'
key=$(cost 'Type J or G: ? J$' -l J)
erase=$(cost 'Type J or G: ?$' BSpace)
tmux send-keys -l J
waitFor 'Type J or G: ? J$'
enter=$(cost 'Day of the month (number, 1 to 31): ?$' Enter)
for answer in 1 1 2000 AD Y G 1 1 2000; do tmux send-keys -l "$answer"; tmux send-keys Enter; done
waitFor 'Indicate whether.*?$'

# The era question stands on the window's bottom row: 44 keys fill the row to
# its last column (the wrap waits); the next key scrolls the window.
tmux send-keys -l "$(printf 'x%.0s' $(seq 26))"
waitFor 'xxxxxxxxxxxxxxxxxxxxxxxxxx$'
scrolled=$(cost '^x$' -l x)
tmux send-keys Escape
waitFor 'Indicate whether.*?$'
# A resize signal draws the whole grid again, cleared first.
redraw_before=$(sent)
kill -WINCH "$(ps -o pid= --ppid "$(tmux display -p '#{pane_pid}')")"
until [ "$(sent)" -gt "$redraw_before" ]; do sleep 0.01; done
waitFor 'Indicate whether.*?$'
redraw=$(( $(sent) - redraw_before ))

tmux send-keys -l AD; tmux send-keys Enter
waitFor 'input another date'
tmux send-keys -l N; tmux send-keys Enter
waitFor 'Please send'
whole=$(sent)
transcript=$(printf 'J\bJ\n1\n1\n2000\nAD\nY\nG\n1\n1\n2000\n%s\033AD\nN\n' \
  "$(printf 'x%.0s' $(seq 27))" | "$program" | wc -c)

echo "bytes sent to the terminal (80 x 25):"
printf '  one typed key (its echo)                          %6d\n' "$key"
printf '  Backspace (the erase of one key)                  %6d\n' "$erase"
printf '  Enter: line end and the next question             %6d\n' "$enter"
printf '  one key that scrolls the window (and its echo)    %6d\n' "$scrolled"
printf '  the whole grid drawn again (after a resize)       %6d\n' "$redraw"
printf '  two conversions, an answer erased with Esc, the end %5d\n' "$((whole - redraw))"
printf '  the pipe-mode transcript of the same answers      %6d\n' "$transcript"

# The paste, in a pane of its own: the answers of N conversions, the last
# one N, pasted at once (tmux turns their line ends into Enter).
conversions=${PASTE:-200000}
awk -v n="$conversions" -f "$(dirname "$0")/sessionAnswers.awk" > "$work/paste"
tmux kill-session
out="$work/paste-out"
touch "$out"
tmux new-session -d -x 80 -y 25 \
  "cd '$work' && while [ ! -e go-paste ]; do sleep 0.02; done; '$program'; exec sleep 600"
tmux pipe-pane -o "cat >> '$out'"
touch "$work/go-paste"
waitFor 'Type J or G: ?$'
before=$(sent)
start=$(date +%s%N)
tmux load-buffer "$work/paste"
tmux paste-buffer
waitFor 'Please send' 600
finish=$(date +%s%N)
final_screen=$(tmux capture-pane -p | sed 's/ *$//' | awk 'NF { last = NR } { row[NR] = $0 } END { for (i = 1; i <= last; i++) print row[i] }' | wc -c)
echo "a paste of $conversions conversions ($(stat -c %s "$work/paste") bytes of keys):"
printf '  bytes sent to the terminal                   %11d\n' "$(( $(sent) - before ))"
printf '  line feeds among them                        %11d\n' \
  "$(tail -c +$((before + 1)) "$out" | tr -cd '\n' | wc -c)"
printf '  the final screen, as text                    %11d\n' "$final_screen"
printf '  wall time from the paste to the final screen %9d ms\n' "$(( (finish - start) / 1000000 ))"
