#!/usr/bin/env bash
# Runs one GUI test program on a private virtual X display; exit 77 tells ctest the test was skipped.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is not installed (Debian packages xvfb and xauth)"
  exit 77
fi
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1600x1000x24" "$@"
