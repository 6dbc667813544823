#!/usr/bin/env bash
# The manual page formats without a warning under mandoc's lint and groff's warnings.
# Usage: manual_lint.sh PAGE [windows]. With "windows", the Windows build's page made of it
# (cmake/windows-manual.sh) is checked, and its text must speak of no POSIX thing.
# Exit 77 (skip) when neither formatter is installed.
set -euo pipefail
page=$1
checked=0
status=0
if [[ ${2:-} == windows ]]; then
  # Named as a page of section 1: mandoc checks the name against the page's section.
  windows_dir=$(mktemp -d)
  trap 'rm -rf "$windows_dir"' EXIT
  sh "$(dirname "$0")/../../cmake/windows-manual.sh" "$page" cat >"$windows_dir/velto.1"
  page=$windows_dir/velto.1
  # A POSIX thing, or a POSIX way of saying a thing: a signal or a hangup where Windows ends a
  # run by its console or a shut-down, "128 plus" a signal's number for 129 and 143, a path
  # "of this system", the return to the starting drive and directory as if cmd.exe saw it.
  # The names and paths are matched as spelled (SIG[A-Z] is SIGTERM, not "design"); the words
  # of a sentence in either case.
  posix_names='/srv|/dev/|/etc/|/usr/|cron|SIG[A-Z]|ulimit|man \./|terminal|fifo|symbolic'
  posix_words='signal|hang-?up|128 ?(plus|\+)|path of this system|returns to the (drive|directory)'
  if command -v mandoc >/dev/null; then
    text=$(mandoc -Tascii "$page" | col -b)
    words=$(grep -nE "$posix_names" <<<"$text" || true)$(grep -niE "$posix_words" <<<"$text" || true)
    if [[ -n $words ]]; then
      echo "the Windows page speaks of POSIX things:"
      echo "$words"
      status=1
    fi
  fi
fi
# A comment begun after text (\" inside a line) hides the rest of its line from every
# formatter, without a warning: a backslash before a double quote is written \e".
if hidden=$(grep -nE '(^|[^\\])\\"' "$page" | grep -vE '^[0-9]+:[.'"'"']\\"'); then
  echo "a comment after text hides the rest of its line:"
  echo "$hidden"
  status=1
fi
if command -v mandoc >/dev/null; then
  checked=1
  # -W warning: every message of level warning and above; style hints are left out.
  if ! out=$(mandoc -Tlint -W warning "$page" 2>&1) || [[ -n $out ]]; then
    echo "mandoc -Tlint:"
    echo "$out"
    status=1
  fi
fi
if command -v groff >/dev/null; then
  checked=1
  if ! out=$(groff -man -ww -z "$page" 2>&1) || [[ -n $out ]]; then
    echo "groff -ww -z:"
    echo "$out"
    status=1
  fi
fi
if ((!checked)); then
  echo "SKIP: neither mandoc nor groff is installed"
  exit 77
fi
exit "$status"
