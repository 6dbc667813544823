# shellcheck shell=bash disable=SC2034  # CLEANUP_PIDS and the like are read by lib.sh
# Termination signals in the middle of a walk, detached and in a terminal, job control's stop
# of a detached run, and the terminal going away while the stop waits for a key.

readonly WALK_FILES=100000

# A board of many files and an empty listing outside it: every file gets an entry line.
make_walk_board() {
  make_work
  make_walk_files "$WORK/board" "$WALK_FILES"
  : >"$WORK/EMPTY.LST"
  REPORT=$WORK/R.TXT
}

# Holds the run stopped once entry lines have reached the report, and keeps what the report
# holds at that moment in $WORK/before-signal.
stop_mid_walk() {
  local pid=$1
  wait_until 60 "entry lines in the report" larger_than "$REPORT" 1024
  kill -STOP "$pid"
  cp "$REPORT" "$WORK/before-signal"
  if grep -q "Report Completed" "$WORK/before-signal"; then fail "the walk ended before it was stopped"; fi
  return 0
}

# After a signal: the header, then whole entry lines for the first files in name order, every
# line written before the signal kept, and no footer.
expect_cut_report() {
  local kept lines
  kept=$(stat -c %s "$WORK/before-signal")
  cmp -s -n "$kept" "$WORK/before-signal" "$REPORT" || fail "a line written before the signal changed"
  if grep -q "Report Completed" "$REPORT"; then fail "the report has a footer"; fi
  [[ $(tail -c 2 "$REPORT" | od -An -c | tr -d ' ') == '\r\n' ]] || fail "the last line is cut"
  lines=$(($(wc -l <"$REPORT") - 5))
  ((lines > 0)) || fail "no entry line"
  cmp -s <(tail -n +6 "$REPORT" | cut -c 1-12) <(ls "$WORK/board" | LC_ALL=C sort | head -n "$lines") ||
    fail "the entry lines are not the first files in order"
  [[ $(grep -c $'\r$' "$REPORT") -eq $((lines + 5)) ]] || fail "a line without its CR"
  note "signalled after $((kept)) bytes; the report keeps the header and $lines whole entry lines"
}

signal_detached() {
  local signal=$1 code=$2
  make_walk_board
  # A job the shell starts in the background ignores SIGINT: the run gets it as from a shell.
  setsid env --default-signal=INT "$WORK/velto" "$WORK/EMPTY.LST" "$WORK/board" "$REPORT" \
    </dev/null >"$WORK/out" 2>"$WORK/err" &
  local pid=$!
  CLEANUP_PIDS=$pid
  stop_mid_walk "$pid"
  kill "-$signal" "$pid"
  kill -CONT "$pid"
  RC=0
  wait "$pid" || RC=$?
  [[ $RC -eq $code ]] || fail "exit code $RC, expected $code"
  [[ $(cat "$WORK/out") == "*Break*"$'\r' ]] || fail "standard output: $(cat -v "$WORK/out")"
  [[ ! -s $WORK/err ]] || fail "standard error: $(cat "$WORK/err")"
  expect_cut_report
}

case_sigterm_walk() { signal_detached TERM 143; }
case_sighup_walk() { signal_detached HUP 129; }
# SIGINT is the break: without a terminal no key prompt ends its line, so "*Break*" does.
case_sigint_walk() { signal_detached INT 130; }

# Job control's stop sent to a detached run: no shell can continue it (its process group is
# orphaned), so the system discards the stop and the run goes on to its normal end.
case_sigtstp_detached() {
  make_walk_board
  setsid "$WORK/velto" "$WORK/EMPTY.LST" "$WORK/board" "$REPORT" </dev/null >"$WORK/out" \
    2>"$WORK/err" &
  local pid=$!
  CLEANUP_PIDS=$pid
  wait_until 60 "entry lines in the report" larger_than "$REPORT" 1024
  kill -TSTP "$pid"
  RC=0
  wait "$pid" || RC=$?
  [[ $RC -eq 0 ]] || fail "exit code $RC, expected 0; output: $(cat -v "$WORK/out")"
  [[ ! -s $WORK/out && ! -s $WORK/err ]] || fail "output: $(cat -v "$WORK/out" "$WORK/err")"
  grep -q "Report Completed" "$REPORT" || fail "no footer"
  [[ $(($(wc -l <"$REPORT") - 8)) -eq $WALK_FILES ]] || fail "not every file once in the report"
}

# --- In a terminal: tmux at 80 by 25. ---

need_tmux() {
  command -v tmux >/dev/null || skip "no tmux"
}

# Starts `inner` (a bash script in $WORK) in a detached tmux session named "faults", on a
# server of its own whose socket lies in $WORK (and goes with it).
start_in_tmux() {
  TMUX_SOCKET=$WORK/tmux.socket
  TERM=xterm tmux -S "$TMUX_SOCKET" -f /dev/null new-session -d -s faults -x 80 -y 25 \
    "bash $WORK/$1"
}

# The inner script: notes the terminal's settings, runs velto in the foreground through a
# shell that leaves its pid, notes the exit code and the settings after.
write_inner() {
  local name=$1 ignore_hangup=$2
  shift 2
  {
    echo 'cd "$1"'
    [[ $ignore_hangup == ignore-hangup ]] && echo "trap '' HUP"
    echo 'stty -g >stty.before'
    echo 'sh -c '\''echo $$ >pid; exec ./velto "$@"'\'' sh '"$*"
    echo 'echo $? >rc.tmp'
    echo 'stty -g >stty.after'
    echo 'mv rc.tmp rc'
  } >"$WORK/$name"
}

signal_in_tmux() {
  local signal=$1 code=$2
  need_tmux
  make_walk_board
  write_inner inner.sh keep-hangup "$WORK/EMPTY.LST" "$WORK/board" "$REPORT"
  start_in_tmux "inner.sh $WORK"
  wait_until 30 "the run to start" test -s "$WORK/pid"
  local pid tty
  pid=$(cat "$WORK/pid")
  stop_mid_walk "$pid"
  tty=$(tmux -S "$TMUX_SOCKET" display -p -t faults '#{pane_tty}')
  [[ $(stty -g <"$tty") != $(cat "$WORK/stty.before") ]] || fail "the run did not set the terminal"
  kill "-$signal" "$pid"
  kill -CONT "$pid"
  wait_until 30 "the run to end" test -e "$WORK/rc"
  [[ $(cat "$WORK/rc") -eq $code ]] || fail "exit code $(cat "$WORK/rc"), expected $code"
  cmp -s "$WORK/stty.before" "$WORK/stty.after" ||
    fail "terminal settings $(cat "$WORK/stty.after"), were $(cat "$WORK/stty.before")"
  expect_cut_report
}

case_sigterm_tmux() { signal_in_tmux TERM 143; }
case_sighup_tmux() { signal_in_tmux HUP 129; }

# The stop waits for a key after a missing listing; then the terminal is closed. The wait must
# sleep, not spin, and the process must end.
hangup_in_key_wait() {
  local ignore_hangup=$1
  need_tmux
  make_work
  mkdir "$WORK/board"
  write_inner inner.sh "$ignore_hangup" MISSING.LST "$WORK/board" "$WORK/R.TXT"
  start_in_tmux "inner.sh $WORK"
  wait_until 30 "the key prompt" bash -c "tmux -S $TMUX_SOCKET capture-pane -p -t faults |
    grep -q 'Hit any key to return to system'"
  local pid ticks
  pid=$(cat "$WORK/pid")
  ticks=$(cpu_ticks "$pid")
  for _ in 1 2 3 4 5; do
    [[ $(ps -o stat= -p "$pid") == S* ]] || fail "the key wait is not asleep: $(ps -o stat= -p "$pid")"
    sleep 0.1
  done
  note "CPU time during the key wait: $(($(cpu_ticks "$pid") - ticks)) ticks in 0.5 s"
  tmux -S "$TMUX_SOCKET" kill-session -t faults
  wait_until 5 "the process to end after the terminal closed" process_gone "$pid"
}

case_hangup_in_key_wait() { hangup_in_key_wait keep-hangup; }

# With SIGHUP ignored the run never hears of the hangup: the read of the key must end it.
case_hangup_in_key_wait_signal_ignored() {
  hangup_in_key_wait ignore-hangup
  wait_until 5 "the exit code" test -e "$WORK/rc"
  [[ $(cat "$WORK/rc") -eq 53 ]] || fail "exit code $(cat "$WORK/rc"), expected 53"
}

# Started in the background of an interactive shell (job control on), the run is not the
# terminal's foreground job: the terminal's settings stay the shell's all through the run. Once
# its block is complete the run is in its pauses, on the screen: a signal ends it there.
case_background_run_keeps_terminal() {
  need_tmux
  make_work
  mkdir "$WORK/board"
  : >"$WORK/board/EMPTY.LST"
  {
    echo 'cd "$1"; set -m'
    echo 'stty -g >stty.before'
    echo './velto EMPTY.LST "$1/board" R.TXT &'
    echo 'until grep -q "Report Completed" board/R.TXT 2>/dev/null; do sleep 0.02; done'
    echo 'stty -g >stty.during'
    echo 'kill -TERM $!; wait $!; echo $? >rc.tmp; stty -g >stty.after; mv rc.tmp rc'
  } >"$WORK/inner.sh"
  start_in_tmux "inner.sh $WORK"
  wait_until 30 "the run to end" test -e "$WORK/rc"
  [[ $(cat "$WORK/rc") -eq 143 ]] || fail "exit code $(cat "$WORK/rc"), expected 143"
  cmp -s "$WORK/stty.before" "$WORK/stty.during" ||
    fail "a background run changed the terminal: $(cat "$WORK/stty.during")"
  cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "terminal settings changed after the run"
  grep -q "Report Completed" "$WORK/board/R.TXT" || fail "no complete report block"
}

# A failure report written into a pipe whose reader has gone fails as a write: the run still
# ends with the error's number rather than being killed by SIGPIPE (141).
case_failure_report_into_closed_pipe() {
  make_work
  mkdir "$WORK/board"
  RC=0
  python3 -c '
import os, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
sys.exit(subprocess.call(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=writer,
                         start_new_session=True))
' "$WORK/velto" MISSING.LST "$WORK/board" R.TXT 2>"$WORK/err" || RC=$?
  [[ $RC -eq 53 ]] || fail "exit code $RC, expected 53"
  [[ $(cat "$WORK/err") == "velto: MISSING.LST: listing not found" ]] ||
    fail "standard error: $(cat "$WORK/err")"
}
