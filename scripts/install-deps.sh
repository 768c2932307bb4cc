#!/usr/bin/env bash
# Installs what building, running and testing ROSTELLA needs on a Debian 12 machine, and only
# what is missing. Runs apt-get as root, or through sudo when there is one.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

have_cmd g++ || need+=(g++)
have_cmd cmake || need+=(cmake)
have_cmd ninja || need+=(ninja-build)
have_cmd tmux || need+=(tmux)
have_cmd sqlite3 || need+=(sqlite3)
have_pkg libsqlite3-dev || need+=(libsqlite3-dev)
have_pkg libgtest-dev || need+=(libgtest-dev)
have_pkg libgmock-dev || need+=(libgmock-dev)
have_pkg faketime || need+=(faketime)
have_pkg locales || need+=(locales)
# Printing goes through the CUPS spooler (lp, lpstat); the printing tests start a scheduler of
# their own (cupsd, lpadmin).
have_pkg cups || need+=(cups)
have_pkg cups-client || need+=(cups-client)
have_pkg cups-bsd || need+=(cups-bsd)

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${need[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif have_cmd sudo; then
  SUDO="sudo"
else
  echo "These packages are missing and neither root nor sudo is available: ${need[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
