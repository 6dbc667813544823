# shellcheck shell=bash disable=SC2034  # CLEANUP_PIDS and the like are read by lib.sh
# A signal while --lines reads a slow archive: the reader looks for a stop while it passes over
# the members, so the run ends at once however slow the compression, and the archive gets no
# line. Nothing here is timed; that the reader stops at a poll is a unit test of the reader.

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

# The run is signalled once it holds the slow archive open: it ends with the signal's status
# and no line for the archive. A run that read the archive to its end would write its line.
# Nothing is timed: the reap's 30 seconds only keep a hung run from holding the suite.
signal_in_slow_archive() {
  local signal=$1 code=$2
  make_work
  mkdir "$WORK/up"
  make_slow_tbz "$WORK/up/SLOW.TBZ" 140
  : >"$WORK/EMPTY.LST"
  REPORT=$WORK/R.TXT
  setsid env --default-signal=INT "$WORK/velto" --lines "$WORK/lines.txt" "$WORK/EMPTY.LST" \
    "$WORK/up" "$REPORT" </dev/null >"$WORK/out" 2>"$WORK/err" &
  PID=$!
  CLEANUP_PIDS=$PID
  wait_until 30 "the archive to be read" holds_open "$PID" "$WORK/up/SLOW.TBZ"
  signal_and_reap "$signal" 30
  [[ $RC -eq $code ]] || fail "exit code $RC, expected $code: $(cat -v "$WORK/err")"
  [[ $(cat "$WORK/out") == "*Break*"$'\r' ]] || fail "standard output: $(cat -v "$WORK/out")"
  [[ ! -s $WORK/err ]] || fail "standard error: $(cat "$WORK/err")"
  if grep -q SLOW "$WORK/lines.txt"; then fail "the archive got a line: $(cat "$WORK/lines.txt")"; fi
}

case_sigterm_slow_archive() { signal_in_slow_archive TERM 143; }
case_sigint_slow_archive() { signal_in_slow_archive INT 130; }
