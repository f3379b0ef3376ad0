# Sourced first by the tests' shell scripts: strict mode; a failing step
# names its script and line (a silent exit left a failed CI run
# unexplained); on_exit for clean-up, from scripts/xvfb.sh (which a script
# that needs a display then uses to start one); and a scratch folder, $work,
# taken away when the script ends.
set -euo pipefail
set -E
script_name=${0##*/}
trap 'echo "$script_name: line $LINENO failed with status $?: $BASH_COMMAND" >&2' ERR
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb.sh"
work=$(mktemp -d)
on_exit "rm -rf '$work'"
