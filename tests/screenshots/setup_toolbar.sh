#!/bin/sh
# Pictures of the setup toolbar's three tabs and of the instrument picker.
# Usage: tests/screenshots/setup_toolbar.sh BUILD_DIR [OUT_FOLDER]
set -e
build=${1:?build folder}
out=${2:-$PWD/setup_shots}
mkdir -p "$out"
MELLORA_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/test_frame" --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_ToolbarAndPickerScreens'
echo "$out"
