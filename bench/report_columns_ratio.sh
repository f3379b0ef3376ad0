#!/usr/bin/env bash
# What the region report's columns cost: `tavrin-convert --csv --summary A B`
# over FILES spectra, this tree's converter (build/dev) beside one built the
# same way from BASE (a git revision without the columns, default main).
# Rounds take turns at going first; prints each round's times, the medians
# and the median of the rounds' own ratios (new / base), once without the
# text files (--no-convert, the table alone) and once writing them.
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

# The same output from both but the new columns.
"$base_exe" --no-convert --csv --summary "$cursor_a" "$cursor_b" "${files[@]:0:3}" >base.csv
"$new_exe" --no-convert --csv --summary "$cursor_a" "$cursor_b" "${files[@]:0:3}" >new.csv
cmp <(cut -d, -f1-9 new.csv) base.csv || { echo "the first columns differ" >&2; exit 1; }

pin=()
command -v taskset >/dev/null && pin=(taskset -c 1)  # one CPU: no migrations mid-run
seconds() {
  rm -f ./*.txt
  sync
  local start end
  start=$(date +%s%N)
  "${pin[@]}" "$@" "${files[@]}" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

for mode in --no-convert --convert; do
  extra=()
  [[ $mode == --no-convert ]] && extra=(--no-convert)
  base_times=() new_times=() ratios=()
  for ((r = 0; r < rounds; r++)); do
    if ((r % 2 == 0)); then
      b=$(seconds "$base_exe" "${extra[@]}" --csv --summary "$cursor_a" "$cursor_b")
      n=$(seconds "$new_exe" "${extra[@]}" --csv --summary "$cursor_a" "$cursor_b")
    else
      n=$(seconds "$new_exe" "${extra[@]}" --csv --summary "$cursor_a" "$cursor_b")
      b=$(seconds "$base_exe" "${extra[@]}" --csv --summary "$cursor_a" "$cursor_b")
    fi
    base_times+=("$b") new_times+=("$n")
    ratios+=("$(awk -v n="$n" -v b="$b" 'BEGIN { printf "%.4f", n / b }')")
  done
  echo "== $count files, --csv --summary $cursor_a $cursor_b, ${mode#--}, $rounds rounds"
  echo "base ms: $(for t in "${base_times[@]}"; do printf '%d ' $((t / 1000000)); done)"
  echo "new  ms: $(for t in "${new_times[@]}"; do printf '%d ' $((t / 1000000)); done)"
  echo "ratios:  ${ratios[*]}"
  awk -v b="$(median "${base_times[@]}")" -v n="$(median "${new_times[@]}")" -v r="$(median "${ratios[@]}")" \
    'BEGIN { printf "medians: base %.1f ms, new %.1f ms; median ratio new / base %.3f\n", b / 1e6, n / 1e6, r }'
done
