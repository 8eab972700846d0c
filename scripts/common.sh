# Shared by the scripts in this folder. Source it; do not run it.
set -euo pipefail
QVX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages the builds and the tests need. clang, its runtime
# libraries (libFuzzer, the sanitizer runtimes) and llvm (llvm-symbolizer,
# for readable sanitizer stacks) serve the fuzz build.
QVX_PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev libgl-dev libqcustomplot-dev
  adwaita-icon-theme libqt6svg6
  clang libclang-rt-14-dev llvm
  python3 util-linux locales-all
  libftdi1-2
  lld
  libboost-thread-dev
  xvfb xdotool
)

# qvx_phase <name> <command...>: runs the command and reports its wall time
# and the processor time it and its children used, at once and, when
# QVX_PHASE_LOG names a file, as a line of that file (.ci/run prints them all
# at its end). Processor time well above wall time times the jobs means the
# machine was shared. Returns the command's status.
qvx_phase() {
  local name="$1"; shift
  local times rc=0 real user sys TIMEFORMAT='%R %U %S'
  times="$(mktemp)"
  { time { "$@" 2>&3 3>&- || rc=$?; }; } 3>&2 2>"$times"
  read -r real user sys <"$times" || true
  rm -f "$times"
  qvx_phase_report "$name" "${real%.*}" "$(( ${user%.*} + ${sys%.*} ))" "$rc"
  return "$rc"
}

# qvx_phase_report <name> <wall seconds> <processor seconds, or -> <status>
# (QVX_PHASE_NOTE follows the name: .ci/run marks the builds it runs beside
# the tests.)
qvx_phase_report() {
  local cpu="" name="$1${QVX_PHASE_NOTE:-}"
  [ "$3" = "-" ] || cpu="$(printf ', processor %dm%02ds' $(($3 / 60)) $(($3 % 60)))"
  printf '== %s: wall %dm%02ds%s (exit %s)\n' "$name" $(($2 / 60)) $(($2 % 60)) "$cpu" "$4"
  if [ -n "${QVX_PHASE_LOG:-}" ]; then printf '%s\t%s\t%s\t%s\n' "$name" "$2" "$3" "$4" >>"$QVX_PHASE_LOG"; fi
}

# qvx_slowest_tests <ctest output log> [count]: the slowest tests of a run,
# so every CI log shows which tests its time went to.
qvx_slowest_tests() {
  [ -s "$1" ] || return 0
  echo "== The slowest tests of this run:"
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$1" |
    sort -rn | awk -v n="${2:-10}" 'NR <= n { printf "   %7.1f s  %s\n", $1, $2 }'
}

# qvx_failure_lines <ctest output log>: the assertion lines of each failed
# test, a few apiece, so that the end of a log says why a test failed and not
# only which; a group of a suite's tests also names its tests that failed.
qvx_failure_lines() {
  [ -s "$1" ] || return 0
  grep -q '^The following tests FAILED' "$1" || return 0
  echo "== Why the failed tests failed (first lines of each):"
  awk '
    /^ *[0-9]+\/[0-9]+ Test *#[0-9]+: / { name = $4; shown = 0; next }
    /: Failure$|^Expected|^  Actual|^Value of|^    Which is|^[A-Za-z].*\(Failed\)$|ERROR: AddressSanitizer|WARNING: ThreadSanitizer|runtime error:|^\[  FAILED  \] [^ ]+ \(/ {
      if (name != "" && (shown < 6 || $0 ~ /^\[  FAILED  \]/)) { if (shown == 0) print "   " name ":"; print "     " substr($0, 1, 160); shown++ }
    }' "$1" | head -n 60
}

# QVX_JOBS sets the number of parallel compile and test jobs (default: the cores).
qvx_jobs() { echo "${QVX_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

# QVX_TEST_JOBS sets the number of tests run at once (default: one and a
# half times the jobs). Many tests wait on links paced at their wire's rate
# or on a simulated drive's time, so a few more tests than processors keep
# the processors busy; the sanitized tests use most of the processor time
# they are given, though, and twice as many tests as processors starved the
# drive threads of tests that keep real-time reply limits. The tests that
# keep pace with a drive in real time run alone (RUN_SERIAL).
qvx_test_jobs() { echo "${QVX_TEST_JOBS:-$(( ($(qvx_jobs) * 3 + 1) / 2 ))}"; }

# QVX_STEPS chooses what scripts/test, scripts/test-tsan and scripts/fuzz do:
# "build" (install, configure, build), "run" (the tests or fuzz runs of a
# build already made) or both (the default). .ci/run makes the later builds
# beside the earlier tests with it.
qvx_step() { [[ " ${QVX_STEPS:-build run} " == *" $1 "* ]]; }

# qvx_build_dir <variable> <default folder name>: the build folder, from the
# variable when it is set (relative to the current folder), otherwise
# <default> under the source tree. Each script has its own folder so that
# builds with different flags never overwrite each other.
qvx_build_dir() {
  local value="${!1:-}"
  if [ -n "$value" ]; then
    case "$value" in /*) echo "$value" ;; *) echo "$PWD/$value" ;; esac
  else
    echo "$QVX_ROOT/$2"
  fi
}

# Installs the packages that are missing, when we may (root or sudo without
# a password). Otherwise it names what is missing and carries on: the
# configure step reports what it cannot find.
qvx_install_missing() {
  local missing=()
  for p in "${QVX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then sudo="sudo -n"; else
      echo "Missing Debian packages (install them, or run as root): ${missing[*]}" >&2
      return 0
    fi
  fi
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

# qvx_private_dir <folder>: makes the folder (missing parents too, 0700) and
# prints it when it is private to this user: a real folder (not a link) the
# user owns that nobody else may enter. Otherwise it names the cause and
# fails. The programs keep the same rule (platform/files/UserFolders.h).
qvx_private_dir() {
  local dir="$1"
  case "$dir" in /*) ;; *) echo "The folder '$dir' is not an absolute path." >&2; return 1 ;; esac
  (umask 077 && mkdir -p "$dir") 2>/dev/null || true
  if [ -L "$dir" ] || [ ! -d "$dir" ]; then
    echo "The private folder $dir cannot be made, or is not a folder." >&2
    return 1
  fi
  if [ ! -O "$dir" ] || [ -n "$(find "$dir" -maxdepth 0 -perm /077)" ]; then
    echo "The folder $dir is not private to this user (another user's, or open to others)." >&2
    return 1
  fi
  echo "$dir"
}

# The user's private runtime folder of the programs: $XDG_RUNTIME_DIR/quivex
# when that directory is the user's own and closed to others (as the
# programs take it), else quivex in the user's cache folder ($XDG_CACHE_HOME,
# else ~/.cache), never a folder other users share.
qvx_runtime_dir() {
  local base=""
  if [[ "${XDG_RUNTIME_DIR:-}" == /* ]] && [ -d "$XDG_RUNTIME_DIR" ]; then
    if [ ! -L "$XDG_RUNTIME_DIR" ] && [ "$(stat -c '%u %a' "$XDG_RUNTIME_DIR")" == "$(id -u) 700" ]; then
      base="$XDG_RUNTIME_DIR"
    else
      echo "XDG_RUNTIME_DIR $XDG_RUNTIME_DIR is not used: it is not the user's own folder closed to others." >&2
    fi
  fi
  if [ -n "$base" ]; then
    :
  elif [[ "${XDG_CACHE_HOME:-}" == /* ]]; then
    base="$XDG_CACHE_HOME"
  elif [[ "${HOME:-}" == /* ]]; then
    base="$HOME/.cache"
  else
    echo "There is no private runtime folder: set XDG_RUNTIME_DIR or HOME." >&2
    return 1
  fi
  qvx_private_dir "$base/quivex"
}

# ccache shares results between clones and build folders of one tree.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$QVX_ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

# Sanitizer settings for everything the tests start (test programs, the
# tools they run). The test programs carry the same defaults compiled in
# (cmake/SanitizerDefaults.cpp), so running one by hand behaves alike.
qvx_sanitizer_env() {
  local symbolizer
  symbolizer="$(command -v llvm-symbolizer || true)"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$QVX_ROOT/cmake/lsan.supp:print_suppressions=0}"
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0:second_deadlock_stack=1:suppressions=$QVX_ROOT/cmake/tsan.supp}"
  if [ -n "$symbolizer" ]; then
    export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$symbolizer}"
    export TSAN_SYMBOLIZER_PATH="${TSAN_SYMBOLIZER_PATH:-$symbolizer}"
  fi
}

# qvx_configure <build folder> <cmake options...>: configures when the folder
# is new or its options differ from the ones asked for.
qvx_configure() {
  local dir="$1"; shift
  local stamp="$dir/.qvx-options"
  local wanted="$*"
  if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
    # Explicit: under qvx_phase, set -e does not reach into this function.
    cmake -S "$QVX_ROOT" -B "$dir" -G Ninja "$@" || return
    printf '%s' "$wanted" > "$stamp"
  fi
}
