# shellcheck shell=bash disable=SC2034  # CLEANUP_PIDS and the like are read by lib.sh
# Resource limits a sysop's shell or cron may set: a descriptor limit too low for the opens
# stops with 53 before anything is written, an address-space limit too small for the directory
# with 7 "Out of memory" after the report's header, so the report keeps its old block and the
# header.

# Runs the velto copy detached, as run_velto does, under the ulimit option and value, with
# no descriptor open but the standard three (a test runner may pass on more).
run_velto_limited() {
  local option=$1 value=$2
  shift 2
  RC=0
  # shellcheck disable=SC2016  # expanded by the inner shell
  setsid -w bash -c '
    for fd in /proc/$$/fd/*; do
      fd=${fd##*/}
      ((fd > 2)) && eval "exec $fd>&-"
    done
    ulimit "$1" "$2" && exec "${@:3}"' limited "$option" "$value" \
    "$WORK/velto" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" || RC=$?
}

# The old block, then a header without entry lines or footer.
expect_old_block_and_header() {
  head -c 11 "$REPORT" | cmp -s - <(printf 'OLD BLOCK\r\n') || fail "old block lost"
  grep -q '^DOS Directory ' "$REPORT" || fail "no header: $(cat -v "$REPORT")"
  ! grep -q '^Report Completed' "$REPORT" || fail "a footer after a failed walk"
}

# Three standard descriptors leave one, and the change into the checked directory needs one
# for each of the two directories it steps between. A sanitizer's run-time needs descriptors of its own and fails first.
case_descriptor_limit() {
  grep -qaE "__(asan|ubsan)_" "$VELTO" && skip "a sanitized build"
  make_board
  run_velto_limited -n 4 "$LISTING" "$BOARD" "$REPORT"
  expect_stop_with_error 75 "Path/File access error" 1 "too many open files to reach it"
  expect_listing_unchanged
  expect_report_unchanged
}

# A limit the small board runs under, and a directory too large for it. The name ends in
# _peak: a sanitizer's shadow memory would not fit either.
readonly LIMIT_KIB=12000
readonly LIMIT_FILES=300000

case_address_space_limit_peak() {
  make_board
  run_velto_limited -v "$LIMIT_KIB" "$LISTING" "$BOARD" "$REPORT"
  [[ $RC -eq 0 ]] || skip "velto needs more than $LIMIT_KIB KiB to start here (exit $RC)"
  printf 'OLD BLOCK\r\n' >"$REPORT"
  mkdir "$WORK/large"
  if mount_board_tmpfs "$WORK/large" "$LIMIT_FILES"; then
    cp -p "$BOARD"/* "$WORK/large/"
    BOARD=$WORK/large
  fi
  make_files "$BOARD" "$LIMIT_FILES"
  run_velto_limited -v "$LIMIT_KIB" "$LISTING" "$BOARD" "$REPORT"
  expect_stop 7 "Out of memory" 210
  expect_listing_unchanged
  expect_old_block_and_header
}
