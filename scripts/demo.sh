#!/usr/bin/env bash
# The main job, on the session bus this script is given. It prepares the machine as a user's
# installation would: the conversion server and the Word, Excel and PowerPoint stand-ins
# registered, and, unless the server already finds the printer, the printer product laid down
# by its installer and its setup program run silently. Then it converts the files given
# (host paths or Windows paths of the machine), or the sample documents, and prints each PDF
# with its pages and time, or the error the server reports. With a display it then opens the
# desktop program Lumatro with the same documents and ends when its window closes; without
# one it says how to open it. Exits non-zero when a document failed, and at once, installing
# nothing, when the server cannot be asked at all (a damaged hive).
set -euo pipefail
bin=${1:?usage: demo.sh BIN_DIR [FILE...]}
shift
top=$(cd "$(dirname "$0")/.." && pwd)
machine=${ZQ_MACHINE:-${XDG_DATA_HOME:-$HOME/.local/share}/zintor/machine}
product="$machine/drive_c/zintor"

"$bin/ZintorLib" --regserver
"$bin/zq-office" --regserver

# Whether the server finds the printer: zq-demo --installed exits with 1 when it does not, and
# with another non-zero code when the check itself failed (a damaged hive, which it names):
# then the job stops with that code, as an install would only overwrite the product's files.
printer_installed() {
  local status=0
  "$bin/zq-demo" --installed >/dev/null || status=$?
  if [ "$status" -gt 1 ]; then
    echo "Cannot tell whether the printer ZINTOR is installed (the error is above); stopping" >&2
    exit "$status"
  fi
  return "$status"
}

if ! printer_installed; then
  echo "Installing the printer ZINTOR: the product into C:\\zintor, then its setup program"
  "$bin/zq-install" --quiet >/dev/null
  "$product/setup.exe"
  if ! printer_installed; then
    echo "The setup program did not install the printer. Its log, $product/res/drivedir/setup.log:" >&2
    cat "$product/res/drivedir/setup.log" >&2 2>/dev/null || true
    exit 1
  fi
fi

files=()
for file in "$@"; do
  # The server does not run in this folder: a relative host path becomes a full one.
  if [[ "$file" == /* || "$file" =~ ^[A-Za-z]: || "$file" == \\* ]]; then
    files+=("$file")
  else
    files+=("$PWD/$file")
  fi
done

if [ ${#files[@]} -eq 0 ]; then
  # Sample documents of our own, written as Word, Excel and PowerPoint files once.
  samples="$machine/drive_c/demo"
  mkdir -p "$samples"
  cp "$top/converter/demo/samples/notes.txt" "$samples/"
  profile="$machine/samples-office-profile"
  for sample in letter.fodt:doc figures.fods:xls slides.fodp:ppt; do
    source=${sample%%:*}
    target="${source%.*}.${sample##*:}"
    # A fresh office profile may end the first start before converting: one more try.
    for attempt in 1 2; do
      [ -f "$samples/$target" ] && break
      soffice "-env:UserInstallation=file://$profile" --headless --invisible --nologo \
        --norestore --nolockcheck --convert-to "${sample##*:}" --outdir "$samples" \
        "$top/converter/demo/samples/$source" >/dev/null 2>&1 || true
    done
    if [ ! -f "$samples/$target" ]; then
      echo "Cannot write the sample document $samples/$target with LibreOffice" >&2
      exit 1
    fi
  done
  rm -rf "$profile"
  files=("C:\\demo\\notes.txt" "C:\\demo\\letter.doc" "C:\\demo\\figures.xls" "C:\\demo\\slides.ppt")
fi

status=0
"$bin/zq-demo" "${files[@]}" || status=$?

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening Lumatro with these documents; the job ends when its window is closed."
  # The window takes the first document; each later start hands its own to that window,
  # once it runs, and ends at once. They start one after another, so that the list holds
  # the documents in the order given.
  (
    sleep 1
    for file in "${files[@]:1}"; do
      "$bin/Lumatro" "$file" &
      start=$!
      # A start that found no window running opens its own: it is not waited for.
      for _ in $(seq 100); do
        kill -0 "$start" 2>/dev/null || break
        sleep 0.1
      done
    done
    wait
  ) &
  "$bin/Lumatro" "${files[0]}" || true
  wait || true
else
  echo "No display here, so the desktop program Lumatro was not opened. Where DISPLAY or"
  echo "WAYLAND_DISPLAY names a screen this command opens it with the documents as well; on a"
  echo "machine without one, a virtual screen will do (Debian's xvfb, ended by Ctrl-C):"
  echo "  xvfb-run -a bash scripts/run.sh [FILE...]"
fi
exit "$status"
