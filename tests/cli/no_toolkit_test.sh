#!/usr/bin/env bash
# The converter starts without any GUI toolkit: none of the shared libraries
# it loads, directly or through another, is Qt's or a display system's.
# Usage: no_toolkit_test.sh PROGRAM
set -euo pipefail
program=$1
libs=$(ldd "$program")
# Guard against a listing that could never show a toolkit.
grep -q 'libc\.so' <<<"$libs" || { echo "ldd listed no C library for $program:"; echo "$libs"; exit 1; }
if gui=$(grep -Ei 'libQt|libX11|libxcb|libwayland|libGL|libEGL|libgtk|libglib|libfreetype|libharfbuzz' <<<"$libs"); then
  echo "$program loads GUI libraries:"
  echo "$gui"
  exit 1
fi
echo "$program loads $(wc -l <<<"$libs") libraries, none of a GUI toolkit"
