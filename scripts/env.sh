# Sourced by the scripts: the build folder and the headless defaults for machines without a
# display or a sound card.
KORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KORVANE_BUILD="${KORVANE_BUILD:-$KORVANE_ROOT/build}"
JOBS="${JOBS:-$(nproc)}"

korvane_configure_and_build() {  # [extra cmake args...]
  cmake -S "$KORVANE_ROOT" -B "$KORVANE_BUILD" -G Ninja "$@" >/dev/null
  cmake --build "$KORVANE_BUILD" -j "$JOBS"
}

korvane_headless_env() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
  fi
  if [ ! -e /dev/snd ] && [ -z "${PULSE_SERVER:-}" ] && [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  fi
}
