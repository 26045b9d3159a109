#!/bin/sh
# Picture of the main window with the tutorial's sample 104, under a virtual X server.
# Usage: tests/screenshots/main_window.sh BUILD_DIR [OUT.png]
set -e
build=${1:?build folder}
out=${2:-$PWD/main_window.png}
MELLORA_SCREENSHOT="$out" xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/test_editor" --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_MainWindowWithSample104'
echo "$out"
