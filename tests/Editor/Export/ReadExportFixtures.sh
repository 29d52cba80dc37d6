#!/usr/bin/env bash
# Usage: ReadExportFixtures.sh <fixture folder>
# Reads the export fixtures, which the exporter tests match byte for byte,
# with real readers: the HTML with libxml2's HTML parser, which must report
# nothing and find the source text (tabs expanded) in the PRE block; the RTF
# with unrtf, whose plain text must be the reading kept beside it.
set -euo pipefail
dir="$1"
html="$dir/export.c.html"
rtf="$dir/export.c.rtf"

messages="$(xmllint --html --noout "$html" 2>&1)"
if [ -n "$messages" ]; then
  echo "$html: $messages"
  exit 1
fi
# The PRE block starts with the line break after its tag.
if ! diff <(printf '\n'; expand -t 4 "$dir/export.c"; printf '\n') \
          <(xmllint --html --xpath 'string(//pre)' "$html"); then
  echo "$html: the page's text is not the source text"
  exit 1
fi

if ! diff "$dir/export.c.rtf.txt" <(unrtf --text "$rtf" 2>&1 | sed '1,/^-----------------$/d'); then
  echo "$rtf: unrtf reads another text"
  exit 1
fi
echo "export fixtures read"
