#!/usr/bin/env bash
# The Windows page's lint (manual_lint.sh PAGE windows) on small pages: a POSIX name matched as
# spelled ("design" and "assign" hold no SIGTERM), a POSIX word of a sentence in either case.
# Exit 77 (skip) without mandoc, which the word check formats with.
set -euo pipefail
command -v mandoc >/dev/null || { echo "SKIP: no mandoc"; exit 77; }
lint=$(dirname "$0")/manual_lint.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# check WANT TEXT: the lint of a page whose Windows block holds TEXT exits WANT.
check() {
  local want=$1 text=$2 status=0
  printf '%s\n' '.nr windows 0' '.TH VELTO 1 2027-01-01 "velto 1" "User Commands"' \
    '.SH NAME' 'velto \- check a listing' '.SH DESCRIPTION' 'A run.' \
    '.if \n[windows] \{\' "$text" '.\}' >"$work/velto.1"
  bash "$lint" "$work/velto.1" windows >"$work/out" 2>&1 || status=$?
  if ((status != want)); then
    echo "\"$text\": the lint exits $status, not $want:"
    cat "$work/out"
    failed=1
  fi
}
check 0 "Its design lets the sysop assign a report."
check 1 "Ended by SIGTERM."
check 1 "Ended by a Signal."
check 1 "Ended by a hangup."
check 1 "A path of this system."
# A comment begun inside a line hides its rest: a backslash before a quote is \e".
check 1 'cmd /c \"C:\eVELTO\evelto.exe\"'
check 0 'cmd /c \e"C:\eVELTO\evelto.exe\e"'
((failed == 0)) && echo "the Windows page's lint: names as spelled, words in either case"
exit "$failed"
