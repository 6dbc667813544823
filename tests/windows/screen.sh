#!/usr/bin/env bash
# The Windows build's screen in a console at 80x25 (wine gives one in a tmux pane) against the
# POSIX build's in a terminal of the same size: the same rows during the first pause ("Work
# Completed"), during the second (the farewell), and after the end (cleared). The two pauses
# are measured and shown, not asserted.
#
# screen.sh POSIX_VELTO WINDOWS_VELTO_EXE WINE_EMULATOR...
set -euo pipefail

source "$(dirname "$0")/lib.sh"
command -v tmux >/dev/null || { echo "no tmux: skipped"; exit 77; }

for build in posix windows; do small_board "$build" ONE.ZIP TWO.ZIP NEW.ARC; done
start posix "$posix_velto"
start windows "${wine_run[@]}" "$windows_velto"

# Both builds go through the phases at the same pace; each is watched as its phases come.
phases=("Work Completed" "Thank You For Using VELTO" "")
watch() {
  local build=$1 started now
  started=$(date +%s.%N)
  for ((p = 0; p < ${#phases[@]}; p++)); do
    wait_for "$build" "${phases[p]}" || return 1
    now=$(date +%s.%N)
    screen "$build" >"$work/$build.phase$p"
    echo "$build phase $p (${phases[p]:-end}) at $(awk "BEGIN { print $now - $started }") s"
  done
}
watch posix >"$work/posix.log" &
watch windows >"$work/windows.log" &
wait
cat "$work/posix.log" "$work/windows.log"

failed=0
for ((p = 0; p < ${#phases[@]}; p++)); do
  if ! diff "$work/posix.phase$p" "$work/windows.phase$p"; then
    echo "phase $p (${phases[p]:-end}): the screens differ (< POSIX, > Windows)"
    failed=1
  fi
done
# The first pause's screen as it must stand: banner, arguments, the message at row 15.
expected_rows=(
  [1]="                  Trovant To RBBS Files Directory"
  [3]="                            Version 1.01 - 05/15/90"
  [8]="Checking DOS Directory          - UPLOADS"
  [9]="To RBBS Files Directory Listing - ..\\FILES.BBS"
  [10]="Output File                     - ..\\NEW.TXT"
  [15]="                               Work Completed"
)
for row in "${!expected_rows[@]}"; do
  shown=$(sed -n "${row}p" "$work/windows.phase0")
  if [[ $shown != "${expected_rows[row]}" ]]; then
    echo "row $row shows \"$shown\", not \"${expected_rows[row]}\""
    failed=1
  fi
done
grep -qx "Thank You For Using VELTO" <(sed -n 18p "$work/windows.phase1") ||
  { echo "row 18 of the farewell: $(sed -n 18p "$work/windows.phase1")"; failed=1; }
for build in posix windows; do
  [[ $(cat "$work/$build/status") == "exit 0" ]] ||
    { echo "$build: $(cat "$work/$build/status")"; failed=1; }
done
echo "--- the Windows build's first pause:"
cat "$work/windows.phase0"
((failed == 0)) && echo "the same screens"
exit "$failed"
