#!/usr/bin/env bash
# The Windows console host in a terminal, through wine: daycount.exe in a tmux
# pane of 80 x 25, a whole conversion typed with Backspace, the Left arrow and
# Esc among the keys, the pane and its cursor checked, and the terminal's
# mode (stty -g) the same after the end as before the start. Then a window 60
# columns wide (mode 1) and one 30 columns wide (refused, exit status 2).
#   consoleTmuxTest.sh path/to/daycount.exe [wine]
# Skips (status 77) without tmux or wine.
set -euo pipefail

exe=$1
wine=${2:-}
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed (apt-get install tmux)"
  exit 77
fi
if [[ -z "$wine" || ! -x "$wine" ]]; then
  wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
fi
if [[ ! -x "$wine" ]]; then
  echo "SKIP: wine is not installed (apt-get install wine64)"
  exit 77
fi
export WINEDEBUG=${WINEDEBUG:--all}

scratch=$(mktemp -d)
sockets=("daycount-console-$$" "daycount-narrow-$$" "daycount-tiny-$$" "daycount-short-$$"
  "daycount-break-$$")
socket=${sockets[0]}
tmuxIn() { tmux -L "$socket" -f /dev/null "$@"; }
cleanUp() {
  for socket in "${sockets[@]}"; do tmuxIn kill-server 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanUp EXIT

fail() {
  echo "FAILED: $*"
  echo "--- the pane:"
  tmuxIn capture-pane -p -t 0 | cat -n || true
  exit 1
}

# Waits until the pane holds `text` (fixed string), at most 30 s.
waitFor() {
  for _ in $(seq 300); do
    if tmuxIn capture-pane -p -t 0 | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "the pane never showed: $1"
}

# The pane's row (from 1), as the terminal shows it.
paneRow() { tmuxIn capture-pane -p -t 0 | sed -n "${1}p"; }
expectRow() {
  local shown
  shown=$(paneRow "$1")
  [[ "$shown" == "$2" ]] || fail "row $1 is '$shown', not '$2'"
}
expectCursor() {
  local cursor
  cursor=$(tmuxIn display -p -t 0 '#{cursor_y} #{cursor_x} #{cursor_flag}')
  [[ "$cursor" == "$1" ]] || fail "the cursor (row column shown, from 0) is '$cursor', not '$1'"
}

# A line of 75 A's, as a shell's command line or another program leaves the
# terminal: the console window is cleared before the first draw.
printf '%s\n' "stty -g > '$scratch/before'" \
  "printf 'A%.0s' {1..75}; echo" \
  "'$wine' '$exe'" \
  "echo \$? > '$scratch/status'" \
  "stty -g > '$scratch/after'" \
  "echo SESSION-OVER" \
  "sleep 600" > "$scratch/session.sh"
tmuxIn new-session -d -x 80 -y 25 "bash --norc --noprofile '$scratch/session.sh'"

waitFor "Type J or G: ?"
tmuxIn send-keys -t 0 x BSpace J Enter
waitFor "Day of the month (number, 1 to 31): ?"
tmuxIn send-keys -t 0 9 Left 1 Enter
waitFor "Month (number, 1 to 12): ?"
tmuxIn send-keys -t 0 7 7
waitFor "Month (number, 1 to 12): ? 77"
# A lone Esc: wine's console takes it as Esc once no other byte follows.
tmuxIn send-keys -t 0 Escape
sleep 1
tmuxIn send-keys -t 0 1 Enter
waitFor "Year AD or BC (number, 1 to 4800): ?"
tmuxIn send-keys -t 0 2000 Enter
waitFor "Indicate whether this is BC or AD"
tmuxIn send-keys -t 0 AD Enter
waitFor "Do you want to input another date? (Y/N)?"

expected=(
  "THE DAYCOUNT-MASTER (version 1.1)"
  ""
  "This program allows you to convert a Julian date into a Gregorian"
  "date, or the reverse."
  ""
  "Do you want to enter a Julian date or a Gregorian date? Type J or G: ? J"
  "Day of the month (number, 1 to 31): ? 1"
  "Month (number, 1 to 12): ? 1"
  "Year AD or BC (number, 1 to 4800): ? 2000"
  "Indicate whether this is BC or AD (enter AD or BC): ? AD"
  ""
  ""
  "************************************************"
  "Julian (d/m/y)    1 - 1 - 2000  AD is"
  "Gregorian (d/m/y)  14 - 1 - 2000  AD"
  "(Julian Day number is  2451558 )"
  "************************************************"
  ""
  "Do you want to input another date? (Y/N)?"
)
for i in "${!expected[@]}"; do expectRow $((i + 1)) "${expected[$i]}"; done
expectCursor "18 42 1"

tmuxIn send-keys -t 0 N Enter
waitFor "SESSION-OVER"
expectRow 21 "Goodbye!"
expectRow 22 "Please send any suggestions to: daycount@example.org (daycount maintainers)"
[[ "$(cat "$scratch/status")" == 0 ]] || fail "exit status $(cat "$scratch/status")"
cmp -s "$scratch/before" "$scratch/after" ||
  fail "the terminal's mode changed: $(cat "$scratch/before") -> $(cat "$scratch/after")"
# The shell goes on where the program's cursor stood, with the cursor shown.
expectRow 23 "SESSION-OVER"
expectCursor "23 0 1"

# 40 to 79 columns: mode 1, the texts wrapped at column 40.
socket=${sockets[1]}
tmuxIn new-session -d -x 60 -y 25 "'$wine' '$exe'; sleep 600"
waitFor "Type J or G: ?"
expectRow 3 "This program allows you to convert a Jul"
expectRow 4 "ian date into a Gregorian"
expectCursor "7 31 1"

# Narrower than 40 columns: refused before anything is drawn.
socket=${sockets[2]}
tmuxIn new-session -d -x 30 -y 25 "'$wine' '$exe'; echo EXIT=\$?; sleep 600"
waitFor "EXIT="
# wine's console breaks the long line over three rows of 30.
refusal=$(tmuxIn capture-pane -p -t 0 | head -n 3 | tr -d '\n')
[[ "$refusal" == "daycount: the terminal is 30 x 25; the program needs at least 40 columns" ]] ||
  fail "the refusal is '$refusal'"
waitFor "EXIT=2"

# 8 rows: the window follows the cursor. While the fifth answer is typed,
# the last row holds the era question (the grid's row 10) and the answer.
socket=${sockets[3]}
tmuxIn new-session -d -x 80 -y 8 "'$wine' '$exe'; echo EXIT=\$?; sleep 600"
waitFor "Type J or G: ?"
for answer in J 1 1 2000; do
  tmuxIn send-keys -t 0 "$answer" Enter
done
tmuxIn send-keys -t 0 AD
era="Indicate whether this is BC or AD (enter AD or BC): ? AD"
waitFor "$era"
expectRow 8 "$era"
expectRow 1 "This program allows you to convert a Julian date into a Gregorian"
expectCursor "7 ${#era} 1"
tmuxIn send-keys -t 0 Enter N Enter
waitFor "EXIT=0"
# The closing lines stay in view, the shell's output on the row after them
# (its own line end then scrolls the full window by one row).
expectRow 6 "Please send any suggestions to: daycount@example.org (daycount maintainers)"
expectRow 7 "EXIT=0"

# Ctrl+C ends the program as Ctrl+Break does: the console given back, the
# status the system gives a process its control event ends (0xC000013A,
# of which wine hands the shell the low byte, 58).
socket=${sockets[4]}
printf '%s\n' "stty -g > '$scratch/before-break'" \
  "'$wine' '$exe'" \
  "echo EXIT=\$?" \
  "stty -g > '$scratch/after-break'" \
  "sleep 600" > "$scratch/break.sh"
tmuxIn new-session -d -x 80 -y 25 "bash --norc --noprofile '$scratch/break.sh'"
waitFor "Type J or G: ?"
tmuxIn send-keys -t 0 G
waitFor "Type J or G: ? G"
tmuxIn send-keys -t 0 C-c
waitFor "EXIT="
expectRow 6 "Do you want to enter a Julian date or a Gregorian date? Type J or G: ? G"
expectRow 7 "EXIT=58"
cmp -s "$scratch/before-break" "$scratch/after-break" ||
  fail "the terminal's mode changed after Ctrl+C"

echo "console session in tmux under wine: pane, cursor, terminal mode, the narrow and short windows and Ctrl+C as expected"
