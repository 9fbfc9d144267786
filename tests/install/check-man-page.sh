#!/bin/sh
# The manual page: man(1) formats it without a warning and within 80
# columns, it has the sections a manual page of a program needs and those
# that describe the screens and where to report a fault, it points to the
# installed README, and every environment variable the program reads is
# named in it and in the --help text.
#   check-man-page.sh PAGE PROGRAM SOURCE_FOLDER
set -eu
page=$1 program=$2 sources=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man --warnings -l $page says:
$warnings"
text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION SCREENS OPTIONS FILES ENVIRONMENT \
    "EXIT STATUS" EXAMPLES BUGS "SEE ALSO"; do
  printf '%s\n' "$text" | grep -qx "$section" || fail "no section $section"
done
# The reader is sent to the README installed with the package, and BUGS
# says where to report.
printf '%s\n' "$text" | grep -q '/usr/share/doc/talno/README.md' ||
  fail "the page does not point to /usr/share/doc/talno/README.md"
printf '%s\n' "$text" | sed -n '/^BUGS$/,/^SEE ALSO$/p' | grep -q '@' ||
  fail "BUGS gives no address to report to"

# Read on an 80-column terminal, no line of the page runs past the edge
# (an example too long for it would be cut or folded there).
wide=$(printf '%s\n' "$text" | col -bx | awk 'length($0) > 80')
[ -z "$wide" ] || fail "lines wider than 80 columns at MANWIDTH=80:
$wide"

help=$("$program" --help)
variables=$(grep -rhoE 'getenv\("[A-Z_]+"\)' "$sources" | sed -E 's/.*"(.*)".*/\1/' | sort -u)
[ -n "$variables" ] || fail "found no getenv in $sources"
for variable in $variables; do
  printf '%s\n' "$text" | grep -q "$variable" || fail "$variable is not in the manual page"
  printf '%s\n' "$help" | grep -q "$variable" || fail "$variable is not in --help"
done
# shellcheck disable=SC2086 # one word a variable
echo "manual page fine; environment:" $variables
