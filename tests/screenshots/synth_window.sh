#!/bin/sh
# Pictures of the keyboard window with each tab of its lower panel, at two screen sizes.
# Usage: tests/screenshots/synth_window.sh BUILD_DIR [OUT_FOLDER]
set -e
build=${1:?build folder}
out=${2:-$PWD/synth_shots}
mkdir -p "$out"
for size in 1600x1000 1280x1024; do
  MELLORA_SCREENSHOT_DIR="$out" MELLORA_SCREENSHOT_TAG="$size" xvfb-run -a -s "-screen 0 ${size}x24" \
    "$build/test_synth" --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_WindowScreens'
done
echo "$out"
