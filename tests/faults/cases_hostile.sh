# shellcheck shell=bash disable=SC2034  # CLEANUP_PIDS and the like are read by lib.sh
# Hostile setups: an upload directory that strangers write, look-alike names, endless inputs,
# signals while the run waits, a full disk, kills, and files that change under the run. Each
# row checks the exit code, the line on standard error, and that no file but the intended
# report changed. Rows that need a second user run as root, with the stranger as user 65534.

# The scratch board: $UP, world-writable and sticky like an upload folder, holding FOO.ZIP
# (listed) and UPLOAD.ZIP, and the sysop's listing files.bbs; $REPORTS, the sysop's own folder;
# $SECRET/notes, a file of root's (or of the user's) that no run may touch.
make_hostile() {
  make_work
  UP=$WORK/up
  REPORTS=$WORK/reports
  SECRET=$WORK/secret
  mkdir -p "$UP" "$REPORTS" "$SECRET"
  chmod 1777 "$UP"
  chmod 755 "$REPORTS"
  chmod 700 "$SECRET"
  printf 'root notes\r\n\032 and more after the Ctrl-Z\r\n' >"$SECRET/notes"
  chmod 600 "$SECRET/notes"
  touch "$UP/FOO.ZIP" "$UP/UPLOAD.ZIP"
  printf 'FOO.ZIP      0  01-01-90  Listed\r\n' >"$UP/files.bbs"
  REPORT=$REPORTS/R.TXT
}

need_two_users() {
  [[ $(id -u) -eq 0 ]] || skip "needs root to act as a second user (uid $NOBODY)"
}

# Runs the command as the stranger, user 65534.
as_stranger() {
  setpriv --reuid="$NOBODY" --regid="$NOBODY" --clear-groups "$@"
}

# Every file, folder and link under the scratch folder but the run's and the test's own files
# and the one path given: type, owner, mode, links, size, link target, and a digest of each
# file that holds bytes (an empty file's size says all of it: the boards of many files are
# empty files).
snapshot() {
  local except=${1:-/nothing}
  (
    cd "$WORK" || exit 1
    local own=(\( -name velto -o -name 'out*' -o -name 'err*' -o -name 'snap.*' -o
      -name before-signal \) -prune -o ! -path "./${except#"$WORK"/}")
    find . -mindepth 1 "${own[@]}" -printf '%p %y %U %m %n %s %l\n'
    find . -mindepth 1 "${own[@]}" -type f -size +0c -exec sha256sum {} +
  ) | sort >"$WORK/snap.$2"
}

before() { snapshot "${1:-}" before; }

# Nothing under the scratch folder changed since `before`, but the one path given there.
expect_nothing_else_changed() {
  snapshot "${1:-}" after
  diff "$WORK/snap.before" "$WORK/snap.after" >&2 || fail "a file outside the report changed"
}

# The run stopped with `number` and a failure report on standard output, and standard error
# holds exactly one line matching the extended regular expression.
expect_refused() {
  local number=$1 pattern=$2
  [[ $RC -eq $number ]] || fail "exit code $RC, expected $number; $(cat -v "$WORK/out" "$WORK/err")"
  grep -q 'in line [0-9]* of module VELTO' "$WORK/out" || fail "no failure report: $(cat -v "$WORK/out")"
  [[ $(wc -l <"$WORK/err") -eq 1 ]] || fail "standard error is not one line: $(cat -v "$WORK/err")"
  grep -Eq "^velto: $pattern\$" "$WORK/err" || fail "standard error: $(cat "$WORK/err")"
  note "$(cat "$WORK/err")"
}

expect_no_error_line() {
  [[ ! -s $WORK/err ]] || fail "standard error: $(cat "$WORK/err")"
}

expect_done() {
  [[ $RC -eq 0 ]] || fail "exit code $RC: $(cat -v "$WORK/out" "$WORK/err")"
  [[ ! -s $WORK/err ]] || fail "standard error: $(cat "$WORK/err")"
  grep -q "Report Completed" "$1" || fail "no complete block in $1"
}

# --- Links, planted files and look-alikes in the upload folder. ---

# A stranger's link named like the report leads to root's file: refused, the file untouched.
case_hostile_planted_link() {
  need_two_users
  make_hostile
  as_stranger ln -s "$SECRET/notes" "$UP/NEW.TXT"
  before
  run_velto files.bbs "$UP" NEW.TXT
  expect_refused 75 "$UP/NEW.TXT: refused: a link owned by user $NOBODY in a directory others can write"
  expect_nothing_else_changed
}

# The same link in small letters is found ignoring case, and refused all the same.
case_hostile_planted_link_small_letters() {
  need_two_users
  make_hostile
  as_stranger ln -s "$SECRET/notes" "$UP/new.txt"
  before
  run_velto files.bbs "$UP" NEW.TXT
  expect_refused 75 "$UP/new.txt: refused: a link owned by user $NOBODY in a directory others can write"
  expect_nothing_else_changed
}

# The user's own link in the upload folder is followed to the report it names.
case_hostile_own_link_followed() {
  make_hostile
  ln -s "$REPORT" "$UP/NEW.TXT"
  before "$REPORT"
  run_velto files.bbs "$UP" NEW.TXT
  expect_done "$REPORT"
  grep -q '^UPLOAD.ZIP' "$REPORT" || fail "the block does not name UPLOAD.ZIP"
  expect_nothing_else_changed "$REPORT"
}

# A report file a stranger put there is not written to.
case_hostile_planted_report() {
  need_two_users
  make_hostile
  as_stranger sh -c "printf 'THEIRS\r\n' >'$UP/NEW.TXT'; chmod 666 '$UP/NEW.TXT'"
  before
  run_velto files.bbs "$UP" NEW.TXT
  expect_refused 75 "$UP/NEW.TXT: refused: owned by user $NOBODY in a directory others can write"
  expect_nothing_else_changed
}

# A second hard link to a report in the upload folder could be anyone's file: refused.
case_hostile_report_with_two_links() {
  make_hostile
  printf 'OLD\r\n' >"$REPORT"
  ln "$REPORT" "$UP/NEW.TXT"
  before
  run_velto files.bbs "$UP" NEW.TXT
  expect_refused 75 "$UP/NEW.TXT: refused: a report with 2 hard links in a directory others can write"
  expect_nothing_else_changed
}

# A stranger's fifo or device under the report's or the listing's name, in the upload folder
# or in a folder the stranger owns: refused before any open that could wait on it, at once,
# with 75 and its line, and nothing written. Rows: where (up: the sticky upload folder, own:
# a folder of the stranger's that nobody else may write), what (fifo, device), which name.
case_hostile_planted_fifo_or_device() {
  need_two_users
  local rows=(
    "up fifo report" "up fifo listing" "up device report" "up device listing"
    "own fifo report" "own fifo listing" "own device report"
  )
  local row where what which dir name listing report
  for row in "${rows[@]}"; do
    read -r where what which <<<"$row"
    make_hostile
    dir=$UP
    if [[ $where == own ]]; then
      dir=$WORK/theirs
      mkdir "$dir"
      chown "$NOBODY:$NOBODY" "$dir"
      chmod 755 "$dir"
    fi
    name=$dir/PLANTED.TXT
    if [[ $what == fifo ]]; then
      as_stranger mkfifo "$name"
    else
      mknod "$name" c 1 3 # /dev/null's numbers
      chown "$NOBODY:$NOBODY" "$name"
    fi
    listing=$UP/files.bbs report=$REPORT
    [[ $which == report ]] && report=$name || listing=$name
    before
    RC=0
    timeout 20 setsid -w "$WORK/velto" "$listing" "$UP" "$report" </dev/null >"$WORK/out" \
      2>"$WORK/err" || RC=$?
    [[ $RC -ne 124 ]] || fail "$row: the run waits on the planted $what"
    expect_refused 75 "$name: refused: owned by user $NOBODY in a directory others can write"
    expect_nothing_else_changed
    [[ ! -e $REPORT ]] || fail "$row: a report was written"
    rm -rf "$WORK"
  done
}

# The sysop's own fifo as the report in the upload folder is still written to. The reader
# must be waiting in its open before the run starts: the run needs no reader to write, and a
# reader that came after the run had closed the fifo would wait for ever.
case_hostile_own_fifo_report_written() {
  make_hostile
  mkfifo "$UP/OWN.FIFO"
  cat "$UP/OWN.FIFO" >"$WORK/out.fifo" &
  local reader=$!
  CLEANUP_PIDS=$reader
  wait_until 30 "the fifo's reader to wait for a writer" waits_for_writer "$reader"
  RC=0
  timeout 20 setsid -w "$WORK/velto" files.bbs "$UP" OWN.FIFO </dev/null >"$WORK/out" \
    2>"$WORK/err" || RC=$?
  [[ $RC -eq 0 ]] || fail "exit code $RC: $(cat -v "$WORK/out" "$WORK/err")"
  wait "$reader"
  grep -q '^UPLOAD.ZIP' "$WORK/out.fifo" || fail "the fifo got no block: $(cat -v "$WORK/out.fifo")"
}

# The sysop's own fifo as the report with nobody reading it yet: the run waits for its reader,
# since a block written into a fifo that nobody reads is lost, and the reader that comes gets
# the block.
case_hostile_own_fifo_report_waits_for_reader() {
  make_hostile
  mkfifo "$UP/OWN.FIFO"
  setsid -w "$WORK/velto" files.bbs "$UP" OWN.FIFO </dev/null >"$WORK/out" 2>"$WORK/err" &
  local run=$!
  CLEANUP_PIDS=$run
  wait_until 30 "the run to wait for the fifo's reader" polls_or_gone "$run"
  process_gone "$run" && fail "the run ended with nobody reading the fifo: its block is lost"
  cat "$UP/OWN.FIFO" >"$WORK/out.fifo"
  RC=0
  wait "$run" || RC=$?
  [[ $RC -eq 0 ]] || fail "exit code $RC: $(cat -v "$WORK/out" "$WORK/err")"
  grep -q '^UPLOAD.ZIP' "$WORK/out.fifo" || fail "the fifo got no block: $(cat -v "$WORK/out.fifo")"
}

# Whether the process has ended, or sleeps in a poll.
polls_or_gone() {
  process_gone "$1" && return 0
  local channel=
  { read -r channel <"/proc/$1/wchan"; } 2>/dev/null # no line end: read says end of file
  [[ $channel == *poll* ]]
}

# Whether the process waits in the open of a fifo for the other end to be opened.
waits_for_writer() {
  local channel=
  { read -r channel <"/proc/$1/wchan"; } 2>/dev/null # no line end: read says end of file
  [[ $channel == wait_for_partner ]]
}

# A stranger's link in the upload folder leads to root's own folder: the checked directory is
# not entered through it, so nothing of root's files is reported, and no report is made.
case_hostile_planted_directory_link() {
  need_two_users
  make_hostile
  printf 'FOO.ZIP 1\r\n' >"$REPORTS/files.bbs"
  as_stranger ln -s "$SECRET" "$UP/incoming"
  before
  run_velto "$REPORTS/files.bbs" "$UP/incoming" "$REPORT"
  expect_refused 75 "$UP/incoming: refused: a link owned by user $NOBODY in a directory others can write"
  [[ ! -e $REPORT ]] || fail "a report was written: $(cat -v "$REPORT")"
  expect_nothing_else_changed
  # A link that is not the last component is judged the same.
  as_stranger ln -s "$SECRET" "$UP/deeper"
  run_velto "$REPORTS/files.bbs" "$UP/deeper/." "$REPORT"
  expect_refused 75 "$UP/deeper: refused: a link owned by user $NOBODY in a directory others can write"
}

# The sysop's own link there is followed, and the folder it leads to is checked.
case_hostile_own_directory_link_followed() {
  make_hostile
  mkdir "$WORK/area"
  touch "$WORK/area/AREA.ZIP"
  ln -s "$WORK/area" "$UP/area"
  printf 'FOO.ZIP 1\r\n' >"$REPORTS/files.bbs"
  run_velto "$REPORTS/files.bbs" "$UP/area" "$REPORT"
  expect_done "$REPORT"
  grep -q '^AREA.ZIP' "$REPORT" || fail "the linked folder was not walked: $(cat -v "$REPORT")"
}

# Beside the sysop's files.bbs a stranger writes FILES.BBS, which lists their upload.
plant_lookalike_listing() {
  local writer=()
  [[ $(id -u) -eq 0 ]] && writer=(as_stranger)
  "${writer[@]}" sh -c "printf 'UPLOAD.ZIP   0  01-01-90  Mine\r\n' >'$UP/FILES.BBS'"
}

# Typed in small letters, the sysop's own listing is read, and the upload is reported.
case_hostile_lookalike_typed_small() {
  make_hostile
  plant_lookalike_listing
  before "$REPORT"
  run_velto files.bbs "$UP" "$REPORT"
  expect_done "$REPORT"
  grep -q '^UPLOAD.ZIP' "$REPORT" || fail "the upload is hidden from the report"
  grep -q 'FILES.BBS$' <(tr -d '\r' <"$REPORT") || fail "the listing line is not in capitals"
  expect_nothing_else_changed "$REPORT"
}

# Typed in capitals, the stranger's FILES.BBS is the name as typed: it is not theirs to offer.
case_hostile_lookalike_typed_capitals() {
  need_two_users
  make_hostile
  plant_lookalike_listing
  before
  run_velto FILES.BBS "$UP" "$REPORT"
  expect_refused 75 "$UP/FILES.BBS: refused: owned by user $NOBODY in a directory others can write"
  expect_nothing_else_changed
}

# Typed as neither, two names match ignoring case: no guess between them.
case_hostile_lookalike_typed_mixed() {
  make_hostile
  plant_lookalike_listing
  before
  run_velto Files.Bbs "$UP" "$REPORT"
  expect_refused 75 "$UP/Files.Bbs: refused: several names match ignoring case: FILES.BBS files.bbs"
  expect_nothing_else_changed
}

# The report named as the listing, by the same name and by another spelling of the path.
case_hostile_report_is_listing() {
  make_hostile
  before
  run_velto files.bbs "$UP" files.bbs
  expect_refused 75 "files.bbs: refused: the report is the listing"
  expect_nothing_else_changed
  ln -s "$UP/files.bbs" "$REPORTS/LINK.BBS"
  before
  run_velto files.bbs "$UP" "$REPORTS/../reports/LINK.BBS"
  expect_refused 75 "$REPORTS/../reports/LINK.BBS: refused: the report is the listing"
  expect_nothing_else_changed
}

# --- Waits that only a signal ends. ---

# Starts the run in the background, detached, with the given standard output; sets PID.
start_velto() {
  local output=$1
  shift
  setsid "$WORK/velto" "$@" </dev/null >"$output" 2>"$WORK/err" &
  PID=$!
  CLEANUP_PIDS=$PID
}

# Signals the run and waits at most `seconds` for it to end; sets RC.
signal_and_reap() {
  local signal=$1 seconds=$2
  kill "-$signal" "$PID"
  wait_until "$seconds" "the run to end on SIG$signal" process_gone "$PID"
  RC=0
  wait "$PID" || RC=$?
}

# Waits until the run has slept in a wait for a moment.
wait_asleep() {
  wait_until 30 "the run to wait" bash -c "[[ \$(ps -o stat= -p $PID) == S* ]]"
  sleep 0.3
  [[ $(ps -o stat= -p "$PID") == S* ]] || fail "the run does not wait: $(ps -o stat= -p "$PID")"
}

# The lines file of --lines in a folder that strangers write, by the report's rules: a
# stranger's link to root's file and a stranger's fifo are refused, at once, with 75 and the
# report's line, and nothing is written. Rows: what the stranger plants, the line's rule.
case_hostile_planted_lines_file() {
  need_two_users
  local rows=(
    "link a link owned by user $NOBODY"
    "fifo owned by user $NOBODY"
  )
  local row what rule
  for row in "${rows[@]}"; do
    read -r what rule <<<"$row"
    make_hostile
    mkdir -p "$WORK/drop"
    chmod 1777 "$WORK/drop"
    case $what in
      link) as_stranger ln -s "$SECRET/notes" "$WORK/drop/lines.txt" ;;
      fifo) as_stranger mkfifo -m 666 "$WORK/drop/lines.txt" ;;
    esac
    before
    RC=0
    timeout 10 "$WORK/velto" --lines "$WORK/drop/lines.txt" files.bbs "$UP" "$REPORT" \
      </dev/null >"$WORK/out" 2>"$WORK/err" || RC=$?
    [[ $RC -ne 124 ]] || fail "$row: the run waits on the planted $what"
    expect_refused 75 "$WORK/drop/lines.txt: refused: $rule in a directory others can write"
    # The report is made before the lines file is judged, and nothing is written to it.
    [[ -f $REPORT && ! -s $REPORT ]] || fail "$row: the report is not made empty"
    expect_nothing_else_changed "$REPORT"
  done
}

# A fifo as the lines file, held open but never read: the run fills it and waits in the
# write, and a termination signal still ends it.
case_hostile_fifo_lines_sigterm() {
  make_hostile
  make_files "$UP" 3000
  mkfifo "$REPORTS/lines.fifo"
  exec 3<>"$REPORTS/lines.fifo"
  start_velto "$WORK/out" --lines "$REPORTS/lines.fifo" files.bbs "$UP" "$REPORT"
  wait_asleep
  signal_and_reap TERM 4
  exec 3>&-
  [[ $RC -eq 143 ]] || fail "exit code $RC, expected 143"
  expect_no_error_line
}

# "--lines -" into a pipe that is full and never read (as into "| sleep 60"): the same.
case_hostile_full_pipe_lines_sigterm() {
  make_hostile
  : >"$WORK/EMPTY.LST"
  fill_pipe
  start_velto "$WORK/out.pipe" --lines - "$WORK/EMPTY.LST" "$UP" "$REPORT"
  wait_asleep
  signal_and_reap TERM 4
  exec 3>&-
  [[ $RC -eq 143 ]] || fail "exit code $RC, expected 143"
}

# A fifo as the listing, with nobody ever writing to it.
case_hostile_fifo_listing_sigterm() {
  make_hostile
  mkfifo "$WORK/LIST.FIFO"
  before
  start_velto "$WORK/out" "$WORK/LIST.FIFO" "$UP" "$REPORT"
  wait_asleep
  signal_and_reap TERM 3
  [[ $RC -eq 143 ]] || fail "exit code $RC, expected 143"
  [[ $(cat "$WORK/out") == "*Break*"$'\r' ]] || fail "standard output: $(cat -v "$WORK/out")"
  [[ ! -s $WORK/err ]] || fail "standard error: $(cat "$WORK/err")"
  expect_nothing_else_changed
}

# A fifo as the report, opened by nobody else: the run fills it and waits in the write. (A
# background job of a script starts with SIGINT ignored, so SIGHUP stands in for the break.)
case_hostile_fifo_report_sighup() {
  make_hostile
  make_files "$UP" 3000
  mkfifo "$REPORTS/R.FIFO"
  before
  start_velto "$WORK/out" files.bbs "$UP" "$REPORTS/R.FIFO"
  wait_asleep
  signal_and_reap HUP 4
  [[ $RC -eq 129 ]] || fail "exit code $RC, expected 129"
  [[ $(head -c 7 "$WORK/out") == "*Break*" ]] || fail "standard output: $(cat -v "$WORK/out")"
  note "standard output: $(tr -d '\r' <"$WORK/out" | tr '\n' ' ')"
  expect_no_error_line
  expect_nothing_else_changed
}

# /dev/zero never ends and gives no item: the reading must still hear the signal.
case_hostile_dev_zero_listing_sigterm() {
  make_hostile
  before
  start_velto "$WORK/out" /dev/zero "$UP" "$REPORT"
  sleep 0.5
  process_gone "$PID" && fail "the run ended on its own"
  signal_and_reap TERM 3
  [[ $RC -eq 143 ]] || fail "exit code $RC, expected 143"
  expect_no_error_line
  expect_nothing_else_changed
}

# --- Standard output closed or never drained. ---

# A walk of many files stopped in the middle, as cases_signals.sh does.
make_hostile_walk() {
  make_hostile
  make_walk_files "$WORK/board" "$WALK_FILES"
  : >"$WORK/EMPTY.LST"
}

# Started with standard output closed, the report must not take its number: "*Break*" would
# then land in the middle of an entry line.
case_hostile_closed_stdout_sigterm() {
  make_hostile_walk
  before "$REPORT"
  setsid bash -c 'exec "$@" >&-' velto "$WORK/velto" "$WORK/EMPTY.LST" "$WORK/board" "$REPORT" \
    </dev/null 2>"$WORK/err" &
  PID=$!
  CLEANUP_PIDS=$PID
  stop_mid_walk "$PID"
  kill -TERM "$PID"
  kill -CONT "$PID"
  RC=0
  wait "$PID" || RC=$?
  [[ $RC -eq 143 ]] || fail "exit code $RC, expected 143"
  if grep -q 'Break' "$REPORT"; then fail "the stop's text is in the report"; fi
  expect_no_error_line
  expect_cut_report
  expect_nothing_else_changed "$REPORT"
}

# Standard output a pipe that is full and never read: the report is closed first, the stop's
# text gives up after about a second, and the run ends.
fill_pipe() {
  mkfifo "$WORK/out.pipe"
  exec 3<>"$WORK/out.pipe"
  dd if=/dev/zero of=/proc/self/fd/3 bs=4096 count=64 oflag=nonblock status=none 2>/dev/null || true
}

case_hostile_full_stdout_pipe_sigterm() {
  make_hostile_walk
  fill_pipe
  before "$REPORT"
  start_velto "$WORK/out.pipe" "$WORK/EMPTY.LST" "$WORK/board" "$REPORT"
  stop_mid_walk "$PID"
  kill -TERM "$PID"
  kill -CONT "$PID"
  wait_until 4 "the run to end with its output pipe full" process_gone "$PID"
  RC=0
  wait "$PID" || RC=$?
  [[ $RC -eq 143 ]] || fail "exit code $RC, expected 143"
  expect_no_error_line
  expect_cut_report
  expect_nothing_else_changed "$REPORT"
  # A failure report into the full pipe ends the same way.
  start_velto "$WORK/out.pipe" MISSING.LST "$UP" "$REPORTS/OTHER.TXT"
  wait_until 4 "the failure report to give up" process_gone "$PID"
  RC=0
  wait "$PID" || RC=$?
  [[ $RC -eq 53 ]] || fail "exit code $RC, expected 53"
  expect_nothing_else_changed "$REPORT"
  exec 3>&-
}

# Two termination signals: the second ends the process at once, without the stop's text.
case_hostile_second_signal_ends() {
  make_hostile_walk
  before "$REPORT"
  start_velto "$WORK/out" "$WORK/EMPTY.LST" "$WORK/board" "$REPORT"
  stop_mid_walk "$PID"
  kill -HUP "$PID"
  kill -TERM "$PID"
  kill -CONT "$PID"
  RC=0
  wait "$PID" || RC=$?
  [[ $RC -eq 143 || $RC -eq 129 ]] || fail "exit code $RC, expected 129 or 143"
  [[ ! -s $WORK/out ]] || fail "the stop went on after the second signal: $(cat -v "$WORK/out")"
  [[ $(tail -c 2 "$REPORT" | od -An -c | tr -d ' ') == '\r\n' ]] || fail "the last line is cut"
  expect_no_error_line
  expect_nothing_else_changed "$REPORT"
}

# --- Torn lines: kills and a full disk. ---

# Every line of the report is a whole line of some block: a stamp, a label line, a rule, an
# entry line of 44 characters, "Nothing Done", the completion line or the closing blank.
expect_whole_lines() {
  local bad
  bad=$(LC_ALL=C grep -Evn -e '^[0-9]{2}-[0-9]{2}-[0-9]{4}    [0-9:]{8}'$'\r''$' \
    -e '^(DOS Directory                 |To RBBS File Directory Listing) - .*'$'\r''$' \
    -e '^The Following Files Found In The Dos Directory But Not In RBBS Directory Listing'$'\r''$' \
    -e '^-{80}'$'\r''$' -e '^.{12}  [ 0-9]{10}  [0-9/:]{8}  [0-9:]{5}[ap]  '$'\r''$' \
    -e '^Nothing Done'$'\r''$' -e '^(OLD BLOCK|Report Completed - .*| )'$'\r''$' "$1" |
    head -3) || true
  [[ -z $bad ]] || fail "torn or glued lines in $1: $(cat -v <<<"$bad")"
}

# kill -9 at random moments of the walk leaves whole lines only, and the next run's block
# begins on a line of its own. One cut is the kernel's own: a write interrupted by SIGKILL
# between two pages of the file ends where the first page does (a fatal signal is checked
# before each page), so a line that a write carries across a 4096-byte boundary can be torn
# there. Such a report ends at a multiple of 4096 bytes, and the next run must then begin its
# block with a CR LF; the torn line is left out of the check that every line is whole.
case_hostile_kill_9_whole_lines() {
  make_hostile_walk
  printf 'OLD BLOCK\r\n' >"$REPORT"
  before "$REPORT"
  local trial delay size torn=()
  for trial in 1 2 3 4 5; do
    delay=0.0$((RANDOM % 90 + 10))
    start_velto "$WORK/out" "$WORK/EMPTY.LST" "$WORK/board" "$REPORT"
    sleep "$delay"
    kill -9 "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
    size=$(stat -c %s "$REPORT")
    note "trial $trial: killed after ${delay} s, report $size bytes"
    [[ $(tail -c 2 "$REPORT" | od -An -c | tr -d ' ') == '\r\n' ]] && continue
    ((size % 4096 == 0)) || fail "trial $trial tore a line at $size bytes, not at a page boundary"
    note "trial $trial: the kill cut a write at a page boundary"
    torn+=("$size")
  done
  run_velto "$WORK/EMPTY.LST" "$WORK/board" "$REPORT"
  expect_done "$REPORT"
  without_torn_lines "$REPORT" "$WORK/out.whole" "${torn[@]}"
  expect_whole_lines "$WORK/out.whole"
  expect_nothing_else_changed "$REPORT"
}

# Copies the report without the lines torn at the given offsets, each of which must be
# followed by the CR LF that the next run wrote first.
without_torn_lines() {
  local report=$1 copy=$2
  shift 2
  python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
for end in sorted({int(a) for a in sys.argv[3:]}, reverse=True):
    if data[end:end + 2] != b"\r\n":
        sys.exit("the line torn at %d bytes is not ended by the next run" % end)
    start = data.rfind(b"\r\n", 0, end) + 2
    data = data[:start] + data[end + 2:]
open(sys.argv[2], "wb").write(data)
' "$report" "$copy" "$@" || fail "$report: a torn line runs into the next block"
}

# On a tmpfs of 16 KiB the first run fills the disk: 61, and the report ends on its last whole
# line. With room made, the next run's header begins a line of its own.
case_hostile_full_disk_then_next_run() {
  need_two_users
  make_hostile
  mkdir "$WORK/small"
  mount -t tmpfs -o size=16k tmpfs "$WORK/small" 2>/dev/null || skip "cannot mount a tmpfs here"
  MOUNTS=$WORK/small
  head -c 4096 /dev/zero >"$WORK/small/FILLER"
  make_files "$WORK/board" 400
  : >"$WORK/EMPTY.LST"
  printf 'OLD BLOCK\r\n' >"$WORK/small/R.TXT"
  before "$WORK/small/R.TXT"
  run_velto "$WORK/EMPTY.LST" "$WORK/board" "$WORK/small/R.TXT"
  [[ $RC -eq 61 ]] || fail "exit code $RC, expected 61: $(cat -v "$WORK/out")"
  [[ $(cat "$WORK/err") == "velto: $WORK/small/R.TXT: disk full; the report keeps its last whole line" ]] ||
    fail "standard error: $(cat "$WORK/err")"
  expect_nothing_else_changed "$WORK/small/R.TXT"
  [[ $(tail -c 2 "$WORK/small/R.TXT" | od -An -c | tr -d ' ') == '\r\n' ]] ||
    fail "the full disk left a torn line: $(tail -c 20 "$WORK/small/R.TXT" | cat -v)"
  note "the first run stopped at $(stat -c %s "$WORK/small/R.TXT") bytes"
  rm "$WORK/small/FILLER"
  rm -rf "$WORK/board"
  make_files "$WORK/board" 2
  before "$WORK/small/R.TXT"
  run_velto "$WORK/EMPTY.LST" "$WORK/board" "$WORK/small/R.TXT"
  expect_done "$WORK/small/R.TXT"
  expect_whole_lines "$WORK/small/R.TXT"
  expect_nothing_else_changed "$WORK/small/R.TXT"
}

# A report that fills a tmpfs of 64 KiB to its last byte and ends in a Ctrl-Z and a few bytes
# after it: the block goes over those bytes and the disk fills in its first write. For a
# Ctrl-Z at each distance from the end (beyond 128 the block goes at the end) the run stops with
# 61 and the report holds exactly what it held; with room made, the next run's block begins at
# the Ctrl-Z.
case_hostile_full_disk_over_ctrl_z() {
  [[ $(id -u) -eq 0 ]] || skip "needs root to mount a small tmpfs"
  make_hostile
  mkdir "$WORK/small"
  make_files "$WORK/board" 50
  : >"$WORK/EMPTY.LST"
  local distance size=65536
  for distance in 1 2 60 127 128 129; do
    mount -t tmpfs -o size=64k tmpfs "$WORK/small" 2>/dev/null || skip "cannot mount a tmpfs here"
    MOUNTS=$WORK/small
    {
      head -c $((size - distance)) < <(yes "$(printf '%078d\r' 0)")
      printf '\032'
      head -c $((distance - 1)) /dev/zero | tr '\0' j
    } >"$WORK/small/R.TXT"
    cp "$WORK/small/R.TXT" "$WORK/R.OLD"
    run_velto "$WORK/EMPTY.LST" "$WORK/board" "$WORK/small/R.TXT"
    [[ $RC -eq 61 ]] || fail "Ctrl-Z $distance from the end: exit code $RC, expected 61"
    cmp -s "$WORK/R.OLD" "$WORK/small/R.TXT" ||
      fail "Ctrl-Z $distance from the end: the report changed: $(cmp "$WORK/R.OLD" \
        "$WORK/small/R.TXT" 2>&1); it ends in $(tail -c 40 "$WORK/small/R.TXT" | cat -v)"
    mount -o remount,size=1m "$WORK/small"
    run_velto "$WORK/EMPTY.LST" "$WORK/board" "$WORK/small/R.TXT"
    expect_done "$WORK/small/R.TXT"
    # Past 128 bytes the Ctrl-Z stays, and a CR LF ends the old bytes' torn line first.
    local kept=$((distance > 128 ? size : size - distance))
    local at=$((distance > 128 ? size + 2 : kept))
    cmp -s -n "$kept" "$WORK/R.OLD" "$WORK/small/R.TXT" || fail "the next run changed the old bytes"
    [[ $(tail -c +$((at + 1)) "$WORK/small/R.TXT" | head -c 22) =~ ^[0-9-]{10}\ {4}[0-9:]{8}$ ]] ||
      fail "Ctrl-Z $distance from the end: the next block does not begin at offset $at"
    umount "$WORK/small"
    MOUNTS=
  done
  note "61 and the report unchanged for a Ctrl-Z 1, 2, 60, 127, 128 and 129 bytes from the end"
}

# --- Files that change under the run. ---

# The scan folder removed while the listing is read (a fifo fed by the test): 76 after the
# header, no "Nothing Done".
case_hostile_folder_removed_before_walk() {
  make_hostile
  mkdir "$WORK/board"
  touch "$WORK/board/A.ZIP"
  printf 'OLD BLOCK\r\n' >"$REPORT"
  mkfifo "$WORK/SLOW.LST"
  start_velto "$WORK/out" "$WORK/SLOW.LST" "$WORK/board" "$REPORT"
  exec 3<>"$WORK/SLOW.LST"
  wait_until 30 "the run to open its listing" holds_open "$PID" "$WORK/SLOW.LST"
  printf 'FOO.ZIP      0\r\n' >&3
  rm -rf "$WORK/board"
  before "$REPORT"
  exec 3>&-
  RC=0
  wait "$PID" || RC=$?
  expect_stop 76 "Path not found" 210
  if grep -q "Nothing Done" "$REPORT"; then fail "a removed folder reported as empty"; fi
  [[ $(wc -l <"$REPORT") -eq 6 ]] || fail "not the old block and a header: $(cat -v "$REPORT")"
  expect_nothing_else_changed "$REPORT"
}

# The scan folder removed in the middle of the walk: 76, the lines written so far kept.
case_hostile_folder_removed_mid_walk() {
  make_hostile
  # The board one folder down on its tmpfs, so that it can be removed.
  mkdir "$WORK/walk"
  mount_board_tmpfs "$WORK/walk" "$WALK_FILES" || true
  make_files "$WORK/walk/board" "$WALK_FILES"
  : >"$WORK/EMPTY.LST"
  start_velto "$WORK/out" "$WORK/EMPTY.LST" "$WORK/walk/board" "$REPORT"
  stop_mid_walk "$PID"
  rm -rf "$WORK/walk/board"
  before "$REPORT"
  kill -CONT "$PID"
  RC=0
  wait "$PID" || RC=$?
  expect_stop 76 "Path not found" 250
  if grep -q "Report Completed" "$REPORT"; then fail "the walk of a removed folder completed"; fi
  expect_nothing_else_changed "$REPORT"
}

# The report renamed, then removed, in the middle of the walk: 75 at the close, and standard
# error says where the block went.
case_hostile_report_replaced_mid_run() {
  make_hostile_walk
  start_velto "$WORK/out" "$WORK/EMPTY.LST" "$WORK/board" "$REPORT"
  stop_mid_walk "$PID"
  mv "$REPORT" "$REPORTS/R.OLD"
  printf 'NEW\r\n' >"$REPORT"
  before "$REPORTS/R.OLD"
  kill -CONT "$PID"
  RC=0
  wait "$PID" || RC=$?
  expect_refused 75 "$REPORT: replaced while the run wrote it; the block went to $REPORTS/R.OLD"
  grep -q "Report Completed" "$REPORTS/R.OLD" || fail "the block is not in the renamed file"
  expect_nothing_else_changed "$REPORTS/R.OLD"

  start_velto "$WORK/out" "$WORK/EMPTY.LST" "$WORK/board" "$REPORTS/GONE.TXT"
  stop_mid_walk_of "$PID" "$REPORTS/GONE.TXT"
  rm "$REPORTS/GONE.TXT"
  before
  kill -CONT "$PID"
  RC=0
  wait "$PID" || RC=$?
  expect_refused 75 "$REPORTS/GONE.TXT: removed while the run wrote it; the block went to a file with no name left"
  expect_nothing_else_changed
}

# stop_mid_walk for another report than $REPORT.
stop_mid_walk_of() {
  local pid=$1 report=$2
  wait_until 60 "entry lines in $report" larger_than "$report" 1024
  kill -STOP "$pid"
}
