#!/usr/bin/env bash
# The tutorial's play step with "Show Tips" on, as a user meets it: the real program under Xvfb with
# openbox, the pointer driven by xdotool, the sound through a private sound server whose null sink
# is recorded. Lesson "Composing a score": step 6 loads the sample, step 7 plays it once its tip is
# closed by its close image (or, with "dbl", by a double-click on its text). Prints the recording's
# peak (0 means silence) and leaves pictures of the tip and of the play. Not part of CI.
#   tests/screenshots/wizard_tips_sound.sh BUILD_DIR [OUT_FOLDER] [dbl]
# Needs what sound_desktop.sh names, and sox.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
out=${2:-$PWD/wizard_tips_sound}
close=${3:-box}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# shellcheck source=tests/screenshots/sound_desktop.sh
. "$(dirname "$0")/sound_desktop.sh"
sound_desktop "$build" "$out" '
  # Main-toolbar button 12 "Tutorial": hovering raises the button that takes the click.
  xdotool mousemove 385 62; sleep 0.5; xdotool mousemove 388 63; sleep 0.5; xdotool click 1; sleep 2
  click 683 347; sleep 1           # the "Composition" tab
  click 749 509; sleep 2.5         # step 6, its tip comes up
  click 607 536; sleep 2           # closed by its close image: the sample loads
  click 763 529; sleep 2.5         # step 7, its tip
  "$build/grab" "$out/tip.png"
  parec -d capsink.monitor --file-format=wav "$out/play.wav" & rec=$!
  sleep 0.3
  if [ "$1" = dbl ]; then xdotool mousemove 700 560 click --repeat 2 --delay 120 1; else click 607 555; fi
  sleep 3; "$build/grab" "$out/play.png"; sleep 5
  kill "$rec"; wait "$rec" || true
' "$close"
sox "$out/play.wav" -n stat 2>&1 | grep "Maximum amplitude"
echo "pictures and recording in $out"
