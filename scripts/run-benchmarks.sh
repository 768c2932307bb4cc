#!/usr/bin/env bash
# Runs every benchmark program of the build folder and prints their figures.
set -euo pipefail
build=${1:-build}
# What the benchmarks run beside the program (abook) comes first.
"$(dirname "$0")/install-deps.sh" --bench
shopt -s nullglob
status=0
for b in "$build"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
