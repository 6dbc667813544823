#!/usr/bin/env bash
# The console tests of the Windows platform (WindowsConsoleTest, skipped where the process has
# no console) in a console at 80x25: wine gives one in a tmux pane.
#
# console.sh VELTO_TESTS_EXE WINE_EMULATOR...
set -euo pipefail

tests=$(realpath "$1")
shift
command -v tmux >/dev/null || { echo "no tmux: skipped"; exit 77; }
work=$(mktemp -d)
# A tmux server of its own, its socket in $work (and removed with it).
socket=$work/tmux.socket
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

printf -v command '%q ' "$@" "$tests" --gtest_filter='WindowsConsoleTest.*'
tmux -S "$socket" new-session -d -x 80 -y 25 \
  "$command >$work/output 2>&1; echo \$? >$work/status; sleep 600"
for ((i = 0; i < 1500; i++)); do
  [[ -e $work/status ]] && break
  sleep 0.04
done
cat "$work/output" 2>/dev/null || true
[[ -e $work/status ]] || { echo "the tests did not end within a minute"; exit 1; }
grep -q "SKIPPED" "$work/output" && { echo "skipped in a console: no console after all"; exit 1; }
exit "$(cat "$work/status")"
