# Shared by the Windows build's tests under wine: sourced as
#   source lib.sh POSIX_VELTO WINDOWS_VELTO_EXE WINE_EMULATOR...
# it sets posix_velto, windows_velto and wine_run (the emulator as an array), skips (77) when
# there is no POSIX build to compare with, and makes $work, removed at the end. A test that
# compares with no POSIX build gives "-" as POSIX_VELTO: it runs without one. Both builds
# read local time in UTC unless a run sets TZ itself; wine takes its zone from the same variable.

# Looked at before realpath, which fails on a path that does not exist (a fresh clone with
# only the Windows build).
if [[ $1 != - ]]; then
  [[ -x $1 && ! -d $1 ]] || { echo "no POSIX build at $1: skipped"; exit 77; }
  posix_velto=$(realpath "$1")
fi
windows_velto=$(realpath "$2")
shift 2
wine_run=("$@")
export TZ=UTC
work=$(mktemp -d)
# A tmux server of its own, its socket in $work (and removed with it).
socket=$work/tmux.socket
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# A board in $work/SESSION: UPLOADS with NEW.ZIP (and `names`, when given) and a listing of
# OLD.ZIP, as the console tests use it.
small_board() {
  local where=$work/$1 name
  shift
  mkdir -p "$where/UPLOADS"
  for name in NEW.ZIP "$@"; do echo data >"$where/UPLOADS/$name"; done
  printf 'OLD.ZIP  5  01-01-90  listed\r\n' >"$where/FILES.BBS"
}

# Starts a command on the board $work/SESSION in a tmux session of that name at 80x25 (wine
# gives a console in the pane); the pane stays open after the end, whose status goes to
# $work/SESSION/status.
start() {
  local session=$1
  shift
  local command
  printf -v command '%q ' "$@" '..\FILES.BBS' UPLOADS '..\NEW.TXT'
  tmux -S "$socket" new-session -d -s "$session" -x 80 -y 25 -c "$work/$session" \
    "$command; echo \"exit \$?\" >$work/$session/status; sleep 600"
}

shows() {
  tmux -S "$socket" capture-pane -p -t "$1" | grep -qF -- "$2"
}

# Waits (at most 60 s) until the session shows `text`, or for "" until its run has ended.
wait_for() {
  local session=$1 text=$2
  for ((i = 0; i < 3000; i++)); do
    if [[ -z $text ]]; then
      [[ -e $work/$session/status ]] && return 0
    elif shows "$session" "$text"; then
      return 0
    fi
    sleep 0.02
  done
  echo "$session: \"$text\" never came"
  tmux -S "$socket" capture-pane -p -t "$session"
  return 1
}

# The session's screen now.
screen() {
  tmux -S "$socket" capture-pane -p -t "$1"
}

# For the tests that run velto.exe detached from any console: `fail` notes a failure (the test
# ends with 1 when $failed is set), `run ARGUMENTS...` runs it in $work/here with no console,
# its status, standard output and standard error in $work/status, $work/stdout, $work/stderr,
# and `expect_status STATUS WHAT` checks the status.
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
run() {
  local status=0
  (cd "$work/here" && setsid -w "${wine_run[@]}" "$windows_velto" "$@" \
    </dev/null >"$work/stdout" 2>"$work/stderr") || status=$?
  echo "$status" >"$work/status"
}
expect_status() {
  [[ $(cat "$work/status") == "$1" ]] ||
    fail "$2: status $(cat "$work/status"), not $1; stderr: $(cat "$work/stderr")"
}
