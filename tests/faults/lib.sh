# Helpers of the fault runs: a scratch board every user may enter, the binary copied into it,
# runs detached from any terminal or as the unprivileged user, and checks of what they leave.
# Sourced by fault_runs.sh; every helper fails the case through `fail`.

# The exit code that tells ctest a case was skipped.
readonly SKIP=77
# The user a refused access is tried as when the tests run as root (as CI does).
readonly NOBODY=65534

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

skip() {
  echo "SKIP: $*"
  exit "$SKIP"
}

note() {
  echo "  $*"
}

# A fresh scratch folder under /tmp that every user may enter, removed at exit; the binary is
# copied into it so that the unprivileged user can run it wherever the build lies.
make_work() {
  WORK=$(mktemp -d /tmp/velto-faults.XXXXXX)
  chmod 755 "$WORK"
  trap cleanup EXIT
  cp "$VELTO" "$WORK/velto"
  chmod 755 "$WORK/velto"
}

cleanup() {
  local status=$?
  set +e
  if [[ -n ${CLEANUP_PIDS:-} ]]; then
    # shellcheck disable=SC2086
    kill -9 $CLEANUP_PIDS 2>/dev/null
  fi
  [[ -z ${TMUX_SOCKET:-} ]] || tmux -S "$TMUX_SOCKET" kill-server 2>/dev/null
  [[ -z ${MOUNTS:-} ]] || umount "$MOUNTS"
  if [[ -n ${WORK:-} && -d $WORK && -z ${KEEP_WORK:-} ]]; then
    chmod -R u+rwx "$WORK" 2>/dev/null
    rm -rf "$WORK"
  fi
  [[ -z ${BIG:-} ]] || rm -rf "$BIG"
  exit "$status"
}

# As root, mounts a tmpfs of its own with room for `entries` entries on the empty folder (its
# mode 755, as mkdir made the folder, not a tmpfs's 1777 that strangers could write), to
# be unmounted at the end: that frees the entries of a large board in a fraction of the time
# their removal takes. Fails (and mounts nothing) as another user or where mounts are refused.
mount_board_tmpfs() {
  local folder=$1 entries=$2
  [[ $(id -u) -eq 0 ]] || return 1
  mount -t tmpfs -o size=16m,mode=755,nr_inodes=$((entries + 1000)) tmpfs "$folder" 2>/dev/null || return 1
  MOUNTS=$folder
}

# Runs the velto copy with the arguments, in a new session (no controlling terminal, so no
# screen and no key prompt), standard output to $WORK/out, standard error to $WORK/err; sets RC.
run_velto() {
  RC=0
  setsid -w "$WORK/velto" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" || RC=$?
}

# The same as the unprivileged user; as another user than root, as that user.
run_velto_unprivileged() {
  if [[ $(id -u) -ne 0 ]]; then
    run_velto "$@"
    return
  fi
  RC=0
  setsid -w setpriv --reuid="$NOBODY" --regid="$NOBODY" --clear-groups "$WORK/velto" "$@" \
    </dev/null >"$WORK/out" 2>"$WORK/err" || RC=$?
}

# The run stopped with `number`, its failure report (message, label) alone on standard output,
# and standard error holds one line, "velto: " and what failed and why.
expect_stop() {
  local number=$1 message=$2 label=$3
  [[ $RC -eq $number ]] || fail "exit code $RC, expected $number; output: $(cat -v "$WORK/out")"
  local want got
  want=$(printf '\r\n%s in line %s of module VELTO    at address XXXX:XXXX\r\n' "$message" "$label" |
    od -An -c)
  got=$(sed -E 's/at address [0-9A-F]{4}:[0-9A-F]{4}/at address XXXX:XXXX/' "$WORK/out" | od -An -c)
  [[ $want == "$got" ]] || fail "failure report: $(cat -v "$WORK/out")"
  [[ $(wc -l <"$WORK/err") -eq 1 && $(head -c 7 "$WORK/err") == "velto: " ]] ||
    fail "standard error: $(cat -v "$WORK/err")"
  note "$(cat "$WORK/err")"
}

# As expect_stop, and the line on standard error ends in `ending`.
expect_stop_with_error() {
  local number=$1 message=$2 label=$3 ending=$4
  expect_stop "$number" "$message" "$label"
  [[ $(cat "$WORK/err") == *"$ending" ]] || fail "standard error: $(cat "$WORK/err")"
}

# A file holds exactly these bytes (printf format and arguments).
expect_bytes() {
  local file=$1
  shift
  # shellcheck disable=SC2059
  cmp -s "$file" <(printf "$@") || fail "$file holds $(cat -v "$file")"
}

# The report with its date and time stamps masked, so that blocks of different runs compare.
masked() {
  sed -E -e 's/^[0-9]{2}-[0-9]{2}-[0-9]{4}    [0-9]{2}:[0-9]{2}:[0-9]{2}\r$/STAMP\r/' \
    -e 's/^(Report Completed - )[0-9]{2}-[0-9]{2}-[0-9]{4}    [0-9:]{8}\r$/\1STAMP\r/' "$1"
}

# Makes `count` empty files F0000001.DAT ... in the folder, each with one call (mknod) rather
# than the open, stamp and close of touch: a third faster on a large board.
make_files() {
  local folder=$1 count=$2
  mkdir -p "$folder"
  python3 -c '
import os, stat, sys
os.chdir(sys.argv[1])
for i in range(1, int(sys.argv[2]) + 1):
    os.mknod("F%07d.DAT" % i, 0o644 | stat.S_IFREG)
' "$folder" "$count"
}

# Makes the new folder and `count` empty files in it, as make_files does, on a tmpfs of the
# folder's own where the tests run as root: the board is only walked, and its entries then go
# with the unmount at the end rather than one removal each. Elsewhere on /tmp's disk.
make_walk_files() {
  local folder=$1 count=$2
  mkdir "$folder"
  mount_board_tmpfs "$folder" "$count" || true
  make_files "$folder" "$count"
}

# Waits until the command succeeds, polling, for at most `seconds`; fails the case otherwise.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || fail "gave up waiting for $what"
    sleep 0.02
  done
}

# Whether the process is gone (a zombie counts as gone: nothing may reap it in a container).
# Read from /proc by the shell itself: the polls that call it start no process.
process_gone() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
  stat=${stat##*) }
  [[ -z $stat || $stat == [ZX]* ]]
}

# Whether the file holds more than this many bytes.
larger_than() {
  local size
  size=$(stat -c %s "$1" 2>/dev/null) || return 1
  ((size > $2))
}

# Whether the process has the file open.
holds_open() {
  local fd
  for fd in /proc/"$1"/fd/*; do
    [[ $(readlink "$fd") == "$2" ]] && return 0
  done
  return 1
}

# User plus system CPU time of the process, in clock ticks.
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}
