#!/bin/sh
# Formats the C and C++ sources of the tree with clang-format and .clang-format; with --check,
# changes nothing and lists the files that are not formatted (exit 1 when there are some).
set -eu
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
files=$(git ls-files '*.cpp' '*.h' '*.c' '*.h.in')
if [ "${1:-}" = "--check" ]; then
  status=0
  for f in $files; do
    if ! "$format" --style=file "$f" | cmp -s - "$f"; then
      echo "$f"
      status=1
    fi
  done
  exit $status
fi
# shellcheck disable=SC2086
"$format" --style=file -i $files
