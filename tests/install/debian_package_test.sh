#!/usr/bin/env bash
# Builds the Debian package of the build folder BUILD with cpack into a temporary folder and checks
# it: its file name, that its dependencies name the libraries the programs link, the GL libraries
# SDL opens and a General MIDI SoundFont, and that it holds the installed programs and their data
# under /usr (stripped, and no build tool).
# Usage: debian_package_test.sh BUILD VERSION
set -euo pipefail

build=${1:?usage: debian_package_test.sh BUILD VERSION}
version=${2:?usage: debian_package_test.sh BUILD VERSION}
work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-deb-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack could not build the package"
fi
deb=$work/korvane_${version}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$work")"

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for dependency in 'fluid-soundfont-gm | timgm6mb-soundfont' libsdl2-2.0-0 libfluidsynth3 libqt6widgets6 \
                  libpng16-16 libgl1 libegl1; do
  [[ ", $depends," == *", $dependency"[\ ,]* ]] || fail "Depends does not name $dependency"
done

dpkg-deb --contents "$deb" | awk '{print $6}' >"$work/contents"
for f in usr/bin/korvane usr/bin/korvane-config usr/bin/lumasift usr/bin/zrc \
         usr/share/korvane/Korvane.ZRC usr/share/korvane/rocky_1.mid \
         usr/share/applications/korvane.desktop usr/share/applications/lumasift.desktop \
         usr/share/icons/hicolor/scalable/apps/korvane.svg usr/share/icons/hicolor/scalable/apps/lumasift.svg; do
  grep -qx "./$f" "$work/contents" || fail "the package does not hold /$f"
done
! grep -v '^\./usr/' "$work/contents" | grep -q . || fail "the package holds files outside /usr: $(grep -v '^\./usr/' "$work/contents")"
! grep -q 'korvane-assetgen\|korvane-compose' "$work/contents" || fail "the package holds a build tool"

dpkg-deb --extract "$deb" "$work/root"
for program in korvane korvane-config lumasift zrc; do
  file "$work/root/usr/bin/$program" | grep -q ', stripped' || fail "/usr/bin/$program is not stripped"
done
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
