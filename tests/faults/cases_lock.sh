# shellcheck shell=bash disable=SC2034  # CLEANUP_PIDS and the like are read by lib.sh
# Runs started at the same moment on the same report: each lands exactly one whole block or
# stops with 70 having written nothing; no block is ever torn or written over.

readonly LOCK_ROUNDS=4
readonly LOCK_REPORTS=8
readonly LOCK_RUNS_PER_REPORT=3

# Whether this many lock requests wait on the file (the kernel lists each with "->").
gate_waiters() {
  local inode
  inode=$(stat -c %i "$1")
  [[ $(grep -c -- "-> FLOCK .*:$inode " /proc/locks) -ge $2 ]]
}

# One round: every run waits on a shared lock of the gate file that this shell holds
# exclusively, so all of them start when it is let go.
lock_round() {
  local round=$1 gate=$WORK/gate pids=() r k
  exec 4>"$gate"
  flock -x 4
  for ((r = 0; r < LOCK_REPORTS; r++)); do
    for ((k = 0; k < LOCK_RUNS_PER_REPORT; k++)); do
      (
        exec 4>&-
        rc=0
        flock -s "$gate" setsid -w "$WORK/velto" "$WORK/FILES.BBS" "$WORK/board" \
          "$WORK/reports/R$round-$r.TXT" </dev/null >"$WORK/out.$round.$r.$k" \
          2>"$WORK/err.$round.$r.$k" || rc=$?
        echo "$rc" >"$WORK/rc.$round.$r.$k"
      ) &
      pids+=($!)
    done
  done
  CLEANUP_PIDS="${pids[*]}"
  wait_until 30 "every run to wait at the gate" gate_waiters "$gate" "${#pids[@]}"
  flock -u 4
  exec 4>&-
  wait "${pids[@]}"
}

# The report of one round holds as many whole blocks, each the same as a solo run's, as runs
# ended normally; every other run stopped with 70 and its failure report.
lock_check_report() {
  local round=$1 r=$2 landed=0 stopped=0 k rc
  for ((k = 0; k < LOCK_RUNS_PER_REPORT; k++)); do
    rc=$(cat "$WORK/rc.$round.$r.$k")
    case $rc in
      0)
        landed=$((landed + 1))
        [[ ! -s $WORK/err.$round.$r.$k ]] || fail "standard error: $(cat "$WORK/err.$round.$r.$k")"
        ;;
      70)
        stopped=$((stopped + 1))
        grep -Eq "^velto: $WORK/reports/R$round-$r.TXT: locked by another process( \(process [0-9]+\))?\$" \
          "$WORK/err.$round.$r.$k" || fail "standard error: $(cat "$WORK/err.$round.$r.$k")"
        grep -q "Permission denied in line 210 of module VELTO" "$WORK/out.$round.$r.$k" ||
          fail "a run stopped with 70 without its report: $(cat -v "$WORK/out.$round.$r.$k")"
        ;;
      *) fail "a run ended with $rc: $(cat -v "$WORK/out.$round.$r.$k")" ;;
    esac
  done
  ((landed >= 1)) || fail "no run landed its block on R$round-$r.TXT"
  cmp -s <(masked "$WORK/reports/R$round-$r.TXT") \
    <(for ((k = 0; k < landed; k++)); do cat "$WORK/solo.masked"; done) ||
    fail "R$round-$r.TXT is not $landed whole blocks"
  LANDED=$((LANDED + landed))
  STOPPED=$((STOPPED + stopped))
}

case_lock_race() {
  make_work
  make_files "$WORK/board" 3000
  printf 'F0000001.DAT 0\r\n' >"$WORK/FILES.BBS"
  mkdir "$WORK/reports"
  run_velto "$WORK/FILES.BBS" "$WORK/board" "$WORK/SOLO.TXT"
  [[ $RC -eq 0 ]] || fail "the solo run ended with $RC"
  masked "$WORK/SOLO.TXT" >"$WORK/solo.masked"
  LANDED=0
  STOPPED=0
  local round r
  for ((round = 0; round < LOCK_ROUNDS; round++)); do
    lock_round "$round"
    for ((r = 0; r < LOCK_REPORTS; r++)); do lock_check_report "$round" "$r"; done
  done
  note "$((LOCK_ROUNDS * LOCK_REPORTS * LOCK_RUNS_PER_REPORT)) runs started in threes on" \
    "$((LOCK_ROUNDS * LOCK_REPORTS)) reports: $LANDED landed a whole block, $STOPPED stopped" \
    "with 70; no block torn or written over"
}
