# shellcheck shell=bash disable=SC2034  # CLEANUP_PIDS and the like are read by lib.sh
# Peak memory of the real binary: a listing of one 256 MiB line does not raise it (a line kept
# whole would show as hundreds of MiB), a directory of 1,000,000 files raises it by at most
# about 100 bytes an entry. The figures are printed.

readonly LONG_LINE_BYTES=$((1 << 28))
readonly MANY_FILES=1000000
readonly FEW_FILES=1000
# Room for page-size noise between two runs, in KiB.
readonly RSS_NOISE_KIB=1024

skip_unless_heavy_wanted() {
  [[ ${VELTO_SKIP_HEAVY:-0} == 1 ]] && skip "VELTO_SKIP_HEAVY=1"
  [[ -x /usr/bin/time ]] || skip "no /usr/bin/time"
}

# Runs velto detached under /usr/bin/time; sets RC and PEAK_KIB (maximum resident set size).
run_measured() {
  RC=0
  setsid -w /usr/bin/time -f %M -o "$WORK/rss" "$WORK/velto" "$@" </dev/null >"$WORK/out" \
    2>"$WORK/err" || RC=$?
  PEAK_KIB=$(tail -n 1 "$WORK/rss")
}

# The listing is a fifo fed by a generator, so the 256 MiB line never touches the disk: FOO.ZIP
# and 256 MiB of blanks and a Z (key FOO.ZIP and five blanks), then BAR.ZIP's line.
case_long_line_peak() {
  skip_unless_heavy_wanted
  make_work
  mkdir "$WORK/board"
  touch "$WORK/board/FOO.ZIP" "$WORK/board/BAR.ZIP" "$WORK/board/NEW.ZIP"
  printf 'FOO.ZIP      0\r\nBAR.ZIP      0\r\n' >"$WORK/SHORT.LST"
  run_measured "$WORK/SHORT.LST" "$WORK/board" "$WORK/SHORT.TXT"
  [[ $RC -eq 0 ]] || fail "the short listing's run ended with $RC"
  local short=$PEAK_KIB
  mkfifo "$WORK/LONG.LST"
  {
    printf 'FOO.ZIP'
    head -c "$LONG_LINE_BYTES" /dev/zero | tr '\0' ' '
    printf 'Z\r\nBAR.ZIP      0\r\n'
  } >"$WORK/LONG.LST" &
  CLEANUP_PIDS=$!
  run_measured "$WORK/LONG.LST" "$WORK/board" "$WORK/LONG.TXT"
  [[ $RC -eq 0 ]] || fail "the long listing's run ended with $RC: $(cat -v "$WORK/out")"
  local long=$PEAK_KIB
  grep -q '^NEW\.ZIP ' "$WORK/LONG.TXT" || fail "NEW.ZIP is not reported"
  if grep -q -e '^FOO\.ZIP ' -e '^BAR\.ZIP ' "$WORK/LONG.TXT"; then fail "a listed file is reported"; fi
  note "free on /tmp: $(df -h --output=avail /tmp | tail -n 1 | tr -d ' ') (the line came" \
    "through a fifo and took none)"
  note "peak resident memory: listing of 2 short lines ${short} KiB, listing with one line of" \
    "$LONG_LINE_BYTES bytes ${long} KiB"
  ((long <= short + RSS_NOISE_KIB)) || fail "the long line raised the peak by $((long - short)) KiB"
}

# A folder that holds a million entries cheaply: a tmpfs of its own as root, else /dev/shm
# when it has the inodes, else /tmp.
make_big_folder() {
  local inodes
  if [[ $(id -u) -eq 0 ]]; then
    BIG=$(mktemp -d /tmp/velto-faults-big.XXXXXX)
    mount_board_tmpfs "$BIG" $((MANY_FILES + FEW_FILES)) && return
    rmdir "$BIG"
  fi
  inodes=$(df --output=iavail /dev/shm 2>/dev/null | tail -n 1 | tr -d ' ')
  if [[ -n $inodes && $inodes -gt $((MANY_FILES + 100000)) ]]; then
    BIG=$(mktemp -d /dev/shm/velto-faults.XXXXXX)
  else
    BIG=$(mktemp -d /tmp/velto-faults-big.XXXXXX)
  fi
}

case_million_files_peak() {
  skip_unless_heavy_wanted
  make_work
  make_big_folder
  : >"$WORK/EMPTY.LST"
  make_files "$BIG/few" "$FEW_FILES"
  run_measured "$WORK/EMPTY.LST" "$BIG/few" "$WORK/FEW.TXT"
  [[ $RC -eq 0 ]] || fail "the run over $FEW_FILES files ended with $RC"
  local few=$PEAK_KIB
  make_files "$BIG/many" "$MANY_FILES"
  run_measured "$WORK/EMPTY.LST" "$BIG/many" "$WORK/MANY.TXT"
  [[ $RC -eq 0 ]] || fail "the run over $MANY_FILES files ended with $RC: $(cat -v "$WORK/out")"
  local many=$PEAK_KIB
  [[ $(wc -l <"$WORK/MANY.TXT") -eq $((MANY_FILES + 8)) ]] || fail "not one line per file"
  local per_entry=$(((many - few) * 1024 / (MANY_FILES - FEW_FILES)))
  note "peak resident memory: $FEW_FILES files ${few} KiB, $MANY_FILES files ${many} KiB:" \
    "$per_entry bytes an entry"
  ((per_entry <= 100)) || fail "$per_entry bytes an entry"
}
