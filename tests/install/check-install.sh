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
    share/icons/hicolor/48x48/apps/talno.png; do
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
grep -q "talno $version" "$prefix/share/man/man1/talno.1" ||
  fail "the installed manual page does not carry version $version"
echo "installed:"; (cd "$prefix" && find . -type f | sort)
