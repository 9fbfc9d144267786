#!/bin/sh
# A built Debian package: its name, its files, Depends found by shlibdeps,
# the version its program prints when run from the extracted tree, its
# stripping, its manual page, and lintian without errors or warnings.
#   check-package.sh DEB VERSION
set -eu
deb=$1 version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

[ "$(basename "$deb")" = "talno_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "package file named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version field"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libncursesw6 libcairo2 libcups2 libfontconfig1 fonts-dejavu-core; do
  printf '%s\n' "$depends" | grep -q "$library" ||
    fail "Depends lacks $library: $depends"
done
dpkg-deb -f "$deb" Recommends | grep -q 'cups' ||
  fail "Recommends lacks cups: $(dpkg-deb -f "$deb" Recommends)"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/talno ./usr/share/man/man1/talno.1.gz \
    ./usr/share/doc/talno/README.md ./usr/share/doc/talno/copyright \
    ./usr/share/doc/talno/changelog.gz ./usr/share/applications/talno.desktop \
    ./usr/share/applications/talno-edit.desktop; do
  printf '%s\n' "$files" | grep -qx "$file" || fail "$file is not in the package"
done

dpkg-deb -x "$deb" "$tree"
# Stripped as Debian strips a program: no compiler's .comment section left.
if readelf -S -W "$tree/usr/bin/talno" | grep -q ' \.comment '; then
  fail "usr/bin/talno keeps its .comment section"
fi
out=$("$tree/usr/bin/talno" --version)
[ "$out" = "talno $version" ] || fail "packaged talno --version says '$out'"
warnings=$(man --warnings -l "$tree/usr/share/man/man1/talno.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "packaged manual page: $warnings"

# lintian reports on standard output; it also warns that it runs as root.
lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian: see above"
echo "package fine: $(basename "$deb")"
