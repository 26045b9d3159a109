#!/usr/bin/env bash
# The program as a user meets it on a fresh settings file, under Xvfb with a light window manager
# (openbox, when installed): the opener, the main window with the setup toolbar, then the editing toolbar opened
# from the main toolbar, then the main menu, at 1600x1000 and 1280x1024. Not part of CI.
#   tests/screenshots/desktop.sh BUILD_DIR [OUTPUT_FOLDER]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
out=${2:-$PWD/desktop_shots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck disable=SC2046
c++ -std=c++17 -fPIC "$here/grab.cpp" -o "$build/grab" $(pkg-config --cflags --libs Qt6Gui)
for size in 1600x1000 1280x1024; do
  home="$(mktemp -d)"
  xvfb-run -a -s "-screen 0 ${size}x24" env HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" ASAN_OPTIONS=detect_leaks=0 bash -c '
    build=$0 shot=$1
    if command -v openbox >/dev/null; then openbox & wm=$!; sleep 1; fi
    "$build/mellora" & pid=$!
    sleep 2; "$build/grab" "$shot-opener.png"
    sleep 7; "$build/grab" "$shot-main.png"
    if command -v xdotool >/dev/null; then
      # The setup toolbar stands at its first-start place, bottom centre: its "Setup" tab.
      w=${2%x*} h=${2#*x}
      xdotool mousemove $((w / 2 - 250 + 255)) $((h - 163 + 24)) click 1; sleep 1; "$build/grab" "$shot-setup-tab.png"
      # Main toolbar button 10 "Editing Toolbar" (the pencil): hovering raises its button.
      xdotool mousemove 296 62; sleep 0.5; xdotool mousemove 299 63; sleep 0.5; xdotool click 1
      sleep 2; "$build/grab" "$shot-editing.png"
      # The main menu: a right press on the window background beside the toolbar.
      xdotool mousemove 900 63 click 3; sleep 1; "$build/grab" "$shot-menu.png"; xdotool key Escape
    fi
    kill "$pid"; wait "$pid" || true
    [ -n "${wm:-}" ] && kill "$wm"
    true' "$build" "$out/$size" "$size"
  rm -rf "$home"
done
echo "screenshots in $out"
