#!/bin/sh
# The manual page as the Windows build's: the page with its register "windows" set to 1, so
# that its Windows blocks stand in place of the POSIX ones, handed to a formatter.
#   windows-manual.sh PAGE FORMATTER [OPTIONS...]   (the page on the formatter's input)
set -eu
page=$1
shift
grep -q '^\.nr windows 0$' "$page" || { echo "$page: no '.nr windows 0' line" >&2; exit 1; }
sed 's/^\.nr windows 0$/.nr windows 1/' "$page" | "$@"
