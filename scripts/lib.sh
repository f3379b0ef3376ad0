# Shared by the scripts: run from the repository root, install what is missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Debian packages the build, the tests and the benchmarks need.
# fonts-liberation2: the dialog font; fonts-wqy-microhei: the Chinese texts;
# xvfb and xdotool: the tests on a real X display; clang with its runtime
# libraries: the fuzz targets (libFuzzer); dpkg-dev and file: the .deb package;
# weston, qt6-wayland and x11-apps (xwd): the window's test on Wayland;
# zlib1g-dev and libz-mingw-w64-dev: the PNG pictures' compression; the
# MinGW-w64 compiler, wine64 and the GoogleTest sources: the Windows build;
# strace: killing a run at each of its system calls; wixl: the Windows installer;
# fonts-wine, openbox and x11-utils: the Windows window's tests under Wine on a
# virtual display.
TAVRIN_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev qt6-base-dev
  fonts-liberation2 fonts-wqy-microhei xvfb xdotool clang libclang-rt-14-dev dpkg-dev file
  weston qt6-wayland x11-apps g++-mingw-w64-x86-64-posix wine64 googletest strace wixl msitools zlib1g-dev
  libz-mingw-w64-dev fonts-wine openbox x11-utils)

ensure_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
}

build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}
