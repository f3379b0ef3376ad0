#!/usr/bin/env bash
# The Windows installer under Wine: installs both programs under Program Files
# and the window in the Start menu without a question, the installed
# converter runs and converts, and an uninstall takes everything away again.
# Usage: msi_test.sh MSI EXAMPLE.dat VERSION WINE_RUN WINE_PREFIX
set -euo pipefail
set -E
trap 'echo "msi_test.sh: line $LINENO failed with status $?: $BASH_COMMAND" >&2' ERR
msi=$1
example=$2
version=$3
wine_run=$4
prefix=$(realpath -m "$5")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

msi_win="Z:$(realpath "$msi" | tr / '\\')"
folder="$prefix/drive_c/Program Files/Tavrin data processor"
installed='C:\Program Files\Tavrin data processor\tavrin-convert.exe'

"$wine_run" "$prefix" msiexec /x "$msi_win" /qn >/dev/null 2>&1 || true  # a run that stopped half-way
"$wine_run" "$prefix" msiexec /i "$msi_win" /qn
contents=$(cd "$folder" && ls | tr '\n' ' ')
[ "$contents" = "README.txt tavrin-convert.exe tavrin-data-processor.exe " ] || { echo "installed: $contents"; exit 1; }
# The Start menu's entry for the window (Wine keeps it with the user's).
shortcut=$(find "$prefix/drive_c" -path "*Start Menu/Programs/Tavrin data processor/Tavrin data processor.lnk")
[ -n "$shortcut" ] || { echo "no Start menu entry"; exit 1; }
cmp "$folder/tavrin-data-processor.exe" "$(dirname "$msi")/bin/tavrin-data-processor.exe"
# The README has Windows' line ends throughout.
[ "$(grep -c $'\r$' "$folder/README.txt")" = "$(wc -l <"$folder/README.txt")" ] || { echo "README.txt without CR LF"; exit 1; }

out=$("$wine_run" "$prefix" "$installed" --version)
[ "$out" = "tavrin-convert $version" ] || { echo "installed converter says: $out"; exit 1; }
cp "$example" "$work/sample.dat"
(cd "$work" && "$wine_run" "$prefix" "$installed" sample.dat >/dev/null)
ls "$work"/sample.dat.*s.txt >/dev/null

"$wine_run" "$prefix" msiexec /x "$msi_win" /qn
[ ! -e "$folder" ] || { echo "left behind: $(ls -R "$folder")"; exit 1; }
[ ! -e "$shortcut" ] && [ ! -e "$(dirname "$shortcut")" ] || { echo "the Start menu entry stays"; exit 1; }
echo "installed, ran and removed"
