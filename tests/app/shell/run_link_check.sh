#!/usr/bin/env bash
# The run command with --link after a run over another link: each run sets
# the connect dialog's values for its own simulator over its link (CAN's
# interface among them, so that the dialog offers CAN), whatever was
# remembered before, and puts back the user's own values (for a real drive)
# when the program ends, a value the user did not have removed again.
#
#   run_link_check.sh <source root> <build folder>
set -euo pipefail
root="$1"
build="$2"
work="$(mktemp -d)"
run_pid=""
finish() {
  [ -n "$run_pid" ] && kill -TERM "$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
mkdir -m 700 "$work/runtime"
export QVX_REGISTRY_DIR="$work/registry" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
export QVX_BUILD_DIR="$build" QVX_RUN_BUILT=1
reg="$build/tools/reg/qvxreg"
key='Software\Quivex\Kavelin\Connect To Drive'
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
  export QVX_STARTUP_TRACE="$work/trace-$kind"
  "$root/scripts/run" --link "$kind" > "$work/run.out" 2>&1 &
  run_pid=$!
  for _ in $(seq 1 1200); do
    grep -qx "opening screen" "$QVX_STARTUP_TRACE" 2>/dev/null && break
    kill -0 "$run_pid" 2>/dev/null || fail "--link $kind: the run command ended early"
    sleep 0.1
  done
  grep -qx "opening screen" "$QVX_STARTUP_TRACE" || fail "--link $kind: no opening screen"
  expect "while --link $kind runs" "$@"
  kill -TERM "$run_pid"
  wait "$run_pid" 2>/dev/null || true
  run_pid=""
  expect "after --link $kind" "${user[@]}"
}

run_link udp 'Interface=dword 4' 'Network=dword 2130706433' 'Drive Address=dword 63'
run_link can 'Interface=dword 3' 'Serial Port=sz 0' 'Baud Rate=sz 1000' 'Drive Address=dword 5'
run_link rs232 'Interface=dword 0' "Serial Port=sz $work/runtime/quivex/drivesim-pty" 'Baud Rate=sz 115200' \
  'Drive Address=dword 63'
echo "PASS"
