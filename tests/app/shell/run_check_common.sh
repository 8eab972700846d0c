# What the checks of the run command share, sourced with the source root and
# the build folder as $1 and $2: a temporary registry and runtime folder, the
# programs of this build, the registry tool and the connect dialog's key,
# and the start of the run command up to the opening screen. Whatever is
# left running is stopped, and the folder removed, on exit.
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

# start_run TRACE [ARGUMENTS...]: the run command with the startup trace TRACE,
# its output in $work/run.out, until the program shows its opening screen.
# Answers 1 when the run command ends before that, 2 when it never comes.
start_run() {
  export QVX_STARTUP_TRACE="$1"
  shift
  "$root/scripts/run" "$@" > "$work/run.out" 2>&1 &
  run_pid=$!
  for _ in $(seq 1 1200); do
    grep -qx "opening screen" "$QVX_STARTUP_TRACE" 2>/dev/null && return 0
    kill -0 "$run_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  grep -qx "opening screen" "$QVX_STARTUP_TRACE" || return 2
}

# stop_run: a TERM to the run command, and its end awaited.
stop_run() {
  kill -TERM "$run_pid"
  wait "$run_pid" 2>/dev/null || true
  run_pid=""
}
