#!/usr/bin/env bash
# Installs the Debian 12 packages Orvandel needs to build, run and test. Quick when all are present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  # The Makefile's shortcuts, and CPack's Debian package (dpkg-shlibdeps, file).
  make dpkg-dev file
  qt6-base-dev libzip-dev zlib1g-dev libpugixml-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  # Month and day names, AM/PM designators and digits of the languages format codes name.
  libicu-dev
  # On X11, whether the desktop destroyed the window during a run (Qt's xcb already loads it).
  libxcb1-dev
  # SHA-256 of the undo journal: OpenSSL's libcrypto, which libzip already loads.
  libssl-dev
  # Independent producers and readers of workbooks for the tests.
  python3 python3-openpyxl libreoffice-calc-nogui
  # The LibreOffice host: the UNO SDK it is built against, and an independent .xls reader.
  libreoffice-dev python3-xlrd
  # A real window under a virtual display, for looking at the program.
  xvfb xauth
  # FAT and exFAT file systems for the save tests: images made by mkfs.vfat and mkfs.exfat,
  # mounted through FUSE (fusefat, exfat-fuse) where the kernel has neither.
  dosfstools fusefat exfatprogs exfat-fuse
  # /usr/bin/time measures peak memory in the benchmark comparison; zip and unzip are its floor.
  time zip unzip
  # Metric-compatible stand-in for the window's Arial, so captions fit their designed widths.
  fonts-liberation
  # The Debian package's checks (lintian, AppStream metadata) and the root it is installed into.
  lintian appstream debootstrap
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: missing packages (${missing[*]}); run as root or install sudo" >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
