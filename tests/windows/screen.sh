#!/usr/bin/env bash
# The Windows build's screen in a console at 80x25 (wine gives one in a tmux pane) against the
# POSIX build's in a terminal of the same size: the same rows during the first pause ("Work
# Completed"), during the second (the farewell), and after the end (cleared). The two pauses
# are measured and shown, not asserted.
#
# screen.sh POSIX_VELTO WINDOWS_VELTO_EXE WINE_EMULATOR...
set -euo pipefail

posix_velto=$(realpath "$1")
windows_velto=$(realpath "$2")
shift 2
wine_run=("$@")
[[ -x $posix_velto ]] || { echo "no POSIX build at $posix_velto: skipped"; exit 77; }
command -v tmux >/dev/null || { echo "no tmux: skipped"; exit 77; }

work=$(mktemp -d)
socket=velto-windows-screen-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export TZ=UTC

for build in posix windows; do
  mkdir -p "$work/$build/UPLOADS"
  for name in ONE.ZIP TWO.ZIP NEW.ARC; do echo data >"$work/$build/UPLOADS/$name"; done
  printf 'ONE.ZIP  5  01-01-90  listed\r\n' >"$work/$build/FILES.BBS"
done

# Starts a build in a session of its own at 80x25; the pane stays open after the end.
start() {
  local build=$1
  shift
  local command
  printf -v command '%q ' "$@" '..\FILES.BBS' UPLOADS '..\NEW.TXT'
  tmux -L "$socket" new-session -d -s "$build" -x 80 -y 25 -c "$work/$build" \
    "$command; echo \"exit \$?\" >$work/$build/status; sleep 600"
}

# Waits (at most 60 s) until the pane shows `text` or, for "", the end of the run.
wait_for() {
  local build=$1 text=$2
  for ((i = 0; i < 3000; i++)); do
    if [[ -z $text ]]; then
      [[ -e $work/$build/status ]] && return 0
    elif tmux -L "$socket" capture-pane -p -t "$build" | grep -qF -- "$text"; then
      return 0
    fi
    sleep 0.02
  done
  echo "$build: \"$text\" never came"
  tmux -L "$socket" capture-pane -p -t "$build"
  return 1
}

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
    tmux -L "$socket" capture-pane -p -t "$build" >"$work/$build.phase$p"
    echo "$build phase $p (${phases[p]:-end}) at $(echo "$now - $started" | bc) s"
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
