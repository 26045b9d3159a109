#!/bin/sh
# Pictures of the tutorial wizard's seven pages and of a tip over its lesson page, under Xvfb with
# openbox when it is installed. Not part of CI.
# Usage: tests/screenshots/wizard.sh BUILD_DIR [OUT_FOLDER]
set -e
build=${1:?build folder}
out=${2:-$PWD/wizard_shots}
mkdir -p "$out"
MELLORA_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1600x1000x24" sh -c '
  if command -v openbox >/dev/null; then openbox & wm=$!; sleep 1; fi
  "$0/test_wizard" --gtest_also_run_disabled_tests --gtest_filter="*DISABLED_WizardAndTipScreens"
  rc=$?
  [ -n "${wm:-}" ] && kill "$wm"
  exit $rc' "$build"
echo "$out"
