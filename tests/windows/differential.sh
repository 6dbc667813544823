#!/usr/bin/env bash
# The Windows build against the POSIX build on the same generated boards: the same files,
# sizes, times and listings, each build on its own copy. The reports' bodies, the exit codes
# and what the runs write to standard output must be the same bytes; only the header's date,
# time and checked directory may differ.
#
# differential.sh POSIX_VELTO WINDOWS_VELTO_EXE WINE_EMULATOR...
set -euo pipefail

source "$(dirname "$0")/lib.sh"
# Characters, not bytes, in ${#text}.
export LC_ALL=C.UTF-8

# A file of `size` bytes (sparse beyond a few) with modification time `stamp`.
file() {
  local path=$1 size=$2 stamp=$3
  if ((size <= 4096)); then
    head -c "$size" /dev/zero | tr '\0' 'x' >"$path"
  else
    truncate -s "$size" "$path"
  fi
  touch -d "$stamp" "$path"
}

# Board "mixed": names of every kind, sizes across the field's widths, times across DOS's
# years and both sides of noon and midnight; a listing that stops at a Ctrl-Z, and a report
# that already holds a block ending in a Ctrl-Z.
board_mixed() {
  local b=$1/BOARD
  mkdir -p "$b"
  file "$b/README.TXT" 0 "1990-05-15 14:07:32"
  file "$b/lower.zip" 1 "1980-01-01 00:00:00"
  file "$b/MiXeD.Arc" 65535 "1999-12-31 23:59:59"
  file "$b/NOEXT" 65536 "2000-01-01 00:00:01"
  file "$b/a long file name.text" 999999 "2024-02-29 12:00:00"
  file "$b/x.y.z" 10000000 "2024-02-29 00:30:00"
  file "$b/r$(printf '\xc3\xa9')sum$(printf '\xc3\xa9').doc" 7 "2038-01-19 03:14:08"
  file "$b/12345678.123" 4294967295 "2107-12-31 23:59:59"
  file "$b/TOOLONGNAME.ZIP" 4294967296 "2150-06-01 10:00:00"
  file "$b/BIG.ISO" 5000000000 "1975-03-01 08:00:00"
  file "$b/semi;colon" 12 "2010-10-10 10:10:10"
  file "$b/UNLISTED.EXE" 300 "2001-09-09 01:46:40"
  file "$b/LISTED.EXE" 301 "2001-09-09 01:46:41"
  file "$b/listed2.com" 302 "2001-09-09 13:46:42"
  file "$b/AFTERZ.TXT" 303 "2005-05-05 05:05:05"
  mkdir "$b/SUBDIR"
  printf 'LISTED.EXE     301  09-09-01  A listed program\r\n' >"$1/FILES.BBS"
  printf 'LISTED2.COM    302  09-09-01  Another, with a comma\r\n' >>"$1/FILES.BBS"
  printf 'README.TXT       0  05-15-90  Read me\r\n\x1aAFTERZ.TXT  hidden behind the Ctrl-Z\r\n' \
    >>"$1/FILES.BBS"
  printf 'an old block\r\n\x1a' >"$1/NEW.TXT"
}

# Board "scripts": names in Cyrillic, Greek and accented Latin, short and long, listed as
# spelled or not at all (so that either build's rule of case finds the same), each padded to
# its 12 columns by its characters.
board_scripts() {
  local b=$1/BOARD
  mkdir -p "$b"
  file "$b/ЗАГРУЗКА.ARC" 12345 "1994-04-04 04:04:04"
  file "$b/Привет.zip" 1 "1995-05-05 17:05:05"
  file "$b/ΑΒΓ.ZIP" 22 "1996-06-06 06:06:06"
  file "$b/ÉTÉ.TXT" 333 "1997-07-07 19:07:07"
  file "$b/naïve.txt" 4444 "1998-08-08 08:08:08"
  file "$b/наш файл подлиннее.txt" 55555 "1999-09-09 21:09:09"
  file "$b/Ünïcödé.ZIP" 666666 "2001-01-01 01:01:01"
  printf 'Привет.zip     1  05-05-95  Listed as spelled\r\n' >"$1/FILES.BBS"
  printf 'naïve.txt   4444  08-08-98  Listed as spelled too\r\n' >>"$1/FILES.BBS"
}

# Board "full": every file is in the listing, LF line ends included.
board_full() {
  local b=$1/BOARD
  mkdir -p "$b"
  local name
  for name in ONE.ZIP TWO.ZIP THREE.ARC FOUR FIVE.TXT; do
    file "$b/$name" 10 "1995-07-01 18:00:00"
    printf '%-12s  10  07-01-95  %s\n' "$name" "listed" >>"$1/FILES.BBS"
  done
}

# Board "empty": no ordinary file, only a directory: "Nothing Done".
board_empty() {
  mkdir -p "$1/BOARD/ONLYDIR"
  printf 'GONE.ZIP  1  01-01-90  No longer here\r\n' >"$1/FILES.BBS"
  printf 'earlier\r\n' >"$1/NEW.TXT"
}

# Board "many": 2000 names in an order no directory keeps, half of them listed.
board_many() {
  local b=$1/BOARD
  mkdir -p "$b"
  local i
  for ((i = 0; i < 2000; i++)); do
    : >"$b/F$(((i * 7919) % 2000)).DAT"
    ((i % 2)) || printf 'F%s.DAT  0\r\n' "$i" >>"$1/FILES.BBS"
  done
  touch -d "2012-12-12 12:12:12" "$b"/*
}

# Board "nolisting": the listing is missing, a failure report and its exit code.
board_nolisting() {
  mkdir -p "$1/BOARD"
  file "$1/BOARD/A.TXT" 1 "1991-01-01 00:00:00"
}

# Board "zoned": run in New York's time (the others in UTC), files from summer and winter and
# either side of both changes of 2024 (10 March, 3 November): each time with the offset in
# force at the file's own time, whatever the season of the run. The stamps are UTC.
board_zoned() {
  local b=$1/BOARD
  mkdir -p "$b"
  file "$b/SUMMER.ZIP" 1 "2024-07-04 12:00:00"
  file "$b/WINTER.ZIP" 2 "2024-01-15 12:00:00"
  file "$b/BEFORE.SPR" 3 "2024-03-10 06:59:58"
  file "$b/AFTER.SPR" 4 "2024-03-10 07:00:00"
  file "$b/BEFORE.FAL" 5 "2024-11-03 05:59:58"
  file "$b/AFTER.FAL" 6 "2024-11-03 06:00:00"
  file "$b/MIDNIGHT.SUM" 7 "2023-08-01 03:30:00"
  file "$b/NEWYEAR.WIN" 8 "2020-01-01 04:59:58"
  printf 'WINTER.ZIP  2\r\n' >"$1/FILES.BBS"
}
# Board "utf16": a listing Notepad saved as "Unicode" (UTF-16LE, with its byte order mark) that
# lists a name with a blank in it and a long name whose 12 columns cut it: read as its UTF-8
# text, it lists DOORKIT.ZIP, "MY GAME.ZIP" and utils2.tar.gz, and neither utils2.tar.g nor
# NEW.ZIP.
board_utf16() {
  local b=$1/BOARD
  mkdir -p "$b"
  file "$b/DOORKIT.ZIP" 371 "1990-05-15 14:07:32"
  file "$b/MY GAME.ZIP" 5 "1991-01-02 10:00:00"
  file "$b/utils2.tar.gz" 217 "1991-01-02 10:00:00"
  file "$b/utils2.tar.g" 5 "1991-01-02 10:00:00"
  file "$b/NEW.ZIP" 1 "1991-01-02 10:00:00"
  printf 'DOORKIT.ZIP  371  05-15-90  A door kit\r\nMY GAME.ZIP  5  01-02-91  A game\r\n%s\r\n' \
    'utils2.tar.gz  217  01-02-91  Utilities' | iconv -f UTF-8 -t UTF-16LE |
    { printf '\xff\xfe'; cat; } >"$1/FILES.BBS"
}

# Board "olden": New York's time on files of earlier years, each with the rule of its own
# year: around the changes of summer time before the rule of 2007 (first Sunday of April, last
# of October) and after it (second Sunday of March, first of November), where the two rules
# differ, and in summer and winter from 1985 on. Windows' zone data (wine's too) holds the
# rules of the years from 2000 on; for earlier years Windows takes its first one, wine today's,
# so before 2000 only times that both rules agree on are compared here.
board_olden() {
  local b=$1/BOARD
  mkdir -p "$b"
  file "$b/SUM1985.ZIP" 1 "1985-07-04 12:00:00"
  file "$b/WIN1990.ZIP" 2 "1990-01-15 12:00:00"
  file "$b/SUM1995.ZIP" 3 "1995-08-01 03:30:00"
  file "$b/MAR2000.ZIP" 4 "2000-03-20 12:00:00"
  file "$b/OCT2003.ZIP" 5 "2003-10-30 12:00:00"
  file "$b/MAR2006.ZIP" 6 "2006-03-20 12:00:00"
  file "$b/NOV2006.ZIP" 7 "2006-11-01 12:00:00"
  file "$b/APR2006.ZIP" 8 "2006-04-02 06:59:58"
  file "$b/APR2006.AFT" 9 "2006-04-02 07:00:00"
  file "$b/OCT2006.FAL" 10 "2006-10-29 05:59:58"
  file "$b/OCT2006.AFT" 11 "2006-10-29 06:00:00"
  file "$b/MAR2007.ZIP" 12 "2007-03-20 12:00:00"
  file "$b/NOV2007.ZIP" 13 "2007-11-01 12:00:00"
  file "$b/MAR2007.SPR" 14 "2007-03-11 06:59:58"
  file "$b/MAR2007.AFT" 15 "2007-03-11 07:00:00"
  file "$b/NOV2015.ZIP" 16 "2015-11-01 05:59:58"
  file "$b/WIN2024.ZIP" 17 "2024-12-24 12:00:00"
  printf 'NONE.ZIP  1\r\n' >"$1/FILES.BBS"
}
# Board "copies", run with --duplicates and --future: three files of one content, two of the
# same size and first 4 KiB whose last byte differs, empty files, a file of its own size, and
# files dated a century ahead and in the past.
board_copies() {
  local b=$1/BOARD
  mkdir -p "$b"
  head -c 9000 /dev/urandom >"$b/ORIGINAL.ZIP"
  cp "$b/ORIGINAL.ZIP" "$b/copy.zip"
  cp "$b/ORIGINAL.ZIP" "$b/ANOTHER.ZIP"
  { head -c 8999 "$b/ORIGINAL.ZIP"; printf 'x'; } >"$b/LASTBYTE.ZIP"
  { head -c 8999 "$b/ORIGINAL.ZIP"; printf 'y'; } >"$b/LASTBYTE.ARC"
  : >"$b/EMPTY.ONE"
  : >"$b/EMPTY.TWO"
  printf 'its own size\r\n' >"$b/UNIQUE.TXT"
  touch -d "2001-01-01 10:00:00" "$b"/*
  touch -d "2150-06-01 10:00:00" "$b/LASTBYTE.ARC"
  printf 'copy.zip  9000  01-01-01  Listed\r\n' >"$1/FILES.BBS"
}
# The options each board is run with.
options_of() {
  case $1 in
    copies) echo --duplicates --future ;;
  esac
}
# The zone each board is run in.
zone_of() {
  case $1 in
    zoned | olden) echo America/New_York ;;
    *) echo UTC ;;
  esac
}

boards=(mixed scripts full empty many nolisting zoned olden utf16 copies)
for board in "${boards[@]}"; do
  mkdir -p "$work/$board/posix"
  "board_$board" "$work/$board/posix"
  cp -a "$work/$board/posix" "$work/$board/windows"
done

# Each run in a session of its own, as a scheduled job runs: without a terminal or a console,
# so nothing is drawn on the terminal the tests were started from; all runs go at once.
run() {
  local where=$1 zone=$2
  shift 2
  local status=0 options
  read -ra options <<<"$(options_of "$board")"
  (cd "$where" &&
    TZ=$zone setsid -w "$@" "${options[@]}" '..\FILES.BBS' BOARD '..\NEW.TXT' </dev/null \
      >stdout 2>stderr) ||
    status=$?
  echo "$status" >"$where/status"
}
for board in "${boards[@]}"; do
  run "$work/$board/posix" "$(zone_of "$board")" "$posix_velto" &
  run "$work/$board/windows" "$(zone_of "$board")" "${wine_run[@]}" "$windows_velto" &
done
wait

# A report with the run's own date and time and the checked directory's text masked.
body() {
  [[ -e $1 ]] || { echo "(no report)"; return; }
  sed -E -e 's/^[0-9]{2}-[0-9]{2}-[0-9]{4}    [0-9]{2}:[0-9]{2}:[0-9]{2}\r$/(date and time)\r/' \
    -e 's/^(Report Completed - ).*$/\1(date and time)\r/' \
    -e 's/^(DOS Directory                  - ).*$/\1(directory)\r/' "$1"
}

failed=0
for board in "${boards[@]}"; do
  p=$work/$board/posix
  w=$work/$board/windows
  for part in status stdout; do
    if ! cmp -s "$p/$part" "$w/$part"; then
      echo "board $board: $part differs"
      diff <(cat -A "$p/$part") <(cat -A "$w/$part") || true
      failed=1
    fi
  done
  if ! cmp -s <(body "$p/NEW.TXT") <(body "$w/NEW.TXT"); then
    echo "board $board: report differs"
    diff <(body "$p/NEW.TXT" | cat -A) <(body "$w/NEW.TXT" | cat -A) || true
    failed=1
  fi
  echo "board $board: exit $(cat "$p/status"), $(grep -c . "$p/NEW.TXT" 2>/dev/null || echo 0) report lines"
done
# Both builds read the UTF-16 listing as its text: only the two unlisted files are reported.
utf16_names=$(body "$work/utf16/windows/NEW.TXT" | grep -aE '^[^ ]+ +[0-9]+  [0-9/]{8}' |
  cut -c1-12 | tr -d ' ' | tr '\n' ' ')
if [[ $utf16_names != "NEW.ZIP UTILS2.TAR.G " ]]; then
  echo "board utf16: the report names '$utf16_names', not NEW.ZIP and UTILS2.TAR.G alone"
  failed=1
fi
# Both builds found the copies and the file dated a century ahead.
copies_report=$work/copies/windows/NEW.TXT
if ! grep -aEq '^ORIGINAL.ZIP +9000  same as ANOTHER.ZIP'$'\r''$' "$copies_report" ||
  ! grep -aEq '^LASTBYTE.ARC +9000  12/31/07  11:59p' "$copies_report" ||
  grep -aq 'LASTBYTE.ZIP.*same as' "$copies_report"; then
  echo "board copies: not the copies and the future file: $(cat -A "$copies_report")"
  failed=1
fi
# The usage text is the Windows build's own: drive letters and the manual beside velto.exe.
help_status=0
help=$("${wine_run[@]}" "$windows_velto" --help </dev/null) || help_status=$?
if ((help_status != 0)) || [[ $help != *'D:\BBS\UPLOADS'* || $help != *velto.html* ||
  $help == *"man "* ]]; then
  echo "velto.exe --help: status $help_status, not the Windows usage text:"
  echo "$help"
  failed=1
fi

# What a reader of the log can check by eye: the mixed board's report.
body "$work/mixed/windows/NEW.TXT"
body "$work/scripts/windows/NEW.TXT"
body "$work/zoned/windows/NEW.TXT"
body "$work/olden/windows/NEW.TXT"
# The dates of the scripts board stand in column 27, as every other board's, the long name's
# aside: the names are padded by their characters.
while IFS= read -r line; do
  before_date=${line%%  [0-9][0-9]/[0-9][0-9]/[0-9][0-9]  *}
  if [[ $line != *подлиннее* ]] && ((${#before_date} != 24)); then
    echo "board scripts: the date is not in column 27: $line"
    failed=1
  fi
done < <(body "$work/scripts/windows/NEW.TXT" | grep -a '[0-9][0-9]/[0-9][0-9]/[0-9][0-9]')
((failed == 0)) && echo "no difference"
exit "$failed"
