#!/bin/sh
# Every text of the window has its translation: lupdate runs over the sources into a copy of
# each translation file, and no entry may be left unfinished there. A text newly wrapped in
# tr() comes in unfinished and fails this until it is translated; texts gone from the sources
# do not count.
# Usage: translations_check.sh LUPDATE TS_FILE...
set -eu
lupdate=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$@"; do
  copy="$work/$(basename "$ts")"
  cp "$ts" "$copy"
  LUPDATE=$lupdate sh "$(dirname "$0")/../scripts/update-translations.sh" "$copy"
  # The English of each unfinished entry, for the report.
  unfinished=$(awk '/<source>/ { source = $0; sub(/.*<source>/, "", source); sub(/<\/source>.*/, "", source) }
                    /<translation type="unfinished"/ { print "  " source }' "$copy")
  if [ -n "$unfinished" ]; then
    echo "$(basename "$ts"): texts without a translation (run scripts/update-translations.sh and translate them):"
    echo "$unfinished"
    status=1
  fi
  cmp -s "$ts" "$copy" || echo "$(basename "$ts") differs from what lupdate makes of it now; run scripts/update-translations.sh"
done
exit $status
