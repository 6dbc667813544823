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
  make_walk_files "$BOARD" 60000
  touch "$BOARD/FOO.ZIP" "$BOARD/BAR.ZIP" "$BOARD/NEW.ZIP"
  setsid "$WORK/velto" "$LISTING" "$BOARD" "$REPORT" </dev/null >"$WORK/out" 2>"$WORK/err" &
  local pid=$!
  CLEANUP_PIDS=$pid
  wait_until 60 "entry lines in the report" larger_than "$REPORT" 2048
  kill -STOP "$pid"
  if grep -q "Report Completed" "$REPORT"; then fail "the walk ended before the folder was removed"; fi
  rm -rf "$REPORTS"
  kill -CONT "$pid"
  RC=0
  wait "$pid" || RC=$?
  expect_stop_with_error 75 "Path/File access error" 300 \
    "removed while the run wrote it; the block went to a file with no name left"
  [[ ! -e $REPORTS ]] || fail "the report's folder came back"
}
