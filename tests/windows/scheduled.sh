#!/usr/bin/env bash
# The nightly task's action as the documents give it, under wine:
#   cmd /c "velto.exe LISTING DIRECTORY REPORT >>VELTO.LOG 2>&1 <NUL"
# run in a console (a tmux pane: a console as Windows may give a task, shown or hidden) and
# without one. A failure waits for no key, its failure report and its line on standard error
# land in the log, and cmd's status is velto's; a run that succeeds writes its report and
# nothing to the log.
#
# scheduled.sh WINDOWS_VELTO_EXE WINE_EMULATOR...   (no POSIX build needed)
set -euo pipefail

source "$(dirname "$0")/lib.sh" - "$@"
command -v tmux >/dev/null || { echo "no tmux: skipped"; exit 77; }

failed=0
# Windows' names of a path of this test.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
exe=$(windows_path "$windows_velto")

# task SESSION LISTING: the action on the board $work/SESSION (its UPLOADS and its listing as
# small_board makes them), its log $work/SESSION/VELTO.LOG, its status in $work/SESSION/status.
task_line() {
  local board=$work/$1
  printf '%s %s %s %s >>%s 2>&1 <NUL' "$exe" "$(windows_path "$board/$2")" \
    "$(windows_path "$board/UPLOADS")" "$(windows_path "$board/NEW.TXT")" \
    "$(windows_path "$board/VELTO.LOG")"
}

# In a console: the pane's run must end with no key sent.
small_board console
printf -v command '%q ' "${wine_run[@]}" cmd /c "$(task_line console NOSUCH.BBS)"
tmux -S "$socket" new-session -d -s console -x 80 -y 25 -c "$work/console" \
  "$command; echo \"exit \$?\" >$work/console/status; sleep 600"
wait_for console "" || failed=1
log=$work/console/VELTO.LOG
[[ $(cat "$work/console/status" 2>/dev/null) == "exit 53" ]] ||
  { echo "in a console: $(cat "$work/console/status" 2>/dev/null), not exit 53"; failed=1; }
if shows console "Hit any key"; then echo "in a console: the key prompt was shown"; failed=1; fi
grep -qF "File not found in line 1 of module VELTO    at address" "$log" ||
  { echo "in a console: no failure report in the log:"; cat -A "$log"; failed=1; }
grep -qF "velto: $(windows_path "$work/console/NOSUCH.BBS"): listing not found" "$log" ||
  { echo "in a console: no line of standard error in the log:"; cat -A "$log"; failed=1; }
if grep -qF "Hit any key" "$log"; then echo "in a console: a key prompt in the log"; failed=1; fi

# Without a console: a failure as in one, and a run that succeeds.
small_board detached
task_status() {
  local status=0
  (cd "$work/detached" && setsid -w "${wine_run[@]}" cmd /c "$(task_line detached "$1")" \
    </dev/null >/dev/null 2>&1) || status=$?
  echo "$status"
}
log=$work/detached/VELTO.LOG
[[ $(task_status NOSUCH.BBS) == 53 ]] || { echo "without a console: not status 53"; failed=1; }
grep -qF "File not found in line 1 of module VELTO" "$log" ||
  { echo "without a console: no failure report in the log:"; cat -A "$log"; failed=1; }
: >"$log"
[[ $(task_status FILES.BBS) == 0 ]] || { echo "without a console: a good run not status 0"; failed=1; }
[[ ! -s $log ]] || { echo "without a console: a good run wrote to the log:"; cat -A "$log"; failed=1; }
grep -q '^NEW.ZIP ' "$work/detached/NEW.TXT" 2>/dev/null ||
  { echo "without a console: no report line for NEW.ZIP"; failed=1; }

((failed == 0)) && echo "the nightly task's action: no key prompt, the failure in the log"
exit "$failed"
