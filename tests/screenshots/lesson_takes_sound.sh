#!/usr/bin/env bash
# The lesson steps that record right after a dialog, as a user meets them: the real program under
# Xvfb with openbox, the pointer and keys driven by xdotool, the sound through a private sound
# server whose null sink is recorded. Lesson "Recording a score": step 3a loads the sample score,
# 3b ("Click Record") asks for a file name in the Save As dialog and records the score; 4a puts the
# sample MIDI file in the recorder, 4b asks again and records it. With "tips" each step's tip comes
# first and is closed by a click on its text. Prints, for each take, the seconds the sink sounded
# (a take stopped by the window manager's activation sounds for none) and leaves the recordings and
# pictures. Not part of CI.
#   tests/screenshots/lesson_takes_sound.sh BUILD_DIR [OUT_FOLDER] [tips]
# Needs what sound_desktop.sh names, and python3.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
out=${2:-$PWD/lesson_takes_sound}
tips=${3:-notips}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# shellcheck source=tests/screenshots/sound_desktop.sh
. "$(dirname "$0")/sound_desktop.sh"
sound_desktop "$build" "$out" '
  tips=$1
  # A step, then its tip (when tips are on) closed by a click on its text.
  step() {
    click "$1" "$2"; sleep 2.5
    if [ "$tips" = tips ]; then
      local tip
      tip=$(xdotool search --onlyvisible --name "^Tip$" | head -1)
      eval "$(xdotool getwindowgeometry --shell "$tip")"
      click $((X + 120)) $((Y + 12)); sleep 1
    fi
  }
  # Main-toolbar button 12 "Tutorial": hovering raises the button that takes the click.
  xdotool mousemove 385 62; sleep 0.5; xdotool mousemove 388 63; sleep 0.5; xdotool click 1; sleep 2
  click 772 680; sleep 1            # "Show Tips" off
  if [ "$tips" = tips ]; then click 772 680; sleep 1; fi
  click 675 363; sleep 1.5          # the "Recording" tab
  step 737 413; sleep 2             # 1. open the recorder
  step 743 431; sleep 6             # 2. preferences
  step 749 465; sleep 2             # 3a. the sample score
  for take in score midi; do
    parec -d capsink.monitor --file-format=wav "$out/$take.wav" & rec=$!
    sleep 0.3
    if [ $take = score ]; then step 731 483; else step 746 532; sleep 2; step 730 551; fi
    sleep 2; "$build/grab" "$out/$take-dialog.png"
    xdotool key ctrl+a; xdotool type "$take.wav"; xdotool key Return
    sleep 3; "$build/grab" "$out/$take-recording.png"
    if [ $take = score ]; then sleep 14; else sleep 24; fi  # the score lasts 8 s, the MIDI file 20 s
    "$build/grab" "$out/$take-done.png"
    kill "$rec"; wait "$rec" || true
  done
' "$tips"
python3 - "$out" <<'EOF'
import array, sys, wave
for take in ("score", "midi"):
    w = wave.open(f"{sys.argv[1]}/{take}.wav")
    samples = array.array("h", w.readframes(w.getnframes()))
    step = w.getframerate() * w.getnchannels() // 10
    sounding = sum(1 for i in range(0, len(samples), step) if max(map(abs, samples[i:i + step]), default=0) > 300)
    print(f"{take}: {sounding / 10:.1f} s of sound, peak {max(map(abs, samples), default=0) / 32768:.3f}")
EOF
echo "recordings and pictures in $out"
