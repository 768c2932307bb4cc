#!/usr/bin/env bash
# The C and C++ files of src/, tests/, e2e/, bench/ and tools/ as the root .clang-format has them.
#
#   scripts/check-format.sh        names every file clang-format would change; fails if there is one
#   scripts/check-format.sh --fix  formats those files in place
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
case "${1:-}" in
  "") ;;
  --fix) fix=1 ;;
  *) echo "usage: scripts/check-format.sh [--fix]" >&2; exit 2 ;;
esac

if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format not found (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

mapfile -d '' files < <(find src tests e2e bench tools -type f \
  \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)

unformatted=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done

if [ ${#unformatted[@]} -eq 0 ]; then
  echo "format: ${#files[@]} files as .clang-format has them"
  exit 0
fi
if [ "$fix" -eq 1 ]; then
  clang-format -i "${unformatted[@]}"
  echo "format: ${#unformatted[@]} files formatted"
  exit 0
fi
printf '%s\n' "${unformatted[@]}"
echo "format: ${#unformatted[@]} of ${#files[@]} files differ from .clang-format (scripts/check-format.sh --fix)" >&2
exit 1
