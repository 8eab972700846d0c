#!/usr/bin/env bash
# The program starts and ends with its text tables: Kavelin300 started for
# embedding (start-up up to the main frame and the command line, then the end)
# against the real server in a temporary registry must exit with status 0 and
# without a sanitizer report. Under AddressSanitizer a table destroyed twice,
# used after its destruction or never destroyed fails the run.
#
#   program_run_check.sh <Kavelin300> <qvxregsvr> <server library>
set -euo pipefail
program="$1"
regsvr="$2"
server="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/registry"
export QVX_REGISTRY_DIR="$work/registry" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
"$regsvr" "$server" > /dev/null
status=0
(cd "$work" && timeout 120 "$program" -Embedding < /dev/null > "$work/output" 2>&1) || status=$?
if [ "$status" -ne 0 ] || grep -q "Sanitizer" "$work/output"; then
  echo "FAIL: the program ended with status $status"
  cat "$work/output"
  exit 1
fi
echo "PASS"
