#!/usr/bin/env bash
# The example systemd units are valid and keep their sandbox: systemd-analyze verify on copies
# whose ExecStart= names the built program (verify needs the program to exist), with no
# message at all; and the service runs as "bbs" with the sandbox's settings.
# Usage: systemd_verify.sh UNITS_DIR VELTO. Exit 77 (skip) without systemd-analyze.
set -euo pipefail
units=$1
velto=$2
if ! command -v systemd-analyze >/dev/null; then
  echo "SKIP: systemd-analyze is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$units"/velto-nightly.service "$units"/velto-nightly.timer "$work"/
sed -i "s|^ExecStart=/usr/bin/velto |ExecStart=$velto |" "$work"/velto-nightly.service
grep -q "^ExecStart=$velto --missing --lines " "$work"/velto-nightly.service ||
  { echo "ExecStart= does not run /usr/bin/velto --missing --lines"; exit 1; }
for setting in User=bbs ProtectSystem=strict ReadWritePaths=/srv/bbs/reports NoNewPrivileges=yes \
  PrivateTmp=yes; do
  grep -qx "$setting" "$work"/velto-nightly.service || { echo "the service lacks $setting"; exit 1; }
done
# Only the reports folder is writable.
[[ $(grep -c '^ReadWritePaths=' "$work"/velto-nightly.service) == 1 ]] ||
  { echo "more than one ReadWritePaths="; exit 1; }
status=0
out=$(cd "$work" && systemd-analyze verify --man=no velto-nightly.service velto-nightly.timer 2>&1) ||
  status=$?
if ((status != 0)) || [[ -n $out ]]; then
  echo "systemd-analyze verify (status $status):"
  echo "$out"
  exit 1
fi
echo "systemd units verified"
