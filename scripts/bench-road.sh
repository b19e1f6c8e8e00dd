#!/usr/bin/env bash
# Times the conversion road against LibreOffice's own converter on one set of documents:
# one `soffice --convert-to pdf` call over all of them, one soffice call per document, and a
# batch of the server through the whole chain (pauses taken out), then the stages of one
# document and the peak memory of each run. Not a test: it only prints figures.
#
#   scripts/bench-road.sh              a set of 28 documents made here (doc, rtf, txt, htm,
#                                      xls, csv, ppt, pps)
#   scripts/bench-road.sh FILE...      those documents instead (the Word, Excel and
#                                      PowerPoint extensions the server takes)
#   scripts/bench-road.sh --count-calls [FILE...]
#                                      the same under a bus monitor, then the bus round trips
#                                      the server makes per document (scripts/road-calls.awk);
#                                      the monitor slows the bus: time without it
#
# Build first (scripts/build.sh); the road runs on a private bus and machine of its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BUILD_DIR:-$top/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_documents() {
  local src=$work/src docs=$work/docs
  mkdir -p "$src" "$docs"
  local para="<text:p>The quarterly report of the road benchmark goes on with a paragraph long"
  para+=" enough to wrap over several lines, so that each letter fills more than one page"
  para+=" once it is set in the default style of the word processor.</text:p>"
  local i body
  for i in 1 2 3 4; do
    body=""
    for _ in $(seq 1 $((12 * i))); do body+=$para; done
    cat >"$src/letter$i.fodt" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>
<text:h>Letter $i</text:h>$body</office:text></office:body></office:document>
EOF
    {
      printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 '
      for _ in $(seq 1 $((10 * i))); do
        printf 'A paragraph of the rich text letter %d, written as a program writes it.\\par ' "$i"
      done
      printf '}\n'
    } >"$docs/memo$i.rtf"
    {
      for _ in $(seq 1 $((30 * i))); do printf 'Caf\xe9 cr\xe8me, \x80 %d: notes in the code page.\r\n' "$i"; done
    } >"$docs/notes$i.txt"
    {
      printf '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" '
      printf '"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">\n'
      printf '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Page %d</title>\n' "$i"
      for s in $(seq 1 20); do printf '<script type="text/javascript" src="page_files/lib%d.js"></script>\n' "$s"; done
      printf '</head><body><noscript><img src="page_files/pixel.gif" alt=""/></noscript>\n'
      for s in $(seq 1 $((10 * i))); do
        printf '<h2>Story %d</h2><p><img src="http://www.example.com/photo%d.jpg" alt="photo"/>' "$s" "$s"
        printf 'The story of a saved page, with its scripts and images left behind.</p>\n'
      done
      printf '</body></html>\n'
    } >"$docs/page$i.htm"
    {
      printf '<?xml version="1.0" encoding="UTF-8"?>\n<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
      printf ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
      printf ' office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet>\n'
      for sheet in 1 2 3; do
        printf '<table:table table:name="Sheet%d">' "$sheet"
        for row in $(seq 1 $((20 * i))); do
          printf '<table:table-row><table:table-cell office:value-type="string"><text:p>Item %d</text:p></table:table-cell>' "$row"
          printf '<table:table-cell office:value-type="float" office:value="%d"><text:p>%d</text:p></table:table-cell></table:table-row>' "$row" "$row"
        done
        printf '</table:table>\n'
      done
      printf '</office:spreadsheet></office:body></office:document>\n'
    } >"$src/book$i.fods"
    {
      printf 'Item,Price,Quantity\r\n'
      for row in $(seq 1 $((25 * i))); do printf 'Item %d,%d.5,%d\r\n' "$row" "$row" "$((row * 3))"; done
    } >"$docs/data$i.csv"
  done
  for i in 1 2 3 4; do
    {
      printf '<?xml version="1.0" encoding="UTF-8"?>\n<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
      printf ' xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
      printf ' xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2"'
      printf ' office:mimetype="application/vnd.oasis.opendocument.presentation"><office:body><office:presentation>\n'
      for slide in 1 2 3; do
        printf '<draw:page draw:name="s%d"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="4cm">' "$slide"
        printf '<draw:text-box><text:p>Slide %d of deck %d</text:p></draw:text-box></draw:frame></draw:page>\n' "$slide" "$i"
      done
      printf '</office:presentation></office:body></office:document>\n'
    } >"$src/deck$i.fodp"
  done
  local profile=file://$work/maker-profile
  soffice -env:UserInstallation="$profile" --headless --convert-to doc --outdir "$docs" "$src"/letter*.fodt >/dev/null 2>&1
  soffice -env:UserInstallation="$profile" --headless --convert-to xls --outdir "$docs" "$src"/book*.fods >/dev/null 2>&1
  soffice -env:UserInstallation="$profile" --headless --convert-to ppt --outdir "$docs" "$src"/deck1.fodp "$src"/deck2.fodp >/dev/null 2>&1
  soffice -env:UserInstallation="$profile" --headless --convert-to 'pps:MS PowerPoint 97 AutoPlay' \
    --outdir "$docs" "$src"/deck3.fodp "$src"/deck4.fodp >/dev/null 2>&1
}

count_calls=no
if [ "${1:-}" = "--count-calls" ]; then
  count_calls=yes
  shift
fi
if [ $# -gt 0 ]; then
  documents=("$@")
else
  make_documents
  # The first document is the one whose stages are timed.
  documents=("$work/docs/letter1.doc")
  for f in "$work"/docs/*; do [ "$f" = "$work/docs/letter1.doc" ] || documents+=("$f"); done
fi
# The bus finds the activation files the benchmark writes there.
export XDG_DATA_HOME=$work/xdg-data
mkdir -p "$XDG_DATA_HOME"
if [ $count_calls = no ]; then
  dbus-run-session --config-file="$top/scripts/dbus-session.conf" -- \
    "$build/bin/road_benchmark" "${documents[@]}"
  exit
fi
# The monitor is on the bus once it has logged its own name.
cat >"$work/monitored.sh" <<'END'
log=$1
shift
dbus-monitor --session >"$log" 2>/dev/null &
monitor=$!
for _ in $(seq 1 100); do [ -s "$log" ] && break; sleep 0.1; done
status=0
"$@" || status=$?
kill "$monitor"
exit $status
END
dbus-run-session --config-file="$top/scripts/dbus-session.conf" -- \
  bash "$work/monitored.sh" "$work/bus.log" "$build/bin/road_benchmark" "${documents[@]}"
awk -f "$top/scripts/road-calls.awk" "$work/bus.log"
