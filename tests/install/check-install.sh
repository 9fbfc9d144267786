#!/bin/sh
# cmake --install into a temporary prefix puts the program, its manual page
# and its documents in the GNU places, and the installed program runs.
#   check-install.sh BUILD_FOLDER VERSION
set -eu
build=$1 version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/talno share/man/man1/talno.1 share/doc/talno/README.md \
    share/doc/talno/copyright share/doc/talno/docs/images/main-menu.png \
    share/applications/talno.desktop share/applications/talno-edit.desktop \
    share/icons/hicolor/scalable/apps/talno.svg \
    share/icons/hicolor/48x48/apps/talno.png \
    lib/talno/printers/talno-paper.so; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/talno" ] || fail "bin/talno is not executable"
for file in share/man/man1/talno.1 share/doc/talno/copyright; do
  [ "$(stat -c %a "$prefix/$file")" = 644 ] || fail "$file is not mode 644"
done
for entry in "$prefix"/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "$(basename "$entry") is not valid"
done
out=$("$prefix/bin/talno" --version)
[ "$(printf '%s\n' "$out" | head -n 1)" = "talno $version" ] ||
  fail "installed talno --version says '$out'"
# The installed program finds its paper printers' module: with a PDF folder
# as its printer it starts, makes the folder and shows its title screen.
papers=$prefix/papers
python3 - "$prefix/bin/talno" "$papers" <<'EOF_PTY' || fail "installed talno with TALNO_PRINTER=pdf:FOLDER did not show its title"
import fcntl, os, pty, select, struct, sys, termios
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.environ.update(TERM="xterm", TALNO_PRINTER="pdf:" + sys.argv[2])
    os.execv(sys.argv[1], [sys.argv[1]])
seen = b""
while b"Press any key" not in seen and select.select([fd], [], [], 10)[0]:
    try:
        seen += os.read(fd, 65536)
    except OSError:
        break
if b"Press any key" in seen:
    os.write(fd, b"q")
else:
    os.kill(pid, 9)
    sys.stderr.write(seen.decode("utf-8", "replace")[-300:] + "\n")
while select.select([fd], [], [], 10)[0]:
    try:
        if not os.read(fd, 65536):
            break
    except OSError:
        break
_, status = os.waitpid(pid, 0)
sys.exit(0 if b"Press any key" in seen and status == 0 else 1)
EOF_PTY
[ -d "$papers" ] || fail "installed talno did not make its PDF folder"
grep -q "talno $version" "$prefix/share/man/man1/talno.1" ||
  fail "the installed manual page does not carry version $version"
echo "installed:"; (cd "$prefix" && find . -type f | sort)
