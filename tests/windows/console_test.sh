#!/usr/bin/env bash
# tavrin-convert.exe on a console: Wine's, on a pseudo-terminal. A name that
# the console's code page cannot hold shows whole, messages too, and the
# progress line is erased before anything else appears.
# Usage: console_test.sh CONVERT.exe EXAMPLE.dat WINE_RUN WINE_PREFIX
source "$(dirname "$0")/../script_head.sh"  # strict mode, on_exit, $work
exe=$1
example=$2
wine_run=$3
prefix=$4

cp "$example" "$work/光谱 a.dat"
command=$(printf '%q ' "$wine_run" "$prefix" "$exe" --no-convert --info "光谱 a.dat" missing.dat)
status=0
# Wine's console shows and hides the cursor around its writes: those
# sequences are not the program's.
(cd "$work" && script -qec "$command" /dev/null) | perl -pe 's/\e\[\?25[lh]//g' >"$work/terminal" || status=$?
show() { echo "$1; the terminal got:"; od -c "$work/terminal" | head -40; exit 1; }
[ "$status" -eq 1 ] || show "exit status $status, not 1"
grep -qF "==> 光谱 a.dat <==" "$work/terminal" || show "the name does not show whole"
grep -qF "tavrin-convert: missing.dat: Unable to open file!" "$work/terminal" || show "no message for the missing file"
grep -qF "tavrin-convert: 1/2" "$work/terminal" || show "no progress line"
# Every drawing of the progress line is followed by a carriage return: an
# erase or the next drawing, never other text on its line.
if perl -0ne 'exit(/tavrin-convert: \d+\/\d+(?!\r)/ ? 0 : 1)' "$work/terminal"; then
  show "text shares a line with the progress line"
fi
echo "the console shows the names whole, and the progress line on a line of its own"
