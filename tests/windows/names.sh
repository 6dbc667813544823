#!/usr/bin/env bash
# Names as a Windows sysop meets them, under wine: a board made from the Linux side, whose
# folder is case-sensitive as a folder on NTFS may be.
#   - Names ignoring case by Windows' own rule, for every letter: a listed ПРИВЕТ.ZIP is the
#     upload привет.zip, listed and not missing; so are accented names.
#   - Look-alikes (README.TXT beside Readme.txt): each listed only by its own spelling and
#     reported as spelled, as the POSIX build reports them.
#   - Names of other scripts padded to 12 columns by their characters.
#   - The console shows a path in Cyrillic as text: the screen and the line on standard error,
#     a report named CON and the lines of "--lines -".
#
# names.sh WINDOWS_VELTO_EXE WINE_EMULATOR...   (no POSIX build needed)
set -euo pipefail

source "$(dirname "$0")/lib.sh" - "$@"
# Characters, not bytes, in ${#name}.
export LC_ALL=C.UTF-8

failed=0
board=$work/board
mkdir -p "$board/UP"
put() { printf '%s' "$2" >"$board/UP/$1" && touch -d "1990-05-15 14:07:32" "$board/UP/$1"; }
put README.TXT 12
put Readme.txt 123
put 'привет.zip' 1
put 'été.txt' 1234
put 'ЗАГРУЗКА.ARC' 12345
put 'résumé.doc' 123456
printf 'README.TXT  2\r\nПРИВЕТ.ZIP  1\r\nGONE.ZIP  1\r\nÉTÉ.TXT  4\r\n' >"$board/FILES.BBS"
(cd "$board" && setsid -w "${wine_run[@]}" "$windows_velto" --missing '..\FILES.BBS' UP \
  '..\NEW.TXT' </dev/null >stdout 2>stderr) || { echo "run: status $?"; cat "$board/stderr"; failed=1; }
# An entry line: the name, blanks to its 12th character, the size in 10 columns behind two.
entry() { printf '%s%*s  %10s  05/15/90  02:07p  ' "$1" $((12 - ${#1})) '' "$2"; }
expected=$(printf '%s\r\n' \
  "$(entry Readme.txt 3)" \
  "$(entry RéSUMé.DOC 6)" \
  "$(entry ЗАГРУЗКА.ARC 5)" \
  "$(printf -- '-%.0s' {1..80})" \
  "The Following Files In The RBBS Directory Listing But Not In The Dos Directory" \
  "$(printf -- '-%.0s' {1..80})" \
  "GONE.ZIP      line 3")
body=$(sed -n '6,12p' "$board/NEW.TXT" 2>/dev/null || true)
if [[ $body != "$expected" ]]; then
  echo "the report's lines differ (< expected, > the Windows build's):"
  diff <(cat -A <<<"$expected") <(cat -A <<<"$body") || true
  failed=1
fi

# The console: the screen's path and the stop's line on standard error as text.
if command -v tmux >/dev/null; then
  mkdir -p "$work/console/ЗАГРУЗКИ"
  printf -v command '%q ' "${wine_run[@]}" "$windows_velto" 'Список.BBS' 'ЗАГРУЗКИ' NEW.TXT
  tmux -S "$socket" new-session -d -s console -x 80 -y 25 -c "$work/console" \
    "$command; echo \"exit \$?\" >$work/console/status; sleep 600"
  wait_for console "Hit any key" || failed=1
  tmux -S "$socket" send-keys -t console x
  wait_for console "" || failed=1
  for row in "Checking DOS Directory          - ЗАГРУЗКИ" \
    "To RBBS Files Directory Listing - Список.BBS" "velto: Список.BBS: listing not found"; do
    screen console | grep -qxF -- "$row" || { echo "the console shows no row \"$row\""; failed=1; }
  done
  ((failed == 0)) || screen console

  # A report named CON and "--lines -" in the console: a name in Cyrillic as text there too,
  # not as the code page's glyphs of its bytes. The CON report's block is cleared with the
  # screen at the end: what the pane was sent is kept from before the run starts.
  in_console() {
    local session=$1
    shift
    mkdir -p "$work/$session/UP"
    echo data >"$work/$session/UP/привет.zip"
    printf 'OLD.ZIP  5  01-01-90  listed\r\n' >"$work/$session/FILES.BBS"
    printf -v command '%q ' "${wine_run[@]}" "$windows_velto" "$@"
    tmux -S "$socket" new-session -d -s "$session" -x 80 -y 25 -c "$work/$session" \
      "while [ ! -e go ]; do sleep 0.05; done; $command; echo \"exit \$?\" >status; sleep 600"
    tmux -S "$socket" pipe-pane -t "$session" -o "cat >>$work/$session.sent"
    touch "$work/$session/go"
  }
  # The block is written before "Work Completed": a break then spares the pauses.
  in_console con_report '..\FILES.BBS' UP CON
  wait_for con_report "Work Completed" || failed=1
  tmux -S "$socket" send-keys -t con_report C-c
  wait_for con_report "Hit any key" || failed=1
  tmux -S "$socket" send-keys -t con_report x
  wait_for con_report "" || failed=1
  if ! grep -qF 'привет.ZIP' "$work/con_report.sent" || grep -qF '╨┐' "$work/con_report.sent"; then
    echo "a CON report does not show привет.ZIP as text:"
    grep -ao '.\{0,8\}\.ZIP.\{0,8\}' "$work/con_report.sent" || true
    failed=1
  fi
  # The lines come after the end's clear, so that they stay in view: this run makes its pauses.
  in_console lines_out --lines - '..\FILES.BBS' UP '..\NEW.TXT'
  wait_for lines_out "" || failed=1
  screen lines_out | grep -q '^привет.zip ' ||
    { echo "--lines - does not show привет.zip as text:"; screen lines_out; failed=1; }
else
  echo "no tmux: the console's part skipped"
fi
((failed == 0)) && echo "names as Windows finds them, shown as text"
exit "$failed"
