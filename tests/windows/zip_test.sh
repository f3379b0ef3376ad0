#!/usr/bin/env bash
# Makes the Windows download with cpack, checks that it holds both programs
# and their README and nothing else, unpacks it and runs the converter from
# there under Wine, and checks that it needs no DLL beyond Windows' own.
# Usage: zip_test.sh BUILD_DIR EXAMPLE.dat WINE_RUN WINE_PREFIX
source "$(dirname "$0")/../script_head.sh"  # strict mode, on_exit, $work
build=$1
example=$2
wine_run=$3
prefix=$4

(cd "$build" && cpack -G ZIP -B "$work/out" >/dev/null)
zip=$(ls "$work"/out/tavrin-data-processor-*-windows-x86_64.zip)
echo "package: $(basename "$zip") ($(stat -c %s "$zip") bytes)"

contents=$(cd "$work" && cmake -E tar tf "$zip" | sort | tr '\n' ' ')
[ "$contents" = "README.txt tavrin-convert.exe tavrin-data-processor.exe " ] || { echo "unexpected contents: $contents"; exit 1; }

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
exe=$work/unpacked/tavrin-convert.exe
echo "tavrin-convert.exe: $(stat -c %s "$exe") bytes"
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}' | sort | tr '\n' ' ')
[ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || { echo "needs other DLLs: $dlls"; exit 1; }
# The window needs Windows' own user interface DLLs and nothing else.
window_dlls=$(x86_64-w64-mingw32-objdump -p "$work/unpacked/tavrin-data-processor.exe" | awk '/DLL Name:/ {print tolower($3)}' |
  LC_ALL=C sort | tr '\n' ' ')
[ "$window_dlls" = "comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll " ] ||
  { echo "the window needs other DLLs: $window_dlls"; exit 1; }

# Runs the unpacked converter under Wine with Wine's error messages on. A
# run once ended at once, silent, on a busy CI machine and never here: a
# failed run is shown, then tried once more.
convert() {
  local status=0
  (cd "$work" && WINEDEBUG=err+all "$wine_run" "$prefix" "$exe" "$@" >"$work/stdout" 2>"$work/stderr") || status=$?
  if [ "$status" -ne 0 ]; then
    echo "tavrin-convert.exe $* under Wine: status $status; it printed:"
    cat "$work/stdout" "$work/stderr"
    echo "trying once more"
    (cd "$work" && WINEDEBUG=err+all "$wine_run" "$prefix" "$exe" "$@" >"$work/stdout" 2>"$work/stderr")
  fi
}
convert --version
version=$(cat "$work/stdout")
[ "$version" = "tavrin-convert 1.0.0.4" ] || { echo "version: $version"; cat "$work/stderr"; exit 1; }
cp "$example" "$work/sample.dat"
convert sample.dat
written=$(cat "$work/stdout")
[ -s "$work/$written" ] || { echo "no text file: the converter printed '$written'; the folder holds: $(ls "$work")"; exit 1; }
echo "contents, DLLs and the unpacked converter are right"
