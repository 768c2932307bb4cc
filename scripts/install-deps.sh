#!/usr/bin/env bash
# Installs what building, running and testing ROSTELLA needs on a Debian 12 machine, and only
# what is missing. Runs apt-get as root, or through sudo when there is one (a user without sudo
# runs it once as root: `su -c scripts/install-deps.sh`).
#
#   scripts/install-deps.sh            the program, its tests and the building of its benchmarks
#   scripts/install-deps.sh --program  only what building and running the program needs
#   scripts/install-deps.sh --bench    all that, and the programs the benchmarks run beside
#                                      ours (scripts/run-benchmarks.sh calls it)
set -euo pipefail

mode=all
case "${1:-}" in
  "") ;;
  --program) mode=program ;;
  --bench) mode=bench ;;
  *) echo "usage: scripts/install-deps.sh [--program | --bench]" >&2; exit 2 ;;
esac

have_cmd() { command -v "$1" >/dev/null 2>&1; }
if have_cmd dpkg-query; then
  have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
else
  # Without dpkg-query nothing can be checked: every package is handed to apt-get, which
  # leaves the installed ones as they are.
  echo "dpkg-query not found: cannot check which packages are installed; asking apt-get for all" >&2
  have_pkg() { return 1; }
fi

need=()
want() { have_pkg "$1" || need+=("$1"); }

# Building and running the program.
want make
want g++
want cmake
want ninja-build
want libsqlite3-dev
# Printing goes through the CUPS spooler, through its library.
want libcups2-dev
want cups-client
want cups-bsd
# Printed output as PDF: cairo draws it in DejaVu Sans Mono (pkg-config finds cairo for CMake).
want pkgconf
want libcairo2-dev
want fonts-dejavu-core
# iCalendar export and import go through libical.
want libical-dev

if [ "$mode" != program ]; then
  # The tests: GoogleTest, the real binary driven in tmux, a fixed clock, a CUPS scheduler of
  # their own (cupsd, lpadmin), and sqlite3 to look into the files the program wrote.
  want libgtest-dev
  want libgmock-dev
  want tmux
  want faketime
  want sqlite3
  want cups
  # pdftotext, pdfinfo and pdffonts read the printed PDFs back.
  want poppler-utils
  # The format check of CI (scripts/check-format.sh).
  want clang-format
  # The keys as a real terminal emulator sends them: xterm on a virtual X server, typed into
  # through the X test extension.
  want xterm
  want xvfb
  want xdotool
  # The vCard and iCalendar files read back by programs no one here wrote, and carried through
  # a CardDAV/CalDAV server of the tests' own.
  want khard
  want khal
  want calcurse
  want radicale
  want vdirsyncer
  want curl
fi

if [ "$mode" = bench ]; then
  # The terminal address book abook, whose conversion of the same names bench_printing and
  # bench_exchange time beside the outputs (abook --convert).
  want abook
fi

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
  echo "Run this once as root: su -c scripts/install-deps.sh" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
