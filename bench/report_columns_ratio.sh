#!/usr/bin/env bash
# What the region report's columns cost: `tavrin-convert --csv --summary A B`
# over FILES spectra, this tree's converter (build/dev) beside one built the
# same way from BASE (a git revision without the columns, default main).
# Rounds take turns at going first; prints each round's wall and CPU times,
# their medians and the medians of the rounds' own ratios (new / base), once
# without the text files (--no-convert, the table alone) and once writing them.
# Usage: bench/report_columns_ratio.sh [BASE [FILES [ROUNDS [A B]]]]
#        (defaults main 10000 11 300 362), after building the dev preset.
set -euo pipefail
cd "$(dirname "$0")/.."
base_rev=${1:-main}
count=${2:-10000}
rounds=${3:-11}
cursor_a=${4:-300}
cursor_b=${5:-362}
root=$PWD
new_exe=$root/build/dev/src/cli/tavrin-convert
[[ -x $new_exe ]] || { echo "build the dev preset first" >&2; exit 1; }

# The base converter, from the revision's own sources, as the dev preset builds.
base_src=$root/build/report-bench/base-src
base_build=$root/build/report-bench/base
rm -rf "$base_src"
mkdir -p "$base_src"
git archive "$base_rev" | tar -x -C "$base_src"
cmake -S "$base_src" -B "$base_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_WITH_QT=OFF \
  -DTAVRIN_BUILD_TESTS=OFF -DTAVRIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$base_build" --target tavrin-convert >/dev/null
base_exe=$base_build/src/cli/tavrin-convert

# The spectra, on tmpfs so the disk does not blur the figure; the two
# bundled examples by turns.
work=$(mktemp -d /dev/shm/report-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
examples=(examples/single-peak.dat examples/two-peaks.dat)
for ((i = 0; i < count; i++)); do cp "${examples[i % 2]}" "$work/f$i.dat"; done
cd "$work"
files=(f*.dat)

# The same output from both but the new columns (the base's are the first).
"$base_exe" --no-convert --csv --summary "$cursor_a" "$cursor_b" "${files[@]:0:3}" >base.csv
"$new_exe" --no-convert --csv --summary "$cursor_a" "$cursor_b" "${files[@]:0:3}" >new.csv
base_columns=$(head -n 1 base.csv | tr , '\n' | wc -l)
cmp <(cut -d, -f1-"$base_columns" new.csv) base.csv || { echo "the first columns differ" >&2; exit 1; }

source "$root/bench/ratios.sh"
# One run: "<wall ns> <CPU ms>".
run() {
  rm -f ./*.txt
  sync
  timed "$@" "${files[@]}"
}

for mode in --no-convert --convert; do
  extra=()
  [[ $mode == --no-convert ]] && extra=(--no-convert)
  base_wall=() new_wall=() base_cpu=() new_cpu=() wall_ratios=() cpu_ratios=()
  for ((r = 0; r < rounds; r++)); do
    if ((r % 2 == 0)); then
      read -r bw bc < <(run "$base_exe" "${extra[@]}" --csv --summary "$cursor_a" "$cursor_b")
      read -r nw nc < <(run "$new_exe" "${extra[@]}" --csv --summary "$cursor_a" "$cursor_b")
    else
      read -r nw nc < <(run "$new_exe" "${extra[@]}" --csv --summary "$cursor_a" "$cursor_b")
      read -r bw bc < <(run "$base_exe" "${extra[@]}" --csv --summary "$cursor_a" "$cursor_b")
    fi
    base_wall+=("$((bw / 1000000))") new_wall+=("$((nw / 1000000))") base_cpu+=("$bc") new_cpu+=("$nc")
    wall_ratios+=("$(ratio "$nw" "$bw")") cpu_ratios+=("$(ratio "$nc" "$bc")")
  done
  print_rounds "== $count files, --csv --summary $cursor_a $cursor_b, ${mode#--}, $rounds rounds (ms)"
done
