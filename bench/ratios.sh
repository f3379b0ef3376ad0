# Shared by the scripts that time this tree's converter beside a base, round
# by round. Sourced, not run.

pin=()
command -v taskset >/dev/null && pin=(taskset -c 1)  # one CPU: no migrations mid-run

# Runs the command, its output dropped: "<wall ns> <CPU ms>", CPU being user
# + system time, which hardly depends on what else the machine does.
timed() {
  local start end cpu
  start=$(date +%s%N)
  cpu=$( { TIMEFORMAT='%3U %3S'; time "${pin[@]}" "$@" >/dev/null; } 2>&1 )
  end=$(date +%s%N)
  echo "$((end - start)) $(awk '{ printf "%.0f", ($1 + $2) * 1000 }' <<<"$cpu")"
}

median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
ratio() { awk -v n="$1" -v b="$2" 'BEGIN { printf "%.4f", n / b }'; }

# Prints the rounds kept in the caller's base_wall, new_wall, base_cpu,
# new_cpu, wall_ratios and cpu_ratios under the title line $1.
print_rounds() {
  echo "$1"
  echo "wall base: ${base_wall[*]}"
  echo "wall new:  ${new_wall[*]}"
  echo "CPU  base: ${base_cpu[*]}"
  echo "CPU  new:  ${new_cpu[*]}"
  echo "medians: wall base $(median "${base_wall[@]}"), new $(median "${new_wall[@]}"), ratio of rounds" \
    "$(median "${wall_ratios[@]}"); CPU base $(median "${base_cpu[@]}"), new $(median "${new_cpu[@]}")," \
    "ratio of rounds $(median "${cpu_ratios[@]}")"
}
