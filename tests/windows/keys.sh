#!/usr/bin/env bash
# The console-control keys of the Windows build in a console under wine against the POSIX
# build's in a terminal: Ctrl+C stops the run with "*Break*" and the key prompt (status 130),
# Ctrl+S holds the run until a key, Ctrl+P turns the printer echo on (no printer: 24; a printer
# the wine prefix maps to a file: the echo lands there, and so does a report named PRN), and a
# storm of keys, read and dropped, leaves the break behind it whole.
#
# keys.sh POSIX_VELTO WINDOWS_VELTO_EXE WINE_EMULATOR...
set -euo pipefail

source "$(dirname "$0")/lib.sh"
command -v tmux >/dev/null || { echo "no tmux: skipped"; exit 77; }

# Each case: the keys sent once "Work Completed" shows, what must show then, the key that
# ends the wait, and the exit status.
# A key that stops the run (Ctrl+C, or Ctrl+P without a printer): the screen at the key prompt.
stopping_key_case() {
  local s=$1 key=$2
  wait_for "$s" "Work Completed"
  tmux -S "$socket" send-keys -t "$s" "$key"
  wait_for "$s" "Hit any key to return to system"
  sleep 0.2
  screen "$s" >"$work/$s.screen"
  tmux -S "$socket" send-keys -t "$s" x
  wait_for "$s" ""
}
break_case() { stopping_key_case "$1" C-c; }
hold_case() {
  local s=$1
  wait_for "$s" "Work Completed"
  tmux -S "$socket" send-keys -t "$s" C-s
  # The hold begins after the pause: the farewell must not come while it lasts.
  sleep 3
  if shows "$s" "Thank You"; then echo "$s: Ctrl+S did not hold the run" >"$work/$s.screen"; fi
  screen "$s" >>"$work/$s.screen"
  tmux -S "$socket" send-keys -t "$s" y
  wait_for "$s" ""
}
echo_case() { stopping_key_case "$1" C-p; }
# A storm of keys while the run pauses: letters by the hundred and Ctrl+P in pairs (the echo
# ends off), then Ctrl+C. The keys are read and dropped, the echo turned on and off again, and
# the break stops the run as alone.
storm_case() {
  local s=$1 i
  wait_for "$s" "Work Completed"
  for ((i = 0; i < 20; i++)); do
    tmux -S "$socket" send-keys -t "$s" -l "abcdefghijklmnopqrstuvwxyz0123456789"
    tmux -S "$socket" send-keys -t "$s" C-p C-p
  done
  stopping_key_case "$s" C-c
}

cases=(break hold echo storm)
expected_status=([0]="exit 130" [1]="exit 0" [2]="exit 24" [3]="exit 130")
# One case at a time, both builds at once.
for c in "${cases[@]}"; do
  small_board "$c-posix"
  small_board "$c-windows"
  start "$c-posix" "$posix_velto"
  start "$c-windows" "${wine_run[@]}" "$windows_velto"
  "${c}_case" "$c-posix" &
  "${c}_case" "$c-windows" &
  wait
done

failed=0
for ((i = 0; i < ${#cases[@]}; i++)); do
  c=${cases[i]}
  for build in posix windows; do
    status=$(cat "$work/$c-$build/status" 2>/dev/null || echo "no end")
    if [[ $status != "${expected_status[i]}" ]]; then
      echo "$c, $build: $status, not ${expected_status[i]}"
      failed=1
    fi
  done
  # The failure report's address is the same in both builds; the screens must be too.
  if ! diff "$work/$c-posix.screen" "$work/$c-windows.screen"; then
    echo "$c: the screens differ (< POSIX, > Windows)"
    failed=1
  fi
done
# Without a printer, standard error names the device once, as Windows users name it.
if ! shows echo-windows "velto: PRN: cannot be opened or is not ready"; then
  echo "echo, windows: standard error does not name PRN:"
  screen echo-windows
  failed=1
fi
# The Windows build's printer echo reaching a printer: PRN is LPT1, which the wine prefix's
# dosdevices link to a file. The farewell is echoed; the run ends normally.
prefix=
for word in "${wine_run[@]}"; do [[ $word == WINEPREFIX=* ]] && prefix=${word#WINEPREFIX=}; done
if [[ -n $prefix ]]; then
  small_board printer
  : >"$work/printer/lpt1"
  ln -sfn "$work/printer/lpt1" "$prefix/dosdevices/lpt1"
  start printer "${wine_run[@]}" "$windows_velto"
  wait_for printer "Work Completed"
  tmux -S "$socket" send-keys -t printer C-p
  wait_for printer ""
  if [[ $(cat "$work/printer/status") != "exit 0" ]] ||
    ! cmp -s "$work/printer/lpt1" <(printf '\r\nThank You For Using VELTO\r\n'); then
    echo "printer echo: $(cat "$work/printer/status"), the printer got:"
    cat -A "$work/printer/lpt1"
    failed=1
  fi
  # A report named PRN (the DOS habit) is printed: the whole block reaches the printer.
  : >"$work/printer/lpt1"
  status=0
  (cd "$work/printer" && setsid -w "${wine_run[@]}" "$windows_velto" '..\FILES.BBS' UPLOADS prn.txt \
    </dev/null >/dev/null 2>"$work/printer/stderr") || status=$?
  rm -f "$prefix/dosdevices/lpt1"
  if ((status != 0)) || ! grep -q $'^NEW.ZIP ' "$work/printer/lpt1" ||
    ! grep -q '^Report Completed - ' "$work/printer/lpt1" || [[ -e $work/printer/UPLOADS/PRN.TXT ]]; then
    echo "report PRN: status $status, the printer got:"
    cat -A "$work/printer/lpt1" "$work/printer/stderr"
    failed=1
  fi
fi

echo "--- the Windows build after Ctrl+C:"
cat "$work/break-windows.screen"
((failed == 0)) && echo "the same keys"
exit "$failed"
