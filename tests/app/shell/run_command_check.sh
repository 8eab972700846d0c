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
source "$(dirname "$0")/run_check_common.sh" "$1" "$2"
pty_link="$work/runtime/quivex/drivesim-pty"

# A rate of the user's own, which the run command must keep.
"$reg" set HKCU "$key" 'Baud Rate' 57600
fail() { echo "FAIL: $*"; echo "--- trace"; cat "$work/trace" 2>/dev/null; echo "--- output"; cat "$work/run.out"; exit 1; }
start_run "$work/trace" || case $? in
  1) cat "$work/run.out"; echo "FAIL: the run command ended early"; exit 1 ;;
  *) fail "the program did not reach the opening screen" ;;
esac
grep -qx "server created" "$work/trace" || fail "the server was not created"
grep -q "^serial ports:.* $pty_link\( \|$\)" "$work/trace" || fail "the simulator's port is not offered"
[ -L "$pty_link" ] || fail "the simulator's pty is not published"
remembered="$("$reg" get HKCU "$key" 'Serial Port')"
[ "$remembered" = "$pty_link" ] || fail "the remembered serial port is '$remembered'"
for value in 'Interface=0' 'Drive Address=63' 'Baud Rate=57600'; do
  got="$("$reg" get HKCU "$key" "${value%%=*}" || true)"
  [ "$got" = "${value#*=}" ] || fail "the remembered '${value%%=*}' is '$got'"
done
program_pid="$(sed -n 's/^pid //p' "$work/trace" | head -1)"
simulator_pid="$(cat "$work/runtime/quivex/drivesim.pid")"

stop_run
for pid in "$program_pid" "$simulator_pid"; do
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "process $pid is still running"
done
[ -e "$pty_link" ] || [ -L "$pty_link" ] && fail "the pty link is left behind"
echo "PASS"
