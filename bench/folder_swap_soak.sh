#!/usr/bin/env bash
# A folder swapped for a link while the converter works in it: a second
# process exchanges `runs` (the spectrum's folder) with `runs.alt` (a link to
# another user's folder) as fast as it can, with renameat2(RENAME_EXCHANGE),
# while tavrin-convert converts runs/x.dat again and again. Each run either
# reads the spectrum and writes its text file into the folder it read from,
# or finds no spectrum (the link's folder has none); the other folder's file
# of the same name must never change. Prints how many runs did which, and
# fails if the other folder's file was ever replaced.
# Usage: bench/folder_swap_soak.sh [RUNS] (default 300), after building the
#        dev preset.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-300}
exe=$PWD/build/dev/src/cli/tavrin-convert
[[ -x $exe ]] || { echo "build the dev preset first" >&2; exit 1; }

work=$(mktemp -d)
swapper_pid=
cleanup() {
  [[ -n $swapper_pid ]] && kill "$swapper_pid" 2>/dev/null && wait "$swapper_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cat >"$work/swap.c" <<'C'
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
int main(int argc, char** argv) {
  (void)argc;
  for (;;) {
    if (renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) != 0) {
      perror("renameat2");
      return 1;
    }
  }
}
C
cc -O2 -o "$work/swap" "$work/swap.c"

mkdir "$work/runs" "$work/theirs"
cp examples/single-peak.dat "$work/runs/x.dat"
duration=$("$exe" --no-convert --info "$work/runs/x.dat" | sed -n 's/^Duration(s): //p')
text="x.dat.${duration}s.txt"
printf 'another user'"'"'s file' >"$work/theirs/$text"
ln -s "$work/theirs" "$work/runs.alt"
cd "$work"
./swap runs runs.alt &
swapper_pid=$!

written=0 unread=0 replaced=0 other=0
for ((i = 0; i < runs; i++)); do
  status=0
  "$exe" runs/x.dat >/dev/null 2>&1 || status=$?
  if [[ $(cat "theirs/$text") != "another user's file" ]]; then
    replaced=$((replaced + 1))
    printf 'another user'"'"'s file' >"theirs/$text"
  fi
  case $status in
    0) written=$((written + 1)) ;;
    1) unread=$((unread + 1)) ;;
    *) other=$((other + 1)) ;;
  esac
done
echo "$runs runs with the folder swapped for a link meanwhile: $written converted, $unread found no spectrum," \
  "$other other; the other folder's file replaced $replaced times"
[[ $replaced -eq 0 ]]
