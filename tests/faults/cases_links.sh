# shellcheck shell=bash disable=SC2034  # CLEANUP_PIDS and the like are read by lib.sh
# Symbolic links in the checked directory, run with the nightly job's options (--missing
# --lines): a stranger's link is walked as the link itself and never followed, the running
# user's and root's are followed. As root, and as the board's own user (uid 65533), with the
# stranger as user 65534. Uses the hostile board of cases_hostile.sh.

readonly BOARD_USER=65533

# The line of the report for `name` with this size, dated 12/30/26 12:00p.
expect_entry_line() {
  local name=$1 size=$2
  grep -Eq "^${name//./\\.} +$size  12/30/26  12:00p  "$'\r'"\$" "$REPORT" ||
    fail "no entry line for $name of $size bytes: $(cat -v "$REPORT")"
}

# The board: SHADOW.TXT a stranger's link to root's notes, FOO.ZIP (listed, 0 bytes) replaced by
# a stranger's link to an empty file of the same size, ROOT.ZIP root's link and OWN.ZIP the
# runner's link to files of the sysop's area; the run as `runner` (0 or $BOARD_USER).
links_run_as() {
  local runner=$1
  make_hostile
  mkdir "$WORK/area"
  printf 'root zip\r\n' >"$WORK/area/ROOT.ZIP"
  printf 'own zip, longer\r\n' >"$WORK/area/OWN.ZIP"
  : >"$SECRET/empty"
  rm "$UP/FOO.ZIP"
  chown "$runner" "$REPORTS"
  as_stranger ln -s "$SECRET/notes" "$UP/SHADOW.TXT"
  as_stranger ln -s "$SECRET/empty" "$UP/FOO.ZIP"
  ln -s "$WORK/area/ROOT.ZIP" "$UP/ROOT.ZIP"
  ln -s "$WORK/area/OWN.ZIP" "$UP/OWN.ZIP"
  chown -h "$runner" "$UP/OWN.ZIP"
  local link
  for link in SHADOW.TXT FOO.ZIP ROOT.ZIP OWN.ZIP; do
    touch -h -d '2026-12-30 12:00' "$UP/$link"
  done
  touch -d '2026-12-30 12:00' "$WORK/area/ROOT.ZIP" "$WORK/area/OWN.ZIP"
  before "$REPORTS*"
  RC=0
  setsid -w setpriv --reuid="$runner" --regid="$runner" --clear-groups "$WORK/velto" --missing \
    --lines "$REPORTS/lines.txt" files.bbs "$UP" "$REPORT" </dev/null >"$WORK/out" \
    2>"$WORK/err" || RC=$?
  [[ $RC -eq 0 ]] || fail "exit code $RC: $(cat -v "$WORK/out" "$WORK/err")"
  grep -q "Report Completed" "$REPORT" || fail "no complete block: $(cat -v "$REPORT")"
  # The stranger's links show their own size (their target path's length) and date.
  expect_entry_line SHADOW.TXT $((${#SECRET} + 6))
  # The runner's and root's are followed to their targets.
  expect_entry_line ROOT.ZIP 10
  expect_entry_line OWN.ZIP 17
  # The listed FOO.ZIP is now a stranger's link: a changed file, though its target's size is
  # the listed one.
  grep -q "^FOO.ZIP       line 1  replaced by a link"$'\r'"\$" "$REPORT" ||
    fail "the replaced FOO.ZIP is not told: $(cat -v "$REPORT")"
  # No line offers the stranger's link; the followed ones get theirs.
  if grep -q SHADOW "$REPORTS/lines.txt"; then fail "a lines-file line for the link: $(cat "$REPORTS/lines.txt")"; fi
  grep -q '^ROOT.ZIP  *10  12-30-26' "$REPORTS/lines.txt" || fail "lines file: $(cat "$REPORTS/lines.txt")"
  grep -q '^OWN.ZIP  *17  12-30-26' "$REPORTS/lines.txt" || fail "lines file: $(cat "$REPORTS/lines.txt")"
  # One line names each stranger's link, the listed FOO.ZIP too (the others say why the files
  # have no description).
  if [[ $(grep -c 'link owned' "$WORK/err") -ne 2 ]] ||
    ! grep -qx "velto: SHADOW.TXT: a link owned by user $NOBODY, not followed" "$WORK/err" ||
    ! grep -qx "velto: FOO.ZIP: a link owned by user $NOBODY, not followed" "$WORK/err"; then
    fail "standard error: $(cat -v "$WORK/err")"
  fi
  expect_nothing_else_changed "$REPORTS*"
}

case_links_strangers_not_followed_as_root() {
  need_two_users
  links_run_as 0
}

case_links_strangers_not_followed_as_board_user() {
  need_two_users
  links_run_as "$BOARD_USER"
}

# --duplicates where a stranger's links stand beside real copies: LINK.ZIP to a copy (of the
# copies' size as walked) and SHADOW.TXT to root's notes, of which NOTES.TXT is a copy. Neither link is followed or read:
# the copies section names the real copies alone, and nothing but the report changes.
case_links_strangers_not_followed_by_the_copy_search() {
  need_two_users
  make_hostile
  # A.ZIP as long as LINK.ZIP's target path: the link as walked (its own size) is of the
  # copies' size too, so the search would meet it if it took it.
  local target=$UP/A.ZIP
  printf '%*s' "${#target}" '' | tr ' ' x >"$UP/A.ZIP"
  cp "$UP/A.ZIP" "$UP/B.ZIP"
  cp "$SECRET/notes" "$UP/NOTES.TXT"
  as_stranger ln -s "$UP/A.ZIP" "$UP/LINK.ZIP"
  as_stranger ln -s "$SECRET/notes" "$UP/SHADOW.TXT"
  before "$REPORTS*"
  RC=0
  setsid -w "$WORK/velto" --duplicates files.bbs "$UP" "$REPORT" </dev/null >"$WORK/out" \
    2>"$WORK/err" || RC=$?
  [[ $RC -eq 0 ]] || fail "exit code $RC: $(cat -v "$WORK/out" "$WORK/err")"
  local section
  section=$(sed -n '/^The Following Files Hold The Same Bytes/,/^Report Completed/p' "$REPORT" |
    tr -d '\r')
  [[ $section == "The Following Files Hold The Same Bytes As Another File
$(printf '%080d' 0 | tr 0 -)
$(printf '%-12s  %10s' A.ZIP "${#target}")
$(printf '%-12s  %10s' B.ZIP "${#target}")  same as A.ZIP
$(printf '%080d' 0 | tr 0 -)
Report Completed"* ]] || fail "copies section: $(cat -v "$REPORT")"
  if [[ $(grep -c 'link owned' "$WORK/err") -ne 2 ]] || grep -q 'copies' "$WORK/err"; then
    fail "standard error: $(cat -v "$WORK/err")"
  fi
  expect_nothing_else_changed "$REPORTS*"
}
