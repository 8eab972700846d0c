#!/usr/bin/env bash
# The run command with --link after a run over another link: each run sets
# the connect dialog's values for its own simulator over its link (CAN's
# interface among them, so that the dialog offers CAN), whatever was
# remembered before, and puts back the user's own values (for a real drive)
# when the program ends, a value the user did not have removed again.
#
#   run_link_check.sh <source root> <build folder>
set -euo pipefail
source "$(dirname "$0")/run_check_common.sh" "$1" "$2"
fail() { echo "FAIL: $*"; echo "--- output"; cat "$work/run.out" 2>/dev/null; exit 1; }
expect() {  # expect WHEN NAME=TYPED-VALUE... ("none": no such value)
  local when="$1" pair got
  shift
  for pair in "$@"; do
    got="$("$reg" get-typed HKCU "$key" "${pair%%=*}" || echo none)"
    [ "$got" = "${pair#*=}" ] || fail "$when: '${pair%%=*}' is '$got', not '${pair#*=}'"
  done
}

# The user's values for a real drive.
"$reg" set-dword HKCU "$key" 'Interface' 0
"$reg" set HKCU "$key" 'Serial Port' /dev/ttyS0
"$reg" set HKCU "$key" 'Baud Rate' 57600
"$reg" set-dword HKCU "$key" 'Drive Address' 5
user=('Interface=dword 0' 'Serial Port=sz /dev/ttyS0' 'Baud Rate=sz 57600' 'Drive Address=dword 5' 'Network=none')

run_link() {  # run_link KIND NAME=TYPED-VALUE...: what the run sets
  local kind="$1"
  shift
  start_run "$work/trace-$kind" --link "$kind" || case $? in
    1) fail "--link $kind: the run command ended early" ;;
    *) fail "--link $kind: no opening screen" ;;
  esac
  expect "while --link $kind runs" "$@"
  stop_run
  expect "after --link $kind" "${user[@]}"
}

run_link udp 'Interface=dword 4' 'Network=dword 2130706433' 'Drive Address=dword 63'
run_link can 'Interface=dword 3' 'Serial Port=sz 0' 'Baud Rate=sz 1000' 'Drive Address=dword 5'
run_link rs232 'Interface=dword 0' "Serial Port=sz $work/runtime/quivex/drivesim-pty" 'Baud Rate=sz 115200' \
  'Drive Address=dword 63'
echo "PASS"
