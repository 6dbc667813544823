# shellcheck shell=bash disable=SC2034  # CLEANUP_PIDS and the like are read by lib.sh
# A signal while --lines reads a slow archive: the reader looks for a stop while it passes over
# the members, so the run ends at once however slow the compression, and the archive gets no
# line. The one kind of case that measures time: the bound is a share of how long the same
# archive takes without a signal, on this machine and build.

# Writes a bzip2 tar at `path` whose first member unpacks to `blocks` times 860 KB of words
# (each block packed once and repeated, so the test makes it in a fraction of a second), its
# FILE_ID.DIZ behind it. bzip2 unpacks such text at some 60 MB/s: seconds of reading.
make_slow_tbz() {
  python3 - "$1" "$2" <<'EOF'
import bz2, random, sys, tarfile
out, blocks = sys.argv[1], int(sys.argv[2])
pick = random.Random(1).choice
words = [b'alpha', b'beta', b'gamma', b'delta', b'epsilon', b'zeta', b'eta', b'theta']
block = b' '.join(pick(words) for _ in range(150000))[:860000]
packed = bz2.compress(block, 9)
member = tarfile.TarInfo('big.txt')
member.size = len(block) * blocks
text = b'late description\r\n'
diz = tarfile.TarInfo('FILE_ID.DIZ')
diz.size = len(text)
with open(out, 'wb') as f:
    f.write(bz2.compress(member.tobuf(format=tarfile.USTAR_FORMAT)))
    for _ in range(blocks):
        f.write(packed)
    f.write(bz2.compress(b'\0' * (-member.size % 512) + diz.tobuf(format=tarfile.USTAR_FORMAT) +
                         text + b'\0' * (-len(text) % 512 + 1024)))
EOF
}

# Seconds since the epoch, to the microsecond.
now() {
  date +%s.%N
}

signal_in_slow_archive() {
  local signal=$1 code=$2
  make_work
  mkdir "$WORK/up"
  make_slow_tbz "$WORK/up/SLOW.TBZ" 140
  : >"$WORK/EMPTY.LST"
  local began full
  began=$(now)
  run_velto --lines "$WORK/whole-lines.txt" "$WORK/EMPTY.LST" "$WORK/up" "$WORK/R0.TXT"
  full=$(awk -v a="$began" -v b="$(now)" 'BEGIN { print b - a }')
  [[ $RC -eq 0 ]] || fail "exit code $RC without a signal: $(cat -v "$WORK/err")"
  grep -q '^SLOW.TBZ .*  late description' "$WORK/whole-lines.txt" ||
    fail "the whole archive was not read: $(cat -v "$WORK/whole-lines.txt" "$WORK/err")"
  awk -v f="$full" 'BEGIN { exit !(f >= 1) }' ||
    skip "the archive is read in $full s here: too fast to tell a prompt stop"
  REPORT=$WORK/R.TXT
  setsid env --default-signal=INT "$WORK/velto" --lines "$WORK/lines.txt" "$WORK/EMPTY.LST" \
    "$WORK/up" "$REPORT" </dev/null >"$WORK/out" 2>"$WORK/err" &
  PID=$!
  CLEANUP_PIDS=$PID
  wait_until 30 "the archive to be read" holds_open "$PID" "$WORK/up/SLOW.TBZ"
  local sent took
  sent=$(now)
  signal_and_reap "$signal" 30
  took=$(awk -v a="$sent" -v b="$(now)" 'BEGIN { print b - a }')
  [[ $RC -eq $code ]] || fail "exit code $RC, expected $code: $(cat -v "$WORK/err")"
  [[ $(cat "$WORK/out") == "*Break*"$'\r' ]] || fail "standard output: $(cat -v "$WORK/out")"
  [[ ! -s $WORK/err ]] || fail "standard error: $(cat "$WORK/err")"
  if grep -q SLOW "$WORK/lines.txt"; then fail "the archive got a line: $(cat "$WORK/lines.txt")"; fi
  # Read whole, the archive took $full s: a run that waits for its end takes most of that.
  awk -v t="$took" -v f="$full" 'BEGIN { exit !(t < 1 && t * 4 < f) }' ||
    fail "the run ended $took s after SIG$signal; the archive is read in $full s"
  note "ended $took s after SIG$signal; the archive alone is read in $full s"
}

case_sigterm_slow_archive() { signal_in_slow_archive TERM 143; }
case_sigint_slow_archive() { signal_in_slow_archive INT 130; }
