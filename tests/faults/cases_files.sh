# shellcheck shell=bash disable=SC2034  # CLEANUP_PIDS and the like are read by lib.sh
# Fault runs on files: a full device, files and folders the user may not use, a report folder
# that goes away. Each run must stop with its error and leave every file as it was.

# A board in $WORK/board: FOO.ZIP (listed), BAR.ZIP and NEW.ZIP; the listing $WORK/FILES.BBS;
# an old report $WORK/reports/NEW.TXT.
make_board() {
  make_work
  BOARD=$WORK/board
  LISTING=$WORK/FILES.BBS
  REPORTS=$WORK/reports
  REPORT=$REPORTS/NEW.TXT
  mkdir -p "$BOARD" "$REPORTS"
  touch "$BOARD/FOO.ZIP" "$BOARD/BAR.ZIP" "$BOARD/NEW.ZIP"
  printf 'FOO.ZIP      0  01-01-90  Listed\r\n' >"$LISTING"
  printf 'OLD BLOCK\r\n' >"$REPORT"
  chmod 777 "$REPORTS"
  chmod 644 "$LISTING" "$REPORT"
}

expect_listing_unchanged() {
  expect_bytes "$LISTING" 'FOO.ZIP      0  01-01-90  Listed\r\n'
}

expect_report_unchanged() {
  expect_bytes "$REPORT" 'OLD BLOCK\r\n'
}

case_dev_full() {
  make_board
  run_velto "$LISTING" "$BOARD" /dev/full
  expect_stop 61 "Disk full" 210
  expect_listing_unchanged
}

# --- Refused access, as the unprivileged user. The modes refuse the owner as well, so that the
# cases also hold when the tests run as an ordinary user. ---

case_report_read_only() {
  make_board
  chmod 444 "$REPORT"
  run_velto_unprivileged "$LISTING" "$BOARD" "$REPORT"
  expect_stop 75 "Path/File access error" 210
  expect_report_unchanged
}

case_report_write_only() {
  make_board
  chmod 222 "$REPORT"
  run_velto_unprivileged "$LISTING" "$BOARD" "$REPORT"
  expect_stop 75 "Path/File access error" 210
  chmod 644 "$REPORT"
  expect_report_unchanged
}

case_report_no_access() {
  make_board
  chmod 000 "$REPORT"
  run_velto_unprivileged "$LISTING" "$BOARD" "$REPORT"
  expect_stop 75 "Path/File access error" 210
  chmod 644 "$REPORT"
  expect_report_unchanged
}

case_report_folder_not_writable() {
  make_board
  chmod 555 "$REPORTS"
  run_velto_unprivileged "$LISTING" "$BOARD" "$REPORTS/MISSING.TXT"
  expect_stop 75 "Path/File access error" 210
  [[ ! -e $REPORTS/MISSING.TXT && ! -e $REPORTS/missing.txt ]] || fail "the report was created"
}

case_report_folder_not_enterable() {
  make_board
  chmod 000 "$REPORTS"
  run_velto_unprivileged "$LISTING" "$BOARD" "$REPORT"
  expect_stop 75 "Path/File access error" 210
  chmod 777 "$REPORTS"
  expect_report_unchanged
}

case_listing_no_access() {
  make_board
  chmod 000 "$LISTING"
  run_velto_unprivileged "$LISTING" "$BOARD" "$REPORT"
  expect_stop 75 "Path/File access error" 1
  chmod 644 "$LISTING"
  expect_listing_unchanged
  expect_report_unchanged
}

case_listing_write_only() {
  make_board
  chmod 222 "$LISTING"
  run_velto_unprivileged "$LISTING" "$BOARD" "$REPORT"
  expect_stop 75 "Path/File access error" 1
  chmod 644 "$LISTING"
  expect_listing_unchanged
}

case_listing_folder_not_enterable() {
  make_board
  mkdir "$WORK/closed"
  cp "$LISTING" "$WORK/closed/FILES.BBS"
  chmod 000 "$WORK/closed"
  run_velto_unprivileged "$WORK/closed/FILES.BBS" "$BOARD" "$REPORT"
  expect_stop 75 "Path/File access error" 1
  expect_report_unchanged
}

# Entered but not listed, the folder cannot tell whether the name is there in another case.
case_listing_missing_in_unlistable_folder() {
  make_board
  mkdir "$WORK/blind"
  chmod 311 "$WORK/blind"
  run_velto_unprivileged "$WORK/blind/FILES.BBS" "$BOARD" "$REPORT"
  expect_stop 53 "File not found" 1
  expect_report_unchanged
}

case_scan_folder_not_enterable() {
  make_board
  chmod 000 "$BOARD"
  run_velto_unprivileged "$LISTING" "$BOARD" "$REPORT"
  expect_stop 75 "Path/File access error" 1
  expect_report_unchanged
}

# A folder that may be entered but not listed is no empty folder: the walk stops with 75 after
# the header instead of reporting "Nothing Done".
case_scan_folder_not_listable() {
  make_board
  chmod 311 "$BOARD"
  chmod 666 "$REPORT"
  run_velto_unprivileged "$LISTING" "$BOARD" "$REPORT"
  expect_stop 75 "Path/File access error" 210
  if grep -q "Nothing Done" "$REPORT"; then fail "an unreadable folder reported as empty"; fi
  [[ $(sed -n '1p' "$REPORT") == $'OLD BLOCK\r' && $(wc -l <"$REPORT") -eq 6 ]] ||
    fail "the report is not the old block and a header: $(cat -v "$REPORT")"
}

# --- The report's folder goes away. ---

# The listing is a fifo, so the run waits in the reading of the listing while the report's
# folder is removed; the open then finds no folder.
case_report_folder_vanishes_before_open() {
  make_board
  rm "$REPORT"
  mkfifo "$BOARD/SLOW.LST"
  setsid "$WORK/velto" SLOW.LST "$BOARD" "$REPORT" </dev/null >"$WORK/out" 2>"$WORK/err" &
  local pid=$!
  CLEANUP_PIDS=$pid
  # Opened for reading and writing, the fifo does not wait for the run; the run must have it
  # open before the only writer closes it.
  exec 3<>"$BOARD/SLOW.LST"
  wait_until 30 "the run to open its listing" holds_open "$pid" "$BOARD/SLOW.LST"
  printf 'FOO.ZIP      0\r\n' >&3
  rmdir "$REPORTS"
  exec 3>&-
  RC=0
  wait "$pid" || RC=$?
  expect_stop 76 "Path not found" 210
  [[ ! -e $REPORTS ]] || fail "the report's folder came back"
}

# Held stopped in the middle of its walk, the run has its report's folder removed: it goes on
# writing into the unlinked file, makes nothing new on the disk, and at the close stops with 75
# and says on standard error that the block went to a file with no name left.
case_report_folder_removed_mid_run() {
  make_board
  # Enough entries that the walk is still going when the poll below sees the first lines,
  # on a loaded machine too: without a terminal there is no pause to wait in.
  rm -r "$BOARD"
  make_walk_files "$BOARD" 150000
  touch "$BOARD/FOO.ZIP" "$BOARD/BAR.ZIP" "$BOARD/NEW.ZIP"
  setsid "$WORK/velto" "$LISTING" "$BOARD" "$REPORT" </dev/null >"$WORK/out" 2>"$WORK/err" &
  local pid=$!
  CLEANUP_PIDS=$pid
  stop_mid_walk "$pid"
  rm -rf "$REPORTS"
  kill -CONT "$pid"
  RC=0
  wait "$pid" || RC=$?
  expect_stop_with_error 75 "Path/File access error" 300 \
    "removed while the run wrote it; the block went to a file with no name left"
  [[ ! -e $REPORTS ]] || fail "the report's folder came back"
}

# --- A big listing's rests, read back. ---

# A listing whose lines behind their first words take more than the table keeps in memory
# (30,000 lines of 1.7 MB), then "zz my file.dat  1024": the name of a file with blanks,
# "zz my file.dat", which only the line's text behind its first word lists (its key cuts it).
make_big_listing() {
  python3 -c '
import sys
with open(sys.argv[1], "w", newline="") as out:
    for i in range(1, 30001):
        out.write("F%07d.DAT  1024  01-01-90  A description of the file, forty bytes\r\n" % i)
    out.write("zz my file.dat  1024  01-01-90  Blanks in its name\r\n")
' "$1"
}

# From a disk file the rest is read back; from a fifo, which cannot be read again, it is kept:
# either way the file with blanks in its name is listed.
case_big_listing_rests_list_a_name_with_blanks() {
  make_board
  make_big_listing "$LISTING"
  touch "$BOARD/zz my file.dat" "$BOARD/F0000001.DAT"
  local how
  for how in file fifo; do
    rm -f "$REPORT"
    if [[ $how == fifo ]]; then
      mkfifo "$WORK/FIFO.BBS"
      cat "$LISTING" >"$WORK/FIFO.BBS" &
      CLEANUP_PIDS=$!
      RC=0
      setsid "$WORK/velto" "$WORK/FIFO.BBS" "$BOARD" "$REPORT" </dev/null >"$WORK/out" \
        2>"$WORK/err" || RC=$?
    else
      RC=0
      setsid "$WORK/velto" "$LISTING" "$BOARD" "$REPORT" </dev/null >"$WORK/out" \
        2>"$WORK/err" || RC=$?
    fi
    [[ $RC -eq 0 ]] || fail "the run from a $how ended with $RC: $(cat "$WORK/err")"
    grep -q -i '^ZZ MY FILE' "$REPORT" && fail "from a $how, the file with blanks is reported"
    grep -q '^NEW\.ZIP ' "$REPORT" || fail "from a $how, NEW.ZIP is not reported"
  done
}

# Held stopped in the middle of its walk, the run has its listing changed by `change`; the
# lookup that needs a line's text behind its first word then finds the listing is not the
# file it loaded, and stops as a listing that cannot be read does, saying so. A fifo put in
# the listing's place is never opened: its open would wait for a writer for ever.
big_listing_changed_mid_run_by() {
  local change=$1
  make_board
  make_big_listing "$LISTING"
  make_files "$BOARD" 150000
  touch "$BOARD/zz my file.dat"
  setsid "$WORK/velto" "$LISTING" "$BOARD" "$REPORT" </dev/null >"$WORK/out" 2>"$WORK/err" &
  local pid=$!
  CLEANUP_PIDS=$pid
  stop_mid_walk "$pid"
  "$change"
  kill -CONT "$pid"
  wait_until 60 "the run to end after its listing changed" process_gone "$pid"
  RC=0
  wait "$pid" || RC=$?
  expect_stop_with_error 75 "Path/File access error" 250 \
    "listing changed during the run: it is not the file it was"
}

append_to_listing() { printf 'NEW.ZIP      0  01-01-90  Added\r\n' >>"$LISTING"; }
listing_made_a_fifo() { rm "$LISTING" && mkfifo "$LISTING"; }

case_big_listing_changed_mid_run() { big_listing_changed_mid_run_by append_to_listing; }
case_big_listing_made_a_fifo_mid_run() { big_listing_changed_mid_run_by listing_made_a_fifo; }
