#!/usr/bin/env bash
# Fault runs of the real binary on real files: fault_runs.sh CASE VELTO_BINARY runs one case
# (ctest runs each as a test of its own); fault_runs.sh --list names them. Exit 0 passed,
# 77 skipped, anything else failed.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR
source "$here/lib.sh"
source "$here/cases_files.sh"
source "$here/cases_lock.sh"
source "$here/cases_signals.sh"
source "$here/cases_heavy.sh"
source "$here/cases_limits.sh"
source "$here/cases_hostile.sh"
source "$here/cases_lines.sh"
source "$here/cases_links.sh"
source "$here/cases_archives.sh"
source "$here/cases_board.sh"

if [[ ${1:-} == --list ]]; then
  declare -F | sed -n 's/^declare -f case_//p'
  exit 0
fi
[[ $# -eq 2 ]] || { echo "usage: $0 CASE VELTO_BINARY | --list" >&2; exit 2; }
declare -F "case_$1" >/dev/null || { echo "no case $1" >&2; exit 2; }
VELTO=$(realpath "$2")
export LC_ALL=C
"case_$1"
echo "PASS: $1"
