#!/usr/bin/env bash
# The README's run command, offscreen with a temporary registry and runtime
# folder and the programs of this build: it registers the server, starts the
# simulator on its pty and the program; the program reaches the opening
# screen with the server created and the simulator's port offered; the
# connect dialog's values are remembered for the simulator, a value of the
# user's own kept; a TERM to the run command ends both and leaves no process
# and no pty link behind.
#
#   run_command_check.sh <source root> <build folder>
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
export QVX_BUILD_DIR="$build" QVX_RUN_BUILT=1 QVX_STARTUP_TRACE="$work/trace"
pty_link="$work/runtime/quivex/drivesim-pty"

# A rate of the user's own, which the run command must keep.
"$build/tools/reg/qvxreg" set HKCU 'Software\Quivex\Kavelin\Connect To Drive' 'Baud Rate' 57600
"$root/scripts/run" > "$work/run.out" 2>&1 &
run_pid=$!
for _ in $(seq 1 1200); do
  grep -qx "opening screen" "$work/trace" 2>/dev/null && break
  kill -0 "$run_pid" 2>/dev/null || { cat "$work/run.out"; echo "FAIL: the run command ended early"; exit 1; }
  sleep 0.1
done
fail() { echo "FAIL: $*"; echo "--- trace"; cat "$work/trace" 2>/dev/null; echo "--- output"; cat "$work/run.out"; exit 1; }
grep -qx "opening screen" "$work/trace" || fail "the program did not reach the opening screen"
grep -qx "server created" "$work/trace" || fail "the server was not created"
grep -q "^serial ports:.* $pty_link\( \|$\)" "$work/trace" || fail "the simulator's port is not offered"
[ -L "$pty_link" ] || fail "the simulator's pty is not published"
remembered="$("$build/tools/reg/qvxreg" get HKCU 'Software\Quivex\Kavelin\Connect To Drive' 'Serial Port')"
[ "$remembered" = "$pty_link" ] || fail "the remembered serial port is '$remembered'"
for value in 'Interface=0' 'Drive Address=63' 'Baud Rate=57600'; do
  got="$("$build/tools/reg/qvxreg" get HKCU 'Software\Quivex\Kavelin\Connect To Drive' "${value%%=*}" || true)"
  [ "$got" = "${value#*=}" ] || fail "the remembered '${value%%=*}' is '$got'"
done
program_pid="$(sed -n 's/^pid //p' "$work/trace" | head -1)"
simulator_pid="$(cat "$work/runtime/quivex/drivesim.pid")"

kill -TERM "$run_pid"
wait "$run_pid" 2>/dev/null || true
run_pid=""
for pid in "$program_pid" "$simulator_pid"; do
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "process $pid is still running"
done
[ -e "$pty_link" ] || [ -L "$pty_link" ] && fail "the pty link is left behind"
echo "PASS"
