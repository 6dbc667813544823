# shellcheck shell=bash disable=SC2034  # CLEANUP_PIDS and the like are read by lib.sh
# The lines file of --lines under the report's rules: refusals by identity that leave nothing
# made and nothing changed, names equal but for case, the lock, a full disk, descriptors, and
# no line for the run's own files or for a name the file holds a line for.

# The scratch board of the hostile cases, its upload no archive (which would get a line on
# standard error for want of a description).
make_lines_board() {
  make_hostile
  mv "$UP/UPLOAD.ZIP" "$UP/UPLOAD.DAT"
}

# A lines file that is, or would be made, where the next walk meets it, or that has another
# name, by its path or through a descriptor given to the run (/dev/fd/7): 75, its line,
# nothing made, no file changed. Rows: set-up, lines path, path named, why.
case_lines_refused_by_identity() {
  local rows=(
    "ln -s \$UP/NEWLINES.TXT \$REPORTS/lines.txt|\$REPORTS/lines.txt|\$UP/NEWLINES.TXT|it lies in the checked directory, whose next walk would meet it"
    "ln -s \$UP/UPLOAD.DAT \$REPORTS/lines.txt|\$REPORTS/lines.txt|\$UP/UPLOAD.DAT|it lies in the checked directory, whose next walk would meet it"
    "ln \$UP/UPLOAD.DAT \$REPORTS/lines.txt|\$REPORTS/lines.txt|\$REPORTS/lines.txt|it has 2 hard links"
    "mkdir \$UP/sub|\$UP/sub/lines.txt|\$UP/sub/lines.txt|it lies inside the checked directory"
    "mkdir \$UP/sub; ln -s \$UP/sub \$REPORTS/into|\$REPORTS/into/lines.txt|\$UP/sub/lines.txt|it lies inside the checked directory"
    "exec 7>>\$UP/UPLOAD.DAT|/dev/fd/7|/dev/fd/7|it lies in the checked directory, whose next walk would meet it"
    "mkdir \$UP/sub; : >\$UP/sub/x; exec 7>>\$UP/sub/x|/dev/fd/7|/dev/fd/7|it lies inside the checked directory"
    ": >\$REPORTS/lines.txt; ln \$REPORTS/lines.txt \$WORK/other; exec 7>>\$REPORTS/lines.txt|/dev/fd/7|/dev/fd/7|it has 2 hard links"
  )
  local row setup lines named why
  for row in "${rows[@]}"; do
    IFS='|' read -r setup lines named why <<<"$row"
    make_lines_board
    eval "$setup"
    lines=$(eval echo "$lines")
    named=$(eval echo "$named")
    printf 'upload bytes\r\n' >"$UP/UPLOAD.DAT"
    before "$REPORT"
    run_velto --lines "$lines" files.bbs "$UP" "$REPORT"
    exec 7>&-
    expect_refused 75 "$named: refused as the lines file: $why"
    [[ ! -s $REPORT ]] || fail "$row: the report was written"
    expect_nothing_else_changed "$REPORT"
  done
}

# A lines file named by a stranger's link is refused in any folder, one only root and the
# running user write too: 75, its line, the link's target untouched.
case_lines_strangers_link_refused_anywhere() {
  need_two_users
  make_lines_board
  printf 'root notes\r\n' >"$SECRET/lines.txt"
  ln -s "$SECRET/lines.txt" "$REPORTS/lines.txt"
  chown -h "$NOBODY:$NOBODY" "$REPORTS/lines.txt"
  before "$REPORT"
  run_velto --lines "$REPORTS/lines.txt" files.bbs "$UP" "$REPORT"
  expect_refused 75 "$REPORTS/lines.txt: refused as the lines file: it is a link owned by user $NOBODY"
  [[ $(cat "$SECRET/lines.txt") == $'root notes\r' ]] || fail "the link's target was written"
  expect_nothing_else_changed "$REPORT"
}

# Names equal but for case are two files: the report NEW.TXT is made first, and the lines file
# new.txt beside it is not taken for it.
case_lines_case_differs_from_report() {
  make_lines_board
  run_velto --lines "$REPORTS/new.txt" files.bbs "$UP" "$REPORTS/NEW.TXT"
  expect_done "$REPORTS/NEW.TXT"
  grep -q '^UPLOAD.DAT ' "$REPORTS/new.txt" || fail "no line in new.txt: $(cat -v "$REPORTS/new.txt")"
  ! grep -q 'UPLOAD.DAT' <(grep -v '^UPLOAD.DAT  ' "$REPORTS/NEW.TXT") ||
    fail "the report holds a listing line"
}

# A lines file another process holds locked: 70 at once, the holder named, nothing written.
case_lines_locked_by_another() {
  make_lines_board
  printf 'KEPT.ZIP             1  01-01-90\r\n' >"$REPORTS/lines.txt"
  flock -x "$REPORTS/lines.txt" -c "touch '$WORK/held'; exec sleep 30" &
  CLEANUP_PIDS=$!
  wait_until 10 "the lock to be taken" test -e "$WORK/held"
  before "$REPORT"
  run_velto --lines "$REPORTS/lines.txt" files.bbs "$UP" "$REPORT"
  expect_refused 70 "$REPORTS/lines.txt: locked by another process \\(process [0-9]+\\)"
  expect_nothing_else_changed "$REPORT"
}

# On a tmpfs of 16 KiB the lines fill the disk: 61, the lines file keeps whole lines only; with
# room made the next run adds the rest, each name's line once, none glued to another.
case_lines_full_disk_then_next_run() {
  [[ $(id -u) -eq 0 ]] || skip "needs root to mount a small tmpfs"
  make_lines_board
  mkdir "$WORK/small"
  mount -t tmpfs -o size=16k tmpfs "$WORK/small" 2>/dev/null || skip "cannot mount a tmpfs here"
  MOUNTS=$WORK/small
  head -c 4096 /dev/zero >"$WORK/small/FILLER"
  make_files "$WORK/board" 600
  printf 'F0000000.DAT         0  01-01-90\r\n' >"$WORK/EMPTY.LST"
  cp "$WORK/EMPTY.LST" "$WORK/small/lines.txt"
  before "$WORK/small/lines.txt"
  run_velto --lines "$WORK/small/lines.txt" "$WORK/EMPTY.LST" "$WORK/board" /dev/null
  [[ $RC -eq 61 ]] || fail "exit code $RC, expected 61: $(cat -v "$WORK/err")"
  [[ $(cat "$WORK/err") == "velto: $WORK/small/lines.txt: disk full; the lines file keeps its last whole line" ]] ||
    fail "standard error: $(cat "$WORK/err")"
  expect_nothing_else_changed "$WORK/small/lines.txt"
  expect_whole_listing_lines "$WORK/small/lines.txt"
  note "the first run stopped at $(wc -l <"$WORK/small/lines.txt") lines"
  mount -o remount,size=64k "$WORK/small" || fail "cannot make room"
  run_velto --lines "$WORK/small/lines.txt" "$WORK/EMPTY.LST" "$WORK/board" "$REPORT"
  expect_done "$REPORT"
  expect_whole_listing_lines "$WORK/small/lines.txt"
  [[ $(wc -l <"$WORK/small/lines.txt") -eq 601 ]] || fail "not one line per file"
  [[ -z $(cut -c 1-12 "$WORK/small/lines.txt" | sort | uniq -d) ]] || fail "a name's line twice"
}

# Every line of the file is a whole listing line of an empty file, ended by CR LF.
expect_whole_listing_lines() {
  local bad
  bad=$(grep -avnE $'^F[0-9]{7}\\.DAT {9}[0-9]  [0-9]{2}-[0-9]{2}-[0-9]{2}\r$' "$1" | head -3 || true)
  [[ -z $bad ]] || fail "torn or glued lines in $1: $(cat -v <<<"$bad")"
  [[ $(tail -c 1 "$1" | od -An -c | tr -d ' ') == '\n' ]] || fail "$1 ends in a torn line"
}

# /dev/stdout into a pipe takes the lines, as a report there does.
case_lines_to_stdout_pipe() {
  make_lines_board
  RC=0
  setsid -w "$WORK/velto" --lines /dev/stdout files.bbs "$UP" "$REPORT" </dev/null 2>"$WORK/err" |
    cat >"$WORK/out.lines" || RC=$?
  expect_done "$REPORT"
  grep -q '^UPLOAD.DAT ' "$WORK/out.lines" || fail "no lines in the pipe: $(cat -v "$WORK/out.lines")"
}

# The listing and the report in the checked directory get no line, nor does a name whose line
# the file holds: a second night without the sysop's review adds nothing.
case_lines_none_for_own_files_or_twice() {
  make_lines_board
  run_velto --lines "$REPORTS/lines.txt" files.bbs "$UP" NEW.TXT
  expect_done "$UP/NEW.TXT"
  [[ $(cut -d ' ' -f 1 "$REPORTS/lines.txt") == UPLOAD.DAT ]] ||
    fail "lines: $(cat -v "$REPORTS/lines.txt")"
  cp "$REPORTS/lines.txt" "$WORK/lines.first"
  run_velto --lines "$REPORTS/lines.txt" files.bbs "$UP" NEW.TXT
  expect_done "$UP/NEW.TXT"
  cmp -s "$WORK/lines.first" "$REPORTS/lines.txt" || fail "second night: $(cat -v "$REPORTS/lines.txt")"
}

# The nightly check of examples/systemd as its README sets it up, run as written: its ownership
# steps (the board's user bbs played by the stranger user, /srv/bbs by a folder under /tmp),
# the unit's command as that user, then the morning's append as that user, after which the
# next night offers no line.
case_lines_systemd_steps_let_the_board_user_append() {
  need_two_users
  make_work
  local example=$here/../../examples/systemd srv as_bbs
  # As short as /srv/bbs nearly, for the command line's 126 characters; removed at the end.
  srv=$(mktemp -d /tmp/vs.XXXX)
  BIG=$srv
  chmod 755 "$srv"
  as_bbs=(setpriv --reuid="$NOBODY" --regid="$NOBODY" --clear-groups)
  mkdir -p "$srv/lists" "$srv/uploads"
  printf 'OLD.ZIP            1  01-01-90  Listed\r\n' >"$srv/lists/FILES.BBS"
  printf 'x' >"$srv/uploads/OLD.ZIP"
  printf 'new' >"$srv/uploads/NEW.DAT"
  grep -E '^    sudo (install|chown) ' "$example/README.md" |
    sed -e 's/^    sudo //' -e "s|/srv/bbs|$srv|g" -e "s/bbs:bbs/$NOBODY:$NOBODY/g" \
      -e "s/-o bbs -g bbs/-o $NOBODY -g $NOBODY/g" >"$WORK/steps.sh"
  bash -e "$WORK/steps.sh" || fail "the README's steps: $(cat "$WORK/steps.sh")"
  local command append
  command=$(sed -n 's|^ExecStart=/usr/bin/velto ||p' "$example/velto-nightly.service" |
    sed "s|/srv/bbs|$srv|g")
  append=$(sed -n "s|^    sudo -u bbs sh -c '\\(.*\\)'\$|\\1|p" "$example/README.md" |
    sed "s|/srv/bbs|$srv|g")
  [[ -n $command && -n $append ]] || fail "no command or append in the example"
  for night in 1 2; do
    RC=0
    # shellcheck disable=SC2086  # the unit's command line, split as systemd splits it
    "${as_bbs[@]}" "$WORK/velto" $command </dev/null >"$WORK/out" 2>"$WORK/err" || RC=$?
    [[ $RC -eq 0 ]] || fail "night $night: exit code $RC: $(cat -v "$WORK/out" "$WORK/err")"
    if ((night == 1)); then
      grep -q '^NEW.DAT ' "$srv/reports/new-lines.txt" || fail "no line for NEW.DAT"
      "${as_bbs[@]}" sh -c "$append" 2>"$WORK/err" ||
        fail "the board's user cannot append the lines: $(cat "$WORK/err")"
    fi
  done
  [[ ! -s $srv/reports/new-lines.txt ]] || fail "the next night offers lines again"
  grep -q '^NEW.DAT ' "$srv/lists/FILES.BBS" || fail "the listing holds no line for NEW.DAT"
}

# "--lines -" into a regular file, twice (">>"), and a lines file whose name DOS would refuse
# (two dots): each run ends normally, and the second adds no line a first one wrote.
case_lines_to_redirected_file_and_any_name() {
  make_lines_board
  local night lines=$REPORTS/new.lines.2027.txt
  for night in 1 2; do
    RC=0
    setsid -w "$WORK/velto" --lines - files.bbs "$UP" "$REPORT" </dev/null \
      >>"$WORK/out.lines" 2>"$WORK/err" || RC=$?
    expect_done "$REPORT"
    run_velto --lines "$lines" files.bbs "$UP" "$REPORT"
    expect_done "$REPORT"
  done
  [[ $(grep -c '^UPLOAD.DAT ' "$WORK/out.lines") -eq 1 ]] || fail "lines: $(cat -v "$WORK/out.lines")"
  [[ $(grep -c '^UPLOAD.DAT ' "$lines") -eq 1 ]] || fail "lines: $(cat -v "$lines")"
}
