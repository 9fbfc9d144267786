#!/bin/sh
# A built Debian package: its name, its files, Depends found by shlibdeps,
# the version and licence its program prints when run from the extracted
# tree, its stripping, its manual page, its copyright file and maintainer,
# the icon of every menu entry, and lintian without a tag at --pedantic.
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
    ./usr/share/applications/talno-edit.desktop \
    ./usr/share/icons/hicolor/scalable/apps/talno.svg \
    ./usr/share/icons/hicolor/48x48/apps/talno.png \
    ./usr/lib/talno/printers/talno-paper.so; do
  printf '%s\n' "$files" | grep -qx "$file" || fail "$file is not in the package"
done

dpkg-deb -x "$deb" "$tree"
# Stripped as Debian strips a program: no compiler's .comment section left.
if readelf -S -W "$tree/usr/bin/talno" | grep -q ' \.comment '; then
  fail "usr/bin/talno keeps its .comment section"
fi
# The version, the copyright holder and the licence.
out=$("$tree/usr/bin/talno" --version)
[ "$(printf '%s\n' "$out" | head -n 1)" = "talno $version" ] ||
  fail "packaged talno --version says '$out'"
printf '%s\n' "$out" | grep -qx 'Copyright [0-9]* TALNO developers' ||
  fail "packaged talno --version has no copyright line: '$out'"
printf '%s\n' "$out" | grep -q 'MIT licence' ||
  fail "packaged talno --version names no licence: '$out'"
# The copyright file in Debian's machine-readable format, with the licence,
# naming the package's maintainer as the upstream contact.
copyright=$tree/usr/share/doc/talno/copyright
head -n 1 "$copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
grep -qx 'License: Expat' "$copyright" || fail "copyright names no MIT (Expat) licence"
grep -q 'Permission is hereby granted, free of charge' "$copyright" ||
  fail "copyright lacks the licence text"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -qxF "Upstream-Contact: $maintainer" "$copyright" ||
  fail "Maintainer '$maintainer' is not the Upstream-Contact of copyright"

# Every menu entry shows the icon, which the package holds in both forms.
for entry in "$tree"/usr/share/applications/*.desktop; do
  grep -qx 'Icon=talno' "$entry" || fail "$(basename "$entry") has no Icon=talno"
done
file -b "$tree/usr/share/icons/hicolor/48x48/apps/talno.png" |
  grep -q '^PNG image data, 48 x 48,' || fail "the 48x48 icon is not a 48 x 48 PNG"
grep -q '<svg' "$tree/usr/share/icons/hicolor/scalable/apps/talno.svg" ||
  fail "the scalable icon is not an SVG"

warnings=$(man --warnings -l "$tree/usr/share/man/man1/talno.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "packaged manual page: $warnings"

# lintian reports on standard output; it also warns that it runs as root.
# Every tag fails, down to the pedantic ones.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" 2>/dev/null ||
  fail "lintian: see above"
echo "package fine: $(basename "$deb")"
