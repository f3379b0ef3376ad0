#!/usr/bin/env bash
# What a night of runs costs beside its yardsticks, side by side in rounds
# that take turns at going first, on tmpfs so the disk does not blur it:
#  - `tavrin-convert --sum OUT` over FILES spectra against a C loop that reads
#    the same files whole and sums their words (open, read, close each);
#  - `tavrin-convert --no-convert --spe DIR` against the text conversion
#    (`tavrin-convert FILE...`), both writing one file per spectrum through
#    the same safe replace.
# Prints each round's wall and CPU times (ms), their medians and the median
# of the rounds' own ratios.
# Usage: bench/night_ratios.sh [FILES [ROUNDS]] (defaults 1000 11), after
#        building the dev preset.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/ratios.sh
count=${1:-1000}
rounds=${2:-11}
exe=$PWD/build/dev/src/cli/tavrin-convert
[[ -x $exe ]] || { echo "build the dev preset first" >&2; exit 1; }

work=$(mktemp -d /dev/shm/night-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The C loop: every word of every file summed, as the converter must.
cat >"$work/sum_loop.c" <<'C'
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
int main(int argc, char** argv) {
  static int64_t sums[1025];
  unsigned char bytes[4106];
  for (int i = 1; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY);
    if (fd < 0 || read(fd, bytes, sizeof bytes) != (ssize_t)sizeof bytes) return 1;
    close(fd);
    for (int k = 0; k < 1025; ++k) {
      int32_t w;
      memcpy(&w, bytes + 6 + 4 * k, 4);
      sums[k] += w;
    }
  }
  printf("%lld\n", (long long)sums[512]);
  return 0;
}
C
cc -O2 -o "$work/sum_loop" "$work/sum_loop.c"
examples=(examples/single-peak.dat examples/two-peaks.dat)
mkdir "$work/in" "$work/spe"
for ((i = 0; i < count; i++)); do cp "${examples[i % 2]}" "$work/in/f$i.dat"; done
cd "$work/in"
files=(f*.dat)

# One run: "<wall ms> <CPU ms>".
run() {
  rm -f ./*.txt ../spe/* ../night.dat
  sync
  local wall cpu
  read -r wall cpu < <(timed "$@")
  echo "$((wall / 1000000)) $cpu"
}

compare() {
  local title=$1 base_cmd=$2 new_cmd=$3
  local base_wall=() new_wall=() base_cpu=() new_cpu=() wall_ratios=() cpu_ratios=() bw bc nw nc
  for ((r = 0; r < rounds; r++)); do
    if ((r % 2 == 0)); then
      read -r bw bc < <(run $base_cmd "${files[@]}")
      read -r nw nc < <(run $new_cmd "${files[@]}")
    else
      read -r nw nc < <(run $new_cmd "${files[@]}")
      read -r bw bc < <(run $base_cmd "${files[@]}")
    fi
    base_wall+=("$bw") new_wall+=("$nw") base_cpu+=("$bc") new_cpu+=("$nc")
    wall_ratios+=("$(ratio "$nw" "$bw")") cpu_ratios+=("$(ratio "$nc" "$bc")")
  done
  print_rounds "== $title, $count files, $rounds rounds (ms)"
}

# Both programs must have work to do: a run that fails would time nothing.
"$exe" --sum ../night.dat "${files[@]}" >/dev/null && "$work/sum_loop" "${files[@]}" >/dev/null
compare "--sum OUT against a C loop reading and summing" "$work/sum_loop" "$exe --sum ../night.dat"
compare "--no-convert --spe DIR against the text conversion" "$exe" "$exe --no-convert --spe ../spe"
