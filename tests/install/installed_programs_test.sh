#!/usr/bin/env bash
# Installs the build folder BUILD into a temporary prefix and runs the installed programs from
# another folder, with a home and a configuration folder of their own:
#   - everything the programs look for is installed, and nothing of the build tools;
#   - korvane-config writes the settings into $XDG_CONFIG_HOME/korvane (else ~/.config/korvane),
#     never into the installed bin/ folder, even when run by root, who could write there;
#   - the player plays a song given by an absolute path, reading those settings, and renders a
#     demo song given by a relative path and the default song (found in share/korvane/);
#   - lumasift --scan lists the songs of a folder.
# Usage: installed_programs_test.sh BUILD
set -euo pipefail

build=${1:?usage: installed_programs_test.sh BUILD}
work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-install-test.XXXXXX")
prefix=$work/prefix
cleanup() {
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a command, showing its output when it fails.
run() {
  local log=$work/run.log status=0
  "$@" >"$log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    cat "$log" >&2
    fail "exit status $status of: $*"
  fi
}

run cmake --install "$build" --prefix "$prefix"

for f in bin/korvane bin/korvane-config bin/lumasift bin/zrc; do
  [ -x "$prefix/$f" ] || fail "$f is not installed as a program"
done
for f in lib/korvane/korvane-video.so share/korvane/Korvane.ZRC share/korvane/rocky_1.mid share/korvane/test_piano.mid \
         share/applications/korvane.desktop share/applications/lumasift.desktop \
         share/icons/hicolor/scalable/apps/korvane.svg share/icons/hicolor/scalable/apps/lumasift.svg; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
for f in bin/korvane-assetgen bin/korvane-compose bin/Korvane.ZRC bin/ZRC.cfg; do
  [ ! -e "$prefix/$f" ] || fail "$f should not be installed"
done
grep -q '^MimeType=.*audio/midi;' "$prefix/share/applications/korvane.desktop" ||
  fail "the player's desktop entry does not open MIDI files"
grep -q '^Exec=lumasift %f$' "$prefix/share/applications/lumasift.desktop" &&
  grep -q '^MimeType=.*inode/directory;' "$prefix/share/applications/lumasift.desktop" ||
  fail "the finder's desktop entry does not open folders"
run "$prefix/bin/zrc" verify "$prefix/share/korvane/Korvane.ZRC"

# The installed tree as a user sees it: nothing in it may be written.
chmod -R a-w "$prefix"

export HOME=$work/home XDG_CONFIG_HOME=$work/config
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen
unset KORVANE_SOUNDFONT
mkdir -p "$HOME" "$work/songs/folk" "$work/empty"
cp "$prefix/share/korvane/test_drums.mid" "$work/songs/drums.MID"
# A song of one half-second piano note, so that a real-time run ends soon.
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\17\0\300\0\0\220\74\144\140\200\74\100\0\377\57\0' \
  >"$work/songs/folk/one note.mid"

# Settings: into $XDG_CONFIG_HOME/korvane, else ~/.config/korvane; never beside the programs.
cd "$work/empty"
run "$prefix/bin/korvane-config" --window --resolution 640x480
[ -f "$XDG_CONFIG_HOME/korvane/ZRC.cfg" ] || fail "korvane-config did not write \$XDG_CONFIG_HOME/korvane/ZRC.cfg"
[ ! -e "$prefix/bin/ZRC.cfg" ] || fail "korvane-config wrote into the installed bin/ folder"
(unset XDG_CONFIG_HOME && run "$prefix/bin/korvane-config" --window --resolution 640x480)
[ -f "$HOME/.config/korvane/ZRC.cfg" ] || fail "korvane-config did not write ~/.config/korvane/ZRC.cfg"

# The player from another folder, in a window of the size the settings give, on a song given by
# its absolute path (containing a space): it plays the song to its end and exits 0.
cd "$work/empty"
run "$prefix/bin/korvane" --batch "$work/songs/folk/one note.mid"
grep -q 'frames$' "$work/run.log" || fail "the player did not report its frame count"

# Offline renders: a demo song by a relative path, and the default song, found in share/korvane/.
cd "$work/songs"
run "$prefix/bin/korvane" --batch --render-frames "$work/frames-drums" --size 160x120 --fps 2 --to 0.5 drums.MID
[ -f "$work/frames-drums/frame-000001.png" ] || fail "no frames of the song given by a relative path"
# A video: the player loads its encoders from lib/korvane/.
run "$prefix/bin/korvane" --batch --export-video "$work/clip.mp4" --size 160x120 --fps 2 --to 0.5 drums.MID
[ -s "$work/clip.mp4" ] || fail "no video of the song"
cd "$work/empty"
run "$prefix/bin/korvane" --batch --render-frames "$work/frames-default" --size 160x120 --fps 2 --to 0.5
[ -f "$work/frames-default/frame-000001.png" ] || fail "no frames of the default song"
[ -z "$(ls -A "$work/empty")" ] || fail "the player wrote into the folder it was started from"

# The finder's command-line mode on a folder.
run "$prefix/bin/lumasift" --scan "$work/songs"
grep -qx 'folk/one note.mid' "$work/run.log" || fail "lumasift --scan did not list folk/one note.mid"
grep -qx 'Total Song Matches (2/2)' "$work/run.log" || fail "lumasift --scan did not count both songs"

echo "installed programs run from $prefix"
