#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/
# (or $ZQ_SANITIZE_BUILD_DIR) and runs its tests as scripts/test.sh does (extra arguments go
# to ctest). Every program of the run, also those the tests start, writes what the
# sanitizers find into the build folder's sanitizer-reports/; any report fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export ZQ_BUILD_DIR=${ZQ_SANITIZE_BUILD_DIR:-$top/build-sanitize}
export ZQ_SANITIZE=ON
reports=$ZQ_BUILD_DIR/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS=log_path=$reports/asan:log_exe_name=1
export UBSAN_OPTIONS=log_path=$reports/ubsan:log_exe_name=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$top/scripts/lsan-suppressions.txt:print_suppressions=0
status=0
"$top/scripts/test.sh" "$@" || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  for report in "$reports"/*; do
    echo "== $report"
    cat "$report"
  done
  echo "test-sanitized: the sanitizers reported the findings above" >&2
  status=1
fi
exit "$status"
