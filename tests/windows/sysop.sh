#!/usr/bin/env bash
# The Windows build as a Windows sysop runs it, under wine: listings, directories and reports
# on a file server (\\server\share, \\?\UNC\...), "velto /?", standard error's lines ended in
# CR LF, and its messages in Windows' words (a listing or report that is a directory, a lines
# file that cannot be opened).
#
# sysop.sh WINDOWS_VELTO_EXE WINE_EMULATOR...
set -euo pipefail

source "$(dirname "$0")/lib.sh" - "$@"
prefix=
for word in "${wine_run[@]}"; do [[ $word == WINEPREFIX=* ]] && prefix=${word#WINEPREFIX=}; done
[[ -n $prefix ]] || { echo "no WINEPREFIX= in the emulator's command: skipped"; exit 77; }
# A share of this test's own on the server "localhost": wine serves \\localhost\SHARE from the
# prefix's dosdevices/unc/localhost/SHARE.
share=BBS$$
served=$prefix/dosdevices/unc/localhost/$share
trap 'rm -f "$served"; rm -rf "$work"' EXIT
mkdir -p "$(dirname "$served")" "$work/share/UP" "$work/share/REPORTS" "$work/here"
ln -sfn "$work/share" "$served"
echo data >"$work/share/UP/NEW.ZIP"
echo data >"$work/share/UP/OLD.ZIP"
printf 'OLD.ZIP  5  01-01-90  listed\r\n' >"$work/share/FILES.BBS"




# Standard error's lines all end in CR LF.
expect_crlf_stderr() {
  local what=$1
  [[ -s $work/stderr ]] || fail "$what: nothing on standard error"
  if [[ $(tail -c 2 "$work/stderr" | od -An -c | tr -d ' ') != '\r\n' ]] ||
    grep -q $'[^\r]$' "$work/stderr"; then
    fail "$what: a line on standard error not ended in CR LF:"
    cat -A "$work/stderr"
  fi
}

# --- A file server: each of the three arguments a network path, in both forms.
unc='\\localhost\'$share
long_unc='\\?\UNC\localhost\'$share
header_of() { sed -n "$2p" "$work/share/$1" | tr -d '\r'; }
report_case() {
  local report=$1 listing=$2 directory=$3 report_path=$4 shown_listing=$5 shown_directory=$6
  run "$listing" "$directory" "$report_path"
  expect_status 0 "report $report"
  [[ $(header_of "$report" 2) == "DOS Directory                  - $shown_directory" ]] ||
    fail "report $report: directory line: $(header_of "$report" 2)"
  [[ $(header_of "$report" 3) == "To RBBS File Directory Listing - $shown_listing" ]] ||
    fail "report $report: listing line: $(header_of "$report" 3)"
  grep -q '^NEW.ZIP ' "$work/share/$report" || fail "report $report: no line for NEW.ZIP"
  if grep -q '^OLD.ZIP ' "$work/share/$report"; then fail "report $report: OLD.ZIP is listed"; fi
}
upper() { tr '[:lower:]' '[:upper:]' <<<"$1"; }
report_case NEW1.TXT "$unc\\FILES.BBS" "$unc\\UP" "$unc\\REPORTS\\..\\NEW1.TXT" \
  "$(upper "$unc\\FILES.BBS")" "$(upper "$unc\\UP")"
report_case NEW2.TXT "$long_unc\\FILES.BBS" "$long_unc\\UP" "$long_unc\\NEW2.TXT" \
  "$(upper "$long_unc\\FILES.BBS")" "$(upper "$long_unc\\UP")"
# Relative names are taken in the checked directory on the server, as on a drive.
report_case NEW3.TXT '..\FILES.BBS' "$unc\\UP" '..\NEW3.TXT' '..\FILES.BBS' "$(upper "$unc\\UP")"
# Started in a directory on the server (cmd.exe's cd /d under wine): relative names are taken
# there, and the run goes back to it at its end.
start_status=0
(cd "$work/here" && setsid -w "${wine_run[@]}" cmd /c \
  "cd /d $unc && $windows_velto ..\\FILES.BBS UP ..\\START.TXT" </dev/null \
  >"$work/stdout" 2>"$work/stderr") || start_status=$?
if ((start_status != 0)) || ! grep -q '^NEW.ZIP ' "$work/share/START.TXT" 2>/dev/null; then
  fail "started on the server: status $start_status; stderr: $(cat "$work/stderr")"
fi
# The same rules as a drive path: two dots in a name, a climb above the share, a listing not
# there.
run "$unc\\FILES.B.BS" "$unc\\UP" "$unc\\BAD.TXT"
expect_status 64 "a network listing with two dots"
run "$unc\\..\\FILES.BBS" "$unc\\UP" "$unc\\BAD.TXT"
expect_status 64 "a network listing above its share"
run "$unc\\NOSUCH.BBS" "$unc\\UP" "$unc\\BAD.TXT"
expect_status 53 "a network listing not there"
grep -qF "velto: $unc\\NOSUCH.BBS: listing not found" "$work/stderr" ||
  fail "a network listing not there: $(cat "$work/stderr")"
[[ ! -e $work/share/BAD.TXT ]] || fail "a refused run made a report"

# --- Windows hands over arguments, not the line typed (cmd.exe's line here): blanks in a row
# count as one, a blank at the end is dropped; an empty report argument is 52.
typed_line() {
  local status=0
  (cd "$work/share/UP" && setsid -w "${wine_run[@]}" cmd /c "$windows_velto $1" \
    </dev/null >"$work/stdout" 2>"$work/stderr") || status=$?
  echo "$status" >"$work/status"
}
typed_line '..\FILES.BBS  . ..\TYPED1.TXT'
expect_status 0 "two blanks in a row between three arguments"
typed_line '..\FILES.BBS . ..\TYPED2.TXT '
expect_status 0 "a blank at the end"
typed_line '..\FILES.BBS  ..\TYPED3.TXT'
expect_status 5 "two blanks in a row between two arguments"
run "$unc\\FILES.BBS" "$unc\\UP" ''
expect_status 52 "an empty report argument"

# --- "velto /?" is the help, as for every Windows program.
run '/?'
expect_status 0 "velto /?"
grep -q '^Usage: velto ' "$work/stdout" || fail "velto /?: no usage text: $(cat "$work/stdout")"
[[ ! -s $work/stderr ]] || fail "velto /?: standard error: $(cat "$work/stderr")"

# --- Standard error's lines end in CR LF: a refused command line and a stop.
run "$unc\\FILES.BBS" "$unc\\UP"
expect_status 5 "two arguments"
expect_crlf_stderr "two arguments"
run "$unc\\NOSUCH.BBS" "$unc\\UP" "$unc\\BAD.TXT"
expect_crlf_stderr "a listing not there"
# The usage text that cannot be written (a full disk): said before any run, the same.
help_status=0
(cd "$work/here" && setsid -w "${wine_run[@]}" "$windows_velto" --help </dev/null >/dev/full \
  2>"$work/stderr") || help_status=$?
((help_status == 1)) || fail "--help to a full disk: status $help_status, not 1"
expect_crlf_stderr "--help to a full disk"

# --- Messages in Windows' words.
# A listing that is a directory, and a report that is one, typed with its backslash.
run "$unc\\UP" "$unc\\UP" "$unc\\R.TXT"
expect_status 75 "a listing that is a directory"
grep -qxF "velto: $unc\\UP: is a directory"$'\r' "$work/stderr" ||
  fail "a listing that is a directory: $(cat -A "$work/stderr")"
run "$unc\\FILES.BBS" "$unc\\UP" "$unc\\REPORTS\\"
expect_status 75 "a report that is a directory"
grep -qxF "velto: $unc\\REPORTS: is a directory"$'\r' "$work/stderr" ||
  fail "a report that is a directory: $(cat -A "$work/stderr")"
# A drive's root as the listing, in the form of a network root: named with its backslash, no
# colon doubled.
run '\\?\Z:' "$unc\\UP" "$unc\\R.TXT"
expect_status 75 "a listing that is a drive's root"
grep -qxF 'velto: \\?\Z:\: is a directory'$'\r' "$work/stderr" ||
  fail "a listing that is a drive's root: $(cat -A "$work/stderr")"
# A report in a directory not there, typed with a backslash at its end: named without it.
run "$unc\\FILES.BBS" "$unc\\UP" "$unc\\NOSUCH\\"
expect_status 76 "a report in a directory not there"
grep -qxF "velto: $unc\\NOSUCH: report cannot be created: no such directory"$'\r' "$work/stderr" ||
  fail "a report in a directory not there: $(cat -A "$work/stderr")"
# A lines file that cannot be opened: as a report would be (76 for a directory not there), in
# words for why, not Windows' number.
run --lines "$unc\\NOSUCH\\LINES.TXT" "$unc\\FILES.BBS" "$unc\\UP" "$unc\\R.TXT"
expect_status 76 "a lines file in a directory not there"
if ! grep -qxF "velto: $unc\\NOSUCH\\LINES.TXT: lines file: no such directory"$'\r' "$work/stderr" ||
  grep -q 'Windows error' "$work/stderr"; then
  fail "a lines file in a directory not there: $(cat "$work/stderr")"
fi

((failed == 0)) && echo "as a Windows sysop runs it"
exit "$failed"
