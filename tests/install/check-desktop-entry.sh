#!/bin/sh
# Runs the command of each menu entry (docs/*.desktop), unquoted as the
# desktop entry rules say, with stand-ins for the terminal emulator that
# x-terminal-emulator names: those that take a size are asked for 80x25 in
# their own option, the others get none, and every one is given the title
# and the program to run in the folder talno of the home folder.
# Usage: check-desktop-entry.sh DOCS_FOLDER
set -eu
docs=$1
fail() { echo "check-desktop-entry: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The argument of "sh -c" in an entry's Exec line: the value unescaped once
# as a string (\\ is \), then the quoted argument unescaped (\" \` \$ \\).
script_of() {
  line=$(grep '^Exec=sh -c "' "$1") || fail "$1: no Exec=sh -c \"...\" line"
  printf '%s\n' "$line" | sed -e 's/^Exec=sh -c "//' -e 's/"$//' \
    -e 's/\\\\/\\/g' -e 's/\\\(["`$\\]\)/\1/g'
}

check() {  # ENTRY PROGRAM_ARGUMENTS TERMINAL EXPECTED_SIZE_OPTIONS
  entry=$1 arguments=$2 terminal=$3 size=$4
  bin="$work/bin-$terminal"
  mkdir -p "$bin" "$work/home"
  cat >"$bin/$terminal" <<STANDIN
#!/bin/sh
printf '%s|' "\$@" >"$work/got"
STANDIN
  chmod +x "$bin/$terminal"
  ln -sf "$bin/$terminal" "$bin/x-terminal-emulator"
  script=$(script_of "$docs/$entry")
  rm -f "$work/got"
  PATH="$bin:$PATH" HOME="$work/home" sh -c "$script" ||
    fail "$entry: its command failed with $terminal"
  expected="-T|TALNO|${size}-e|${arguments}$work/home/talno|"
  [ "$(cat "$work/got")" = "$expected" ] ||
    fail "$entry with $terminal: got '$(cat "$work/got")', not '$expected'"
}

for terminal in xterm uxterm urxvt; do
  check talno.desktop "talno|" "$terminal" "-geometry|80x25|"
  check talno-edit.desktop "talno|edit|" "$terminal" "-geometry|80x25|"
done
check talno.desktop "talno|" stterm "-g|80x25|"
check talno.desktop "talno|" gnome-terminal.wrapper ""
check talno-edit.desktop "talno|edit|" konsole ""
echo "desktop entries fine"
