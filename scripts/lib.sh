# Shared by the scripts: run from the repository root, install what is missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Debian packages, by what needs them; each script installs only its own.
# The Linux programs, their tests and benchmarks: the compiler and libraries
# (zlib for the PNG pictures' compression, Eigen for the fits).
TAVRIN_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev qt6-base-dev zlib1g-dev libeigen3-dev)
# The window on a screen: the dialog font (fonts-liberation2) and the Chinese
# texts' (fonts-wqy-microhei), a virtual X display and keys for it.
TAVRIN_DISPLAY_PACKAGES=(fonts-liberation2 fonts-wqy-microhei xvfb xdotool x11-utils)
# The fuzz targets: clang with its runtime libraries (libFuzzer).
TAVRIN_FUZZ_PACKAGES=(cmake ninja-build zlib1g-dev libeigen3-dev clang libclang-rt-14-dev)
# The Windows build: the MinGW-w64 compiler, zlib and the GoogleTest sources
# for it, Python for the icon file, wixl for the installer and msitools for
# the PATH entry wixl cannot write; its tests under
# Wine (wine64, fonts-wine) on a virtual display with a window manager.
TAVRIN_WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libeigen3-dev googletest python3 wixl
  msitools wine64 fonts-wine openbox xvfb x11-utils)
# The rest of the whole test run: the .deb (dpkg-dev, file), the window on
# Wayland (weston, qt6-wayland, x11-apps for xwd), a run killed at each of its
# system calls (strace).
TAVRIN_TEST_PACKAGES=(dpkg-dev file weston qt6-wayland x11-apps strace)
# Everything, for the whole test run.
TAVRIN_PACKAGES=("${TAVRIN_BUILD_PACKAGES[@]}" "${TAVRIN_DISPLAY_PACKAGES[@]}" "${TAVRIN_FUZZ_PACKAGES[@]}"
  "${TAVRIN_WINDOWS_PACKAGES[@]}" "${TAVRIN_TEST_PACKAGES[@]}")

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
