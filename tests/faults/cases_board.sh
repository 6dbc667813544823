# shellcheck shell=bash disable=SC2034  # CLEANUP_PIDS is read by lib.sh
# Whole-board runs: a second run on the same report while the first holds it, and a signal in
# the middle of a run that checks areas at once.

# A board of `areas` areas A01 ... of `files` empty files each, the listings outside the
# directories and naming none of their files, and the area FIFO after the first `before`
# areas, whose listing is a fifo no one writes yet: the run's blocks wait for it there.
make_fifo_board() {
  local areas=$1 files=$2 before=$3 i tag
  make_work
  mkdir "$WORK/lists" "$WORK/areas"
  : >"$WORK/board.txt"
  for ((i = 1; i <= areas; i++)); do
    tag=$(printf 'A%02d' "$i")
    make_files "$WORK/areas/$tag" "$files"
    printf 'NOTHERE.ZIP 1\r\n' >"$WORK/lists/$tag.BBS"
    echo "$tag lists/$tag.BBS areas/$tag" >>"$WORK/board.txt"
    if ((i == before)); then
      mkdir "$WORK/areas/FIFO"
      mkfifo "$WORK/lists/FIFO.BBS"
      echo "FIFO lists/FIFO.BBS areas/FIFO" >>"$WORK/board.txt"
    fi
  done
  REPORT=$WORK/NEW.TXT
}

# The number of whole blocks the report holds: its lines "Report Completed - ...".
blocks_in() {
  [[ -f $1 ]] || { echo 0; return; }
  grep -c '^Report Completed - ' "$1" || true
}

blocks_at_least() {
  (($(blocks_in "$1") >= $2))
}

case_board_second_run_on_the_same_report() {
  make_fifo_board 3 10 1
  setsid "$WORK/velto" --areas "$WORK/board.txt" "$REPORT" </dev/null >"$WORK/out1" 2>"$WORK/err1" &
  local first=$!
  CLEANUP_PIDS=$first
  # The first run holds the report locked while its blocks wait for the fifo's area.
  wait_until 60 "the first area's block" blocks_at_least "$REPORT" 1
  cp "$REPORT" "$WORK/held"
  run_velto --areas "$WORK/board.txt" "$REPORT"
  [[ $RC -eq 70 ]] || fail "the second run ended with $RC, expected 70: $(cat "$WORK/err")"
  grep -q "Permission denied" "$WORK/out" || fail "standard output: $(cat -v "$WORK/out")"
  cmp -s "$WORK/held" "$REPORT" || fail "the second run changed the report"
  note "second run: $(cat "$WORK/err")"
  printf 'NOTHERE.ZIP 1\r\n' >"$WORK/lists/FIFO.BBS"
  RC=0
  wait "$first" || RC=$?
  [[ $RC -eq 0 ]] || fail "the first run ended with $RC: $(cat "$WORK/err1")"
  [[ $(blocks_in "$REPORT") -eq 5 ]] || fail "the report holds $(blocks_in "$REPORT") blocks"
  grep -q '^Areas Checked                  - 4 of 4' "$REPORT" || fail "no board block"
}

case_board_signal_parallel() {
  make_fifo_board 12 2000 6
  setsid env --default-signal=INT "$WORK/velto" --jobs 4 --areas "$WORK/board.txt" "$REPORT" \
    </dev/null >"$WORK/out" 2>"$WORK/err" &
  local pid=$!
  CLEANUP_PIDS=$pid
  # Six areas written, the seventh waits on the fifo, and the threads have gone on meanwhile.
  wait_until 60 "six blocks" blocks_at_least "$REPORT" 6
  kill -TERM "$pid"
  RC=0
  wait "$pid" || RC=$?
  [[ $RC -eq 143 ]] || fail "exit code $RC, expected 143"
  [[ $(cat "$WORK/out") == "*Break*"$'\r' ]] || fail "standard output: $(cat -v "$WORK/out")"
  [[ ! -s $WORK/err ]] || fail "standard error: $(cat "$WORK/err")"
  [[ $(blocks_in "$REPORT") -eq 6 ]] || fail "the report holds $(blocks_in "$REPORT") blocks"
  if grep -q '^Board Areas' "$REPORT"; then fail "a board block after the signal"; fi
  # Every block whole: each the single run's of its area, in order.
  local i tag
  : >"$WORK/singles"
  for ((i = 1; i <= 6; i++)); do
    tag=$(printf 'A%02d' "$i")
    run_velto "$WORK/lists/$tag.BBS" "$WORK/areas/$tag" "$WORK/S$tag.TXT"
    [[ $RC -eq 0 ]] || fail "the single run of $tag ended with $RC"
    masked "$WORK/S$tag.TXT" >>"$WORK/singles"
  done
  cmp -s <(masked "$REPORT" | sed "s|$WORK|WORK|g; s|${WORK^^}|WORK|g") \
    <(sed "s|$WORK|WORK|g; s|${WORK^^}|WORK|g" "$WORK/singles") ||
    fail "the report is not the six areas' whole blocks"
  note "signalled with six of 13 areas written; the report keeps their whole blocks, no board block"
}

# The board block's copy search under a limit of descriptors that the areas' walks fit in: as
# many directories as the limit allows, every one with a copy of the same file. The search
# holds only a few directories open at once, and finds every copy.
case_board_copies_under_a_descriptor_limit() {
  local i tag
  make_work
  mkdir "$WORK/lists" "$WORK/areas"
  : >"$WORK/board.txt"
  for ((i = 1; i <= 80; i++)); do
    tag=$(printf 'A%02d' "$i")
    mkdir "$WORK/areas/$tag"
    printf 'the same bytes' >"$WORK/areas/$tag/SAME.DAT"
    printf 'NOTHERE.ZIP 1\r\n' >"$WORK/lists/$tag.BBS"
    echo "$tag lists/$tag.BBS areas/$tag" >>"$WORK/board.txt"
  done
  REPORT=$WORK/NEW.TXT
  RC=0
  # shellcheck disable=SC2016  # expanded by the inner shell
  (cd "$WORK" && setsid -w bash -c 'ulimit -n 64 && exec "$@"' limited "$WORK/velto" \
    --jobs 4 --duplicates --areas board.txt NEW.TXT </dev/null >"$WORK/out" 2>"$WORK/err") || RC=$?
  [[ $RC -eq 0 ]] || fail "the run ended with $RC: $(head -3 "$WORK/err")"
  [[ ! -s $WORK/err ]] || fail "standard error: $(head -3 "$WORK/err")"
  [[ $(grep -c 'SAME.DAT  *14  same as A01 SAME.DAT' "$REPORT") -eq 79 ]] ||
    fail "not every copy found: $(grep -c 'same as' "$REPORT")"
}

# A file the walk noted that is gone when the board block's copy search comes to it: the run
# holds in the fifo's area after the first area is walked, the file is removed then, and the
# search leaves it out with its line on standard error, the other copies grouped all the same.
case_board_copy_gone_before_its_read() {
  make_fifo_board 2 0 1
  printf 'same bytes' >"$WORK/areas/A01/ONE.DAT"
  printf 'same bytes' >"$WORK/areas/A01/TWO.DAT"
  printf 'same bytes' >"$WORK/areas/A02/THREE.DAT"
  setsid "$WORK/velto" --duplicates --areas "$WORK/board.txt" "$REPORT" </dev/null \
    >"$WORK/out" 2>"$WORK/err" &
  local run=$!
  CLEANUP_PIDS=$run
  # The first area's block written: its files noted, the run held by the fifo's listing.
  wait_until 60 "the first area's block" blocks_at_least "$REPORT" 1
  rm "$WORK/areas/A01/TWO.DAT"
  printf 'NOTHERE.ZIP 1\r\n' >"$WORK/lists/FIFO.BBS"
  RC=0
  wait "$run" || RC=$?
  [[ $RC -eq 0 ]] || fail "the run ended with $RC: $(cat "$WORK/err")"
  [[ $(grep 'left out' "$WORK/err") == \
    "velto: A01: TWO.DAT: left out of the copies: gone while it was read" ]] ||
    fail "standard error: $(cat "$WORK/err")"
  grep -q '^A02             THREE.DAT             10  same as A01 ONE.DAT' "$REPORT" ||
    fail "the copies: $(grep -A4 'Same Bytes' "$REPORT")"
  ! sed -n '/Same Bytes/,/^Report Completed/p' "$REPORT" | grep -q 'TWO.DAT' ||
    fail "the gone file named in the copies"
}
