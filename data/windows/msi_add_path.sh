#!/usr/bin/env bash
# Puts the installation folder on the system PATH in an installer that wixl
# made (wixl 0.101 takes no <Environment>): an Environment table row, put
# before what PATH holds on install and taken out again on uninstall, and the
# two standard actions that carry it out, at their usual places in the
# sequence.
# Usage: msi_add_path.sh MSI COMPONENT  (msibuild and msidump from msitools)
set -euo pipefail
msi=$1
component=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "=-*PATH": set on install, removed on uninstall, the system's variable;
# ";[~]" after the value puts it before what PATH holds. Put after it
# ("[~];" first), Wine's msiexec takes the entry away but leaves its ";"
# behind, one more on every install and removal; put before it, PATH is
# left exactly as it was, as the Environment table's rules ask.
printf 'Environment\tName\tValue\tComponent_\r\ns72\tl255\tL255\ts72\r\nEnvironment\tEnvironment\r\n' >"$work/Environment.idt"
printf 'InstallFolderOnPath\t=-*PATH\t[INSTALLDIR];[~]\t%s\r\n' "$component" >>"$work/Environment.idt"

(cd "$work" && msidump -t "$msi" >/dev/null)
sequence=$work/InstallExecuteSequence.idt
grep -q $'^WriteEnvironmentStrings\t' "$sequence" || printf 'WriteEnvironmentStrings\t\t5200\r\n' >>"$sequence"
grep -q $'^RemoveEnvironmentStrings\t' "$sequence" || printf 'RemoveEnvironmentStrings\t\t3300\r\n' >>"$sequence"
msibuild "$msi" -i "$work/Environment.idt" -i "$sequence"
