#!/usr/bin/env bash
# Ctrl+C in the middle of a batch, under Wine (which turns SIGINT into the
# console's Ctrl+C event): the converter ends before the batch does, leaves
# no unfinished "~tv*.tmp" beside its text files, and every text file there
# is whole. Several tries, each interrupting after a different number of files.
# Usage: interrupt_test.sh TAVRIN_CONVERT.exe EXAMPLE.dat WINE_RUN WINE_PREFIX
source "$(dirname "$0")/../script_head.sh"  # strict mode, on_exit, $work
exe=$1
example=$2
wine_run=$3
prefix=$4

mkdir "$work/reference" "$work/lab"
cp "$example" "$work/reference/s.dat"
"$wine_run" "$prefix" "$exe" "Z:$work/reference/s.dat" >/dev/null
reference=$(ls "$work"/reference/s.dat.*s.txt)

files=800
args=()
for i in $(seq "$files"); do
  cp "$example" "$work/lab/s$i.dat"
  args+=("Z:$work/lab/s$i.dat")
done
done_count() { find "$work/lab" -name '*.txt' | wc -l; }

for try in 1 2 3 4 5; do
  find "$work/lab" -name '*.txt' -delete
  "$wine_run" "$prefix" "$exe" "${args[@]}" >/dev/null 2>&1 &
  runner=$!  # wine-run ends by exec'ing Wine: this is the program's process
  want=$((10 * try + RANDOM % 10))
  for _ in $(seq 600); do [ "$(done_count)" -ge "$want" ] && break; sleep 0.05; done
  kill -INT "$runner"
  status=0
  wait "$runner" || status=$?
  written=$(done_count)
  # (Wine does not hand the program's Ctrl+C exit status on to Linux.)
  echo "try $try: interrupted after $want files or more; $written written, status $status"
  [ "$written" -lt "$files" ] || { echo "the batch ended before the interrupt"; exit 1; }
  left=$(find "$work/lab" -name '~tv*')
  [ -z "$left" ] || { echo "unfinished files left: $left"; exit 1; }
  for text in "$work"/lab/*.txt; do
    cmp -s "$text" "$reference" || { echo "not whole: $text"; exit 1; }
  done
done
echo "five interrupted batches: no unfinished file left, every text file whole"
