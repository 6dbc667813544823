#!/usr/bin/env bash
# A board run's screen in a console at 80x25 under wine against the POSIX build's in a terminal
# of the same size: the banner once, the board file's and the report's rows, the progress row
# at the end of the areas ("Area 3 of 3 - THREE ... Areas Done 3 - Files 6"), "Work
# Completed"; then Ctrl+C in the first pause ends the run with "*Break*" (status 130), the
# report already whole, so that no pause is waited out. The screens must be the same, and so
# must the reports' bytes, dates, times and the board's folder aside.
#
# board_screen.sh POSIX_VELTO WINDOWS_VELTO_EXE WINE_EMULATOR...
set -euo pipefail

source "$(dirname "$0")/lib.sh"
command -v tmux >/dev/null || { echo "no tmux: skipped"; exit 77; }

# The same board for each build: three areas over two directories, their paths relative to
# the board file's folder.
board() {
  local where=$work/$1
  mkdir -p "$where/U1" "$where/U2"
  echo one >"$where/U1/A.ZIP"
  echo two >"$where/U2/B.ZIP"
  echo old >"$where/U2/OLD.ZIP"
  printf 'OLD.ZIP  4  01-01-90  listed\r\n' >"$where/L.BBS"
  printf 'ONE    L.BBS  U1\r\nTWO    L.BBS  U2\r\nTHREE  L.BBS  U1  U2\r\n' >"$where/BOARD.TXT"
}
start_board() {
  local session=$1
  shift
  local command
  printf -v command '%q ' "$@" --areas BOARD.TXT NEW.TXT
  tmux -S "$socket" new-session -d -s "$session" -x 80 -y 25 -c "$work/$session" \
    "$command; echo \"exit \$?\" >$work/$session/status; sleep 600"
}
# Waits for the first pause, keeps its screen, breaks the run and answers its key prompt.
watch() {
  local s=$1
  wait_for "$s" "Work Completed" || return 1
  sleep 0.2
  screen "$s" >"$work/$s.pause"
  tmux -S "$socket" send-keys -t "$s" C-c
  wait_for "$s" "Hit any key to return to system" || return 1
  tmux -S "$socket" send-keys -t "$s" x
  wait_for "$s" ""
}

for build in posix windows; do board "$build"; done
start_board posix "$posix_velto"
start_board windows "${wine_run[@]}" "$windows_velto"
watch posix &
watch windows &
wait

failed=0
if ! diff "$work/posix.pause" "$work/windows.pause"; then
  echo "the screens in the first pause differ (< POSIX, > Windows)"
  failed=1
fi
expected_rows=(
  [1]="                  Trovant To RBBS Files Directory"
  [3]="                            Version 1.01 - 05/15/90"
  [8]="Board Areas                     - BOARD.TXT"
  [9]="Output File                     - NEW.TXT"
  [13]="Area 3 of 3 - THREE                     Areas Done 3 - Files 6"
  [15]="                               Work Completed"
)
for row in "${!expected_rows[@]}"; do
  shown=$(sed -n "${row}p" "$work/windows.pause")
  [[ $shown == "${expected_rows[row]}" ]] ||
    { echo "row $row shows \"$shown\", not \"${expected_rows[row]}\""; failed=1; }
done
# The banner once.
[[ $(grep -c "Trovant To RBBS" "$work/windows.pause") == 1 ]] ||
  { echo "the banner is not shown once"; failed=1; }
for build in posix windows; do
  [[ $(cat "$work/$build/status" 2>/dev/null) == "exit 130" ]] ||
    { echo "$build: $(cat "$work/$build/status" 2>/dev/null || echo "no end"), not exit 130"; failed=1; }
  # The break came in the closing pause, after the report was whole: the areas' four blocks
  # and the board block.
  [[ $(grep -c '^DOS Directory' "$work/$build/NEW.TXT") == 4 &&
    $(grep -c '^Board Areas' "$work/$build/NEW.TXT") == 1 ]] ||
    { echo "$build: not the areas' four blocks and the board block"; failed=1; }
done
# The same report bytes from both builds, the runs' dates and times aside and the board's
# folder in the header's paths (each build's own full path of it, /TMP/... and Z:\TMP\...).
masked() {
  sed -E -e 's/^[0-9]{2}-[0-9]{2}-[0-9]{4}    [0-9]{2}:[0-9]{2}:[0-9]{2}\r$/(date and time)\r/' \
    -e 's/^(Report Completed - ).*\r$/\1(date and time)\r/' \
    -e 's#^(DOS Directory  |To RBBS File D)(.* - ).*[/\\](POSIX|WINDOWS)[/\\]#\1\2(board folder)#' \
    "$1"
}
if ! cmp -s <(masked "$work/posix/NEW.TXT") <(masked "$work/windows/NEW.TXT"); then
  echo "the board's reports differ (< POSIX, > Windows)"
  diff <(masked "$work/posix/NEW.TXT" | cat -A) <(masked "$work/windows/NEW.TXT" | cat -A) || true
  failed=1
fi
echo "--- the Windows build's first pause:"
cat "$work/windows.pause"
((failed == 0)) && echo "the same board screens"
exit "$failed"
