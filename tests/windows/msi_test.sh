#!/usr/bin/env bash
# The Windows installer under Wine: installs both programs under Program Files,
# their folder on the system PATH and the window in the Start menu without a
# question, the installed converter runs by its bare name from a new command
# prompt and converts, and an uninstall takes everything away again, the PATH
# entry too, leaving PATH exactly as it was; three times over.
# Usage: msi_test.sh MSI EXAMPLE.dat VERSION WINE_RUN WINE_PREFIX
source "$(dirname "$0")/../script_head.sh"  # strict mode, on_exit, $work
msi=$1
example=$2
version=$3
wine_run=$4
prefix=$(realpath -m "$5")

msi_win="Z:$(realpath "$msi" | tr / '\\')"
folder="$prefix/drive_c/Program Files/Tavrin data processor"
installed='C:\Program Files\Tavrin data processor\tavrin-convert.exe'

# A prefix of the test's own, made afresh: an install left by an earlier run
# (of another build of the package, which this one cannot remove) would show
# as a PATH entry and files that are not this run's.
WINEPREFIX=$prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null || true
rm -rf "$prefix"

# For every user: a per-machine package (ALLUSERS=1), so Windows puts the
# shortcut in the common Start menu. (Wine's msiexec keeps it in the user's
# menu whatever ALLUSERS says; the shortcut is looked for in both below.)
msiinfo export "$msi" Property | tr -d '\r' | grep -qx $'ALLUSERS\t1' || { echo "not for all users"; exit 1; }

environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
system_path() {
  "$wine_run" "$prefix" reg query "$environment" /v PATH | tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]*SZ *//p'
}
path_before=$(system_path)
[[ $path_before != *'Tavrin data processor'* ]] || { echo "on PATH before the install: $path_before"; exit 1; }

# Three installs and removals: each leaves PATH exactly as it was, not a
# separator more (an entry put after the others left its ";" behind under
# Wine, one more every cycle).
for cycle in 1 2 3; do
  "$wine_run" "$prefix" msiexec /i "$msi_win" /qn
  # The folder is on the system PATH, before what was there: a new command
  # prompt finds the converter by its name, from any folder.
  path_installed=$(system_path)
  [ "$path_installed" = 'C:\Program Files\Tavrin data processor\;'"$path_before" ] ||
    { echo "PATH after install $cycle: $path_installed"; exit 1; }
  if [ "$cycle" = 1 ]; then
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
    out=$(cd "$work" && "$wine_run" "$prefix" cmd /c "tavrin-convert --version" | tr -d '\r')
    [ "$out" = "tavrin-convert $version" ] || { echo "tavrin-convert by name from a command prompt: $out"; exit 1; }
    cp "$example" "$work/sample.dat"
    (cd "$work" && "$wine_run" "$prefix" "$installed" sample.dat >/dev/null)
    ls "$work"/sample.dat.*s.txt >/dev/null
  fi

  "$wine_run" "$prefix" msiexec /x "$msi_win" /qn
  [ ! -e "$folder" ] || { echo "left behind: $(ls -R "$folder")"; exit 1; }
  [ ! -e "$shortcut" ] && [ ! -e "$(dirname "$shortcut")" ] || { echo "the Start menu entry stays"; exit 1; }
  path_after=$(system_path)
  [ "$path_after" = "$path_before" ] || { echo "PATH after removal $cycle: $path_after"; exit 1; }
done
echo "installed, ran and removed, three times"
