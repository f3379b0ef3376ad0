#!/usr/bin/env bash
# The bash completion of tavrin-convert: it offers exactly the options that
# --help lists, file names (spaces and all) where files go, and nothing
# where numbers go.
# Usage: completion_test.sh TAVRIN_CONVERT COMPLETION_FILE
set -euo pipefail
program=$1
completion=$2
# shellcheck source=/dev/null
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch -- "a b.dat" "-dash.dat" other.dat
mkdir out

# The words offered for a command line whose last word is being completed.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _tavrin_convert
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | sort
}

failures=0
expect() {
  local what=$1 expected=$2
  shift 2
  local got
  got=$(offered "$@")
  if [[ "$got" != "$expected" ]]; then
    echo "FAIL $what: offered [$got], expected [$expected]"
    failures=$((failures + 1))
  fi
}

[[ "$(complete -p tavrin-convert)" == *"-F _tavrin_convert tavrin-convert" ]] || { echo "not registered"; exit 1; }

help_options=$("$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u)
expect "every option of --help" "$(printf '%s\n' -- $help_options | sort)" tavrin-convert --
expect "options by prefix" "$(printf '%s\n' --size --spe --stdout --sum --summary)" tavrin-convert --no-convert --s
expect "files" "$(printf '%s\n' "a b.dat")" tavrin-convert a
expect "files and folders after --png" "$(printf '%s\n' other.dat out)" tavrin-convert --png o
expect "files after --sum" "$(printf '%s\n' other.dat out)" tavrin-convert --sum o
expect "files after --background" "$(printf '%s\n' other.dat out)" tavrin-convert --report 1 5 --background o
expect "files after --calib-file" "$(printf '%s\n' other.dat out)" tavrin-convert --report 1 5 --calib-file o
expect "files after the background" "$(printf '%s\n' "a b.dat")" tavrin-convert --background other.dat a
expect "folders only after --spe" "out" tavrin-convert --spe o
expect "the first cursor" "" tavrin-convert --summary ""
expect "the second cursor" "" tavrin-convert --summary 3 ""
expect "files after both cursors" "$(printf '%s\n' "a b.dat")" tavrin-convert --summary 3 1 a
expect "the report's first cursor" "" tavrin-convert --report ""
expect "the report's second cursor" "" tavrin-convert --report 3 ""
expect "files after the report's cursors" "$(printf '%s\n' "a b.dat")" tavrin-convert --report 3 1 a
expect "a size" "" tavrin-convert --size ""
expect "cursors" "" tavrin-convert --png out --cursors ""
expect "a calibration" "" tavrin-convert --report 1 5 --calib ""
expect "points to fit" "" tavrin-convert --fit-calib ""
expect "a nuclide's name" "" tavrin-convert --nuclide ""
expect "an energy" "" tavrin-convert --lines ""
expect "files after --peaks" "$(printf '%s\n' "a b.dat")" tavrin-convert --peaks a
expect "nuclide names" "" tavrin-convert --png out --calib 1,2 --reference-lines ""
expect "files after a calibration" "$(printf '%s\n' "a b.dat")" tavrin-convert --calib 1,2 a
expect "a file named like an option after --" "-dash.dat" tavrin-convert -- -d

((failures == 0)) && echo "completion offers the right words"
exit $((failures > 0))
