#!/usr/bin/env bash
# Makes the .deb with cpack, checks what it holds and depends on, unpacks it
# into a scratch root and runs the converter from there.
# Usage: package_test.sh BUILD_DIR EXAMPLE.dat VERSION
set -euo pipefail
build=$1
example=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/tavrin-data-processor_${version}_*.deb)
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 zlib1g fonts-liberation2 fonts-wqy-microhei; do
  [[ "$depends" == *"$needed"* ]] || { echo "Depends lacks $needed: $depends"; exit 1; }
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/tavrin-data-processor ./usr/bin/tavrin-convert \
            ./usr/share/applications/tavrin-data-processor.desktop \
            ./usr/share/icons/hicolor/scalable/apps/tavrin-data-processor.svg \
            ./usr/share/icons/hicolor/48x48/apps/tavrin-data-processor.png \
            ./usr/share/man/man1/tavrin-convert.1 \
            ./usr/share/bash-completion/completions/tavrin-convert; do
  grep -qx -- "$path" <<<"$contents" || { echo "missing $path"; exit 1; }
done

dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/bin/tavrin-convert" --version)" = "tavrin-convert $version" ]
# The window needs Qt (the Depends above); the converter on its own does not.
bash "$(dirname "$0")/cli/no_toolkit_test.sh" "$work/root/usr/bin/tavrin-convert"
cp "$example" "$work/sample.dat"
"$work/root/usr/bin/tavrin-convert" "$work/sample.dat" >/dev/null
[ -s "$work/sample.dat".*s.txt ]
head -n 1 "$work/root/usr/share/man/man1/tavrin-convert.1" | grep -q '^\.TH TAVRIN-CONVERT 1 '
# The installed completion registers itself for the command.
bash -c 'source "$1" && complete -p tavrin-convert' _ "$work/root/usr/share/bash-completion/completions/tavrin-convert" \
  | grep -q -- '-F _tavrin_convert tavrin-convert$'
echo "installed files, dependencies and the unpacked converter are right"
