#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running the program needs.
# Skips what is already installed; runs apt-get update only when something is missing.
set -euo pipefail

PACKAGES=(
  g++ make pkg-config cmake ninja-build ccache
  qt6-base-dev libqt6sql6-sqlite qt6-translations-l10n
  libxlsxwriter-dev libminizip-dev libsqlite3-dev sqlite3 libbenchmark-dev
  # freexl reads the old Excel workbooks (.xls) a client's ledger may come in.
  libfreexl-dev
  # OpenSSL's SHA-256 for the manifest of the letters sent one file each.
  libssl-dev
  fonts-arphic-uming fonts-arphic-ukai fonts-wqy-zenhei
  poppler-utils unzip xvfb xauth openbox xdotool
  clang libclang-rt-14-dev
  # LibreOffice without its windows: the export tests print our workbooks
  # with it (soffice --headless --convert-to pdf). About 200 MB, two minutes.
  # Carlito is what it shows for Calibri, the workbooks' standard font, whose
  # digit width sets the column widths: without it the columns come out wider.
  libreoffice-calc-nogui fonts-crosextra-carlito
  # The Debian package: dpkg-shlibdeps finds its dependencies, lintian and
  # desktop-file-validate check it (scripts/package.sh, the packaging test).
  dpkg-dev lintian desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
