#!/usr/bin/env bash
# A whole-board run of the Windows build under wine, on a board of three drives (C:, and K:
# and L: that the test maps to folders of its own, as subst maps them on Windows) and a file
# server (\\localhost\SHARE): areas whose listing and directories lie on different drives, an
# area of two directories on two drives, a quoted path with blanks, a relative path taken in
# the board file's folder, a network area, a directory path longer than the command line's
# 126 characters, an area whose directory is missing and one whose listing's path is too long.
# The report must be the single runs' blocks of the same areas (dates and times masked) and
# the board block, in CR LF; --missing judged against both directories of an area; --jobs 1
# the same bytes as the default; --lines DIR each area's lines in DIR\TAG.LIN, as the single
# runs' lines files; the lines directory's refusals; --duplicates across drives and the
# server; a board file typed relative or on the server; a drive letter and colon alone as
# that drive's directory where velto started; the board file's refusals.
#
# board.sh WINDOWS_VELTO_EXE WINE_EMULATOR...   (no POSIX build needed)
set -euo pipefail

source "$(dirname "$0")/lib.sh" - "$@"
prefix=
for word in "${wine_run[@]}"; do [[ $word == WINEPREFIX=* ]] && prefix=${word#WINEPREFIX=}; done
[[ -n $prefix ]] || { echo "no WINEPREFIX= in the emulator's command: skipped"; exit 77; }
# The three drives: a folder of this test's own on C: (the prefix's drive_c), and K: and L:
# linked into the prefix's dosdevices; the share BRD<pid> served from dosdevices/unc.
share=BRD$$
c_folder=velto-board-$$
c_dir=$prefix/drive_c/$c_folder
served=$prefix/dosdevices/unc/localhost/$share
trap 'rm -f "$served" "$prefix/dosdevices/k:" "$prefix/dosdevices/l:"; rm -rf "$work" "$c_dir"' EXIT
mkdir -p "$work/k" "$work/l" "$work/share" "$work/here" "$work/single" "$c_dir"
mkdir -p "$(dirname "$served")"
ln -sfn "$work/k" "$prefix/dosdevices/k:"
ln -sfn "$work/l" "$prefix/dosdevices/l:"
ln -sfn "$work/share" "$served"
unc='\\localhost\'$share
upper() { tr '[:lower:]' '[:upper:]' <<<"$1"; }

# A file with its contents and a fixed time.
file() {
  mkdir -p "$(dirname "$1")"
  printf '%s' "$2" >"$1"
  touch -d "2024-02-29 13:45:00" "$1"
}
listing() {
  mkdir -p "$(dirname "$1")"
  local path=$1
  shift
  printf '%s\r\n' "$@" >"$path"
}

# SPLIT: its listing on K:, its directories on L: and C:. ONLY2.ZIP is listed and lies only
# in the second directory (not missing); GONE.ZIP lies in neither (missing).
listing "$work/k/LISTS/SPLIT.BBS" 'OLD.ZIP   3  02-29-24  Listed' 'ONLY2.ZIP  5  02-29-24  In C:' \
  'GONE.ZIP  1  01-01-90  Gone'
file "$work/l/SPLIT/NEW1.ZIP" abc
file "$work/l/SPLIT/OLD.ZIP" old
file "$c_dir/SPLIT/NEW2.ARC" abcdefgh
file "$c_dir/SPLIT/ONLY2.ZIP" only2
# QUOTED: blanks in the listing's path and the directory's.
listing "$work/l/CD ROM/CD LIST.BBS" 'LISTED.ZIP  1'
file "$work/l/CD ROM/GAMES/LISTED.ZIP" x
file "$work/l/CD ROM/GAMES/DOOM 2.ZIP" doom
# REL: both paths relative, taken in the board file's folder K:\BBS.
listing "$work/k/BBS/LISTS/REL.BBS" 'NONE.ZIP  1'
file "$work/k/BBS/UPLOADS/UPLOAD.ZIP" up
# NET: on the file server.
listing "$work/share/FILES.BBS" 'OLD.ZIP  1'
file "$work/share/UP/NETNEW.ZIP" net
file "$work/share/UP/OLD.ZIP" o
# LONG: a directory whose full path is 128 characters.
long_a=$(printf 'A%.0s' {1..60})
long_b=$(printf 'B%.0s' {1..50})
long_dir='L:\'$long_a'\'$long_b'\FILES67890ABC'
((${#long_dir} == 128)) || { echo "the long directory is ${#long_dir} characters"; exit 1; }
listing "$work/l/$long_a/$long_b/LONG.BBS" 'NONE.ZIP  1'
file "$work/l/$long_a/$long_b/FILES67890ABC/LONGNEW.ZIP" long
# GONE: its directory is not there; it shares SPLIT's listing. TOOLONG: a listing whose full path
# is 137 characters, beyond the 129 a listing's path may hold.
board_lines=(
  '# three drives and a file server'
  "SPLIT      K:\\LISTS\\SPLIT.BBS      L:\\SPLIT   C:\\$c_folder\\SPLIT"
  '	QUOTED  "L:\CD ROM\CD LIST.BBS"	"L:\CD ROM\GAMES"'
  'REL        LISTS\REL.BBS           UPLOADS'
  "NET        $unc\\FILES.BBS   $unc\\UP"
  ''
  "LONG       L:\\$long_a\\$long_b\\LONG.BBS $long_dir"
  'GONE       K:\LISTS\SPLIT.BBS      K:\NOSUCH'
  "TOOLONG    $long_dir\\LONG.BBS  $long_dir"
)
printf '%s\r\n' "${board_lines[@]}" >"$work/k/BBS/BOARD.TXT"


# The same through cmd.exe, started in a Windows directory: cmd_run DIRECTORY ARGUMENTS...
cmd_run() {
  local status=0 where=$1
  shift
  (cd "$work/here" && setsid -w "${wine_run[@]}" cmd /c "cd /d $where && $windows_velto $*" \
    </dev/null >"$work/stdout" 2>"$work/stderr") || status=$?
  echo "$status" >"$work/status"
}
# A report with the run's dates and times masked.
masked() {
  sed -E -e 's/^[0-9]{2}-[0-9]{2}-[0-9]{4}    [0-9]{2}:[0-9]{2}:[0-9]{2}\r$/(date and time)\r/' \
    -e 's/^(Report Completed - ).*\r$/\1(date and time)\r/' "$1"
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
single=$(windows_path "$work/single")

# --- The single runs of each area's directories, each into a report of its own, and with
# --lines into a lines file of its own per area.
single_run() {
  local name=$1
  shift
  run --lines "$single\\$name.LIN" "$@" "$single\\$name.TXT"
  expect_status 0 "the single run $name"
}
single_run SPLIT1 'K:\LISTS\SPLIT.BBS' 'L:\SPLIT'
single_run SPLIT2 'K:\LISTS\SPLIT.BBS' "C:\\$c_folder\\SPLIT"
single_run REL 'K:\BBS\LISTS\REL.BBS' 'K:\BBS\UPLOADS'
single_run NET "$unc\\FILES.BBS" "$unc\\UP"
# No command line holds a blank in a path or a path this long: these two are run in their
# directories, and the header's two paths put in as the board file gives them.
cmd_run '"L:\CD ROM\GAMES"' --lines "$single\\QUOTED.LIN" '"..\CD LIST.BBS"' . "$single\\QUOTED.TXT"
expect_status 76 "the single run in a directory with a blank (its listing cut at the blank)"
cmd_run 'L:\CDROM~1\GAMES' --lines "$single\\QUOTED.LIN" '..\CDLIST~1.BBS' . "$single\\QUOTED.TXT"
if [[ $(cat "$work/status") != 0 ]]; then
  # No short names on this volume: the listing and the directory renamed for the single run.
  mv "$work/l/CD ROM" "$work/l/CDROM"
  mv "$work/l/CDROM/CD LIST.BBS" "$work/l/CDROM/CDLIST.BBS"
  cmd_run 'L:\CDROM\GAMES' --lines "$single\\QUOTED.LIN" '..\CDLIST.BBS' . "$single\\QUOTED.TXT"
  mv "$work/l/CDROM/CDLIST.BBS" "$work/l/CDROM/CD LIST.BBS"
  mv "$work/l/CDROM" "$work/l/CD ROM"
fi
expect_status 0 "the single run of QUOTED"
cmd_run "$long_dir" --lines "$single\\LONG.LIN" '..\LONG.BBS' . "$single\\LONG.TXT"
expect_status 0 "the single run of LONG"
header() {
  local report=$1 directory=$2 listing=$3
  sed -i -e "s/^\\(DOS Directory                  - \\).*\\r\$/\\1${directory//\\/\\\\}\\r/" \
    -e "s/^\\(To RBBS File Directory Listing - \\).*\\r\$/\\1${listing//\\/\\\\}\\r/" "$report"
}
header "$work/single/QUOTED.TXT" 'L:\CD ROM\GAMES' 'L:\CD ROM\CD LIST.BBS'
header "$work/single/LONG.TXT" "$long_dir" "L:\\$long_a\\$long_b\\LONG.BBS"

# The board block as it must stand.
expected_board_block() {
  printf '%s\r\n' '(date and time)' \
    'Board Areas                    - K:\BBS\BOARD.TXT' \
    'Areas Checked                  - 5 of 7' \
    'The Following Areas Could Not Be Checked' \
    '--------------------------------------------------------------------------------' \
    'GONE            Path not found (76)' \
    'TOOLONG         Bad file name (64)' \
    '--------------------------------------------------------------------------------' \
    'Report Completed - (date and time)' ' '
}
expected_report() {
  local name
  for name in SPLIT1 SPLIT2 QUOTED REL NET LONG; do masked "$work/single/$name.TXT"; done
  expected_board_block
}

# --- The board run: the single runs' blocks and the board block; the failed area named on
# standard error, its error the exit status; every line in CR LF.
run --areas 'K:\BBS\BOARD.TXT' "$single\\BOARD.TXT"
expect_status 76 "the board run"
if ! cmp -s <(expected_report) <(masked "$work/single/BOARD.TXT"); then
  fail "the board's report is not the single runs' blocks and the board block:"
  diff <(expected_report | cat -A) <(masked "$work/single/BOARD.TXT" | cat -A) || true
fi
if grep -aq $'[^\r]$' "$work/single/BOARD.TXT"; then fail "a report line not ended in CR LF"; fi
grep -qxF 'velto: GONE: K:\NOSUCH: checked directory: no such directory'$'\r' "$work/stderr" ||
  fail "the failed area on standard error: $(cat -A "$work/stderr")"
grep -qF 'velto: TOOLONG: ' "$work/stderr" || fail "the long area on standard error"
[[ $(grep -c . "$work/stderr") == 2 ]] || fail "standard error: $(cat -A "$work/stderr")"
if grep -q $'[^\r]$' "$work/stderr"; then fail "a line on standard error not ended in CR LF"; fi
[[ ! -s $work/stdout ]] || fail "standard output: $(cat -A "$work/stdout")"

# --- One area at a time: the same bytes, dates and times aside.
run --jobs 1 --areas 'K:\BBS\BOARD.TXT' "$single\\JOBS1.TXT"
expect_status 76 "--jobs 1"
cmp -s <(masked "$work/single/BOARD.TXT") <(masked "$work/single/JOBS1.TXT") ||
  fail "--jobs 1 gives other bytes than the default: $(diff <(masked "$work/single/BOARD.TXT") \
    <(masked "$work/single/JOBS1.TXT"))"

# --- --missing: SPLIT's section in its last block, judged against both its directories.
run --missing --areas 'K:\BBS\BOARD.TXT' "$single\\MISSING.TXT"
expect_status 76 "--missing"
split_missing=$(awk '/^DOS Directory/ { block = $0 } /line [0-9]+\r$/ { print block ": " $1 }' \
  "$work/single/MISSING.TXT" | tr -d '\r' | grep 'SPLIT' || true)
[[ $split_missing == "DOS Directory                  - C:\\$(upper "$c_folder")\\SPLIT: GONE.ZIP" ]] ||
  fail "--missing over SPLIT's two directories: $split_missing"

# --- --lines DIR: each area's lines in DIR\TAG.LIN, as its single runs appended them.
mkdir "$c_dir/LINES"
run --lines "C:\\$c_folder\\LINES" --areas 'K:\BBS\BOARD.TXT' "$single\\LINES.TXT"
expect_status 76 "--lines DIR"
# An area with no line to add (QUOTED: its one new name holds a blank) gets no lines file.
for tag in REL NET LONG QUOTED; do
  if [[ ! -s $work/single/$tag.LIN ]]; then
    [[ ! -e $c_dir/LINES/$tag.LIN ]] || fail "--lines DIR: $tag.LIN made with no line to add"
    continue
  fi
  cmp -s "$work/single/$tag.LIN" "$c_dir/LINES/$tag.LIN" ||
    fail "--lines DIR: $tag.LIN: $(cat -A "$c_dir/LINES/$tag.LIN" 2>&1)"
done
[[ -s $c_dir/LINES/REL.LIN && -s $c_dir/LINES/NET.LIN ]] || fail "--lines DIR: no REL.LIN or NET.LIN"
cmp -s <(cat "$work/single/SPLIT1.LIN" "$work/single/SPLIT2.LIN") "$c_dir/LINES/SPLIT.LIN" ||
  fail "--lines DIR: SPLIT.LIN: $(cat -A "$c_dir/LINES/SPLIT.LIN" 2>&1)"
[[ ! -e $c_dir/LINES/GONE.LIN ]] || fail "--lines DIR: a failed area got a lines file"
# Refused before any area is checked: a checked directory (by another name too), a folder
# inside one, a directory not there, standard output.
mkdir -p "$work/l/SPLIT/INNER"
refused=0
lines_refusal() {
  local want=$1 lines=$2 why=$3
  ((++refused))
  run --lines "$lines" --areas 'K:\BBS\BOARD.TXT' "$single\\REFUSED$refused.TXT"
  expect_status "$want" "--lines $lines"
  grep -qF "$why" "$work/stderr" || fail "--lines $lines: $(cat -A "$work/stderr")"
  [[ $(grep -c . "$work/stderr") == 1 ]] || fail "--lines $lines: $(cat -A "$work/stderr")"
  if grep -aq '^DOS Directory' "$work/single/REFUSED$refused.TXT" 2>/dev/null; then
    fail "--lines $lines: an area was checked"
  fi
}
lines_refusal 75 'L:\SPLIT' 'it is the checked directory of SPLIT'
lines_refusal 75 'l:\split\.' 'it is the checked directory of SPLIT'
lines_refusal 75 'L:\SPLIT\INNER' 'it lies inside the checked directory of SPLIT'
lines_refusal 75 "$unc\\UP" 'it is the checked directory of NET'
lines_refusal 76 'K:\NOSUCH' 'lines directory'
lines_refusal 5 - 'in a board run --lines names a directory'
rm -rf "$work/l/SPLIT/INNER"

# --- --duplicates: copies found across drives and the file server, each named by its area's
# tag, in the board block.
printf 'abc' >"$work/share/UP/COPY.ZIP"
touch -d "2024-02-29 13:45:00" "$work/share/UP/COPY.ZIP"
run --duplicates --areas 'K:\BBS\BOARD.TXT' "$single\\COPIES.TXT"
expect_status 76 "--duplicates"
copies=$(grep -a 'same as' "$work/single/COPIES.TXT" | tr -d '\r' | tr -s ' ')
[[ $copies == "NET COPY.ZIP 3 same as SPLIT NEW1.ZIP" ]] ||
  fail "--duplicates across the drives: $(cat -A "$work/single/COPIES.TXT")"

# --- --duplicates and --future at once: both sections in the board block, the copies first,
# a file dated in the future named with its area's tag, the board block's end after them.
file "$work/l/SPLIT/LATER.ZIP" later
touch -d "2099-12-31 10:00:00" "$work/l/SPLIT/LATER.ZIP"
run --duplicates --future --areas 'K:\BBS\BOARD.TXT' "$single\\SECTIONS.TXT"
expect_status 76 "--duplicates --future"
sections=$(tr -d '\r' <"$work/single/SECTIONS.TXT" | tr -s ' ' |
  sed -n '/^The Following Files Hold/,/^Report Completed/p' | grep -v '^-*$' | sed '$d')
expected_sections=$(printf '%s\n' 'The Following Files Hold The Same Bytes As Another File' \
  'SPLIT NEW1.ZIP 3' 'NET COPY.ZIP 3 same as SPLIT NEW1.ZIP' \
  'The Following Files Are Dated In The Future' 'SPLIT LATER.ZIP 5 12/31/99 10:00a ')
[[ $sections == "$expected_sections" ]] ||
  fail "--duplicates --future: $(diff <(echo "$expected_sections") <(echo "$sections"))"
rm "$work/share/UP/COPY.ZIP" "$work/l/SPLIT/LATER.ZIP"

# --- The board file typed relative, in the directory cmd.exe starts velto in: its relative
# paths are taken in its folder all the same; and a board file on the server.
cmd_run 'K:\BBS' --areas BOARD.TXT "$single\\RELATIVE.TXT"
expect_status 76 "a relative board file"
grep -qxF 'To RBBS File Directory Listing - K:\BBS\LISTS\REL.BBS'$'\r' "$work/single/RELATIVE.TXT" ||
  fail "a relative board file: its relative listing not in its folder"
grep -qxF 'Board Areas                    - BOARD.TXT'$'\r' "$work/single/RELATIVE.TXT" ||
  fail "a relative board file: the board block's path"
printf 'SERVED FILES.BBS UP\r\n' >"$work/share/BOARD.TXT"
run --areas "$unc\\BOARD.TXT" "$single\\SERVED.TXT"
expect_status 0 "a board file on the server"
grep -qxF "DOS Directory                  - $(upper "$unc")\\UP"$'\r' "$work/single/SERVED.TXT" ||
  fail "a board file on the server: $(cat -A "$work/single/SERVED.TXT")"

# --- A drive letter and colon alone is that drive's directory where velto was started (cmd.exe
# keeps one per drive), one area at a time as several at once.
printf 'HERE  K:\LISTS\SPLIT.BBS  L:\r\n' >"$work/k/BBS/DRIVES.TXT"
for jobs in 1 4; do
  cmd_run 'L:\SPLIT && cd /d K:\BBS' --jobs "$jobs" --areas DRIVES.TXT "$single\\DRIVES$jobs.TXT"
  expect_status 0 "a drive alone, --jobs $jobs"
  grep -qxF 'DOS Directory                  - L:'$'\r' "$work/single/DRIVES$jobs.TXT" &&
    grep -q '^NEW1.ZIP ' "$work/single/DRIVES$jobs.TXT" ||
    fail "a drive alone, --jobs $jobs: not L:\SPLIT: $(cat -A "$work/single/DRIVES$jobs.TXT")"
done

# --- The board file under the listing's rules: a device refused (75), a directory (75), a
# board file not there (53); no report made.
board_refusal() {
  local want=$1 board=$2
  run --areas "$board" "$single\\NOREPORT.TXT"
  expect_status "$want" "--areas $board"
  [[ ! -e $work/single/NOREPORT.TXT ]] || fail "--areas $board: a report was made"
  [[ $(grep -c . "$work/stderr") == 1 ]] || fail "--areas $board: $(cat -A "$work/stderr")"
}
for device in NUL CON 'K:\BBS\COM1' 'AUX.TXT'; do board_refusal 75 "$device"; done
board_refusal 75 'K:\BBS'
board_refusal 53 'K:\BBS\NOSUCH.TXT'

# --- A tag that names a device (its DIR\TAG.LIN would be the device, its lines lost) stops the
# run before any area is checked, nothing written.
for tag in NUL con COM1 Aux; do
  printf '%s\r\n' 'UP  K:\BBS\LISTS\REL.BBS  K:\BBS\UPLOADS' "$tag  K:\\LISTS\\SPLIT.BBS  L:\\SPLIT" \
    >"$work/k/BBS/DEVICE.TXT"
  run --lines "C:\\$c_folder\\LINES" --areas 'K:\BBS\DEVICE.TXT' "$single\\DEVICE.TXT"
  expect_status 5 "a tag $tag"
  grep -qxF "velto: K:\\BBS\\DEVICE.TXT:2: tag $tag names a device"$'\r' "$work/stderr" ||
    fail "a tag $tag: $(cat -A "$work/stderr")"
  [[ ! -e $work/single/DEVICE.TXT ]] || fail "a tag $tag: a report was made"
done

# --- /? tells of the board run.
run '/?'
expect_status 0 "velto /?"
grep -qF -- '--areas BOARD REPORT' "$work/stdout" || fail "velto /?: no board run"
grep -qF 'DIR\TAG.LIN' "$work/stdout" || fail "velto /?: not DIR\\TAG.LIN"

((failed == 0)) && echo "the board of three drives and a file server"
exit "$failed"
