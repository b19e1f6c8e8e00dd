#!/usr/bin/env bash
# The conversion server's demonstration, on the session bus this script is given: registers
# the server and the Office stand-ins, lays down the printer product's folder, and converts
# a sample document through an automation client, printing every event and the server's
# error state.
set -euo pipefail
bin=${1:?usage: demo.sh BIN_DIR [FILE...]}
shift

"$bin/ZintorLib" --regserver
# Word, Excel and PowerPoint, as the server creates them by name.
"$bin/zq-office" --regserver
"$bin/zintor-install" >/dev/null

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  sample_dir=${ZQ_MACHINE:-${XDG_DATA_HOME:-$HOME/.local/share}/zintor/machine}/drive_c/demo
  mkdir -p "$sample_dir"
  printf 'A first document to turn into a PDF.\r\n' > "$sample_dir/report.txt"
  files=("C:\\demo\\report.txt")
fi

"$bin/zintor-demo" "${files[@]}"
