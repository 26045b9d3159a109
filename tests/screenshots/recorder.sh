#!/bin/sh
# Pictures of the sound recorder: idle, recording (longest status line) and its preferences.
# Usage: tests/screenshots/recorder.sh BUILD_DIR [OUT_FOLDER]
set -e
build=${1:?build folder}
out=${2:-$PWD/recorder_shots}
mkdir -p "$out"
MELLORA_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1600x1000x24" \
  "$build/test_recorder" --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_RecorderScreens'
echo "$out"
