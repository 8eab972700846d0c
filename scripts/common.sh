# Shared by scripts/test and scripts/run. Source it; do not run it.
set -euo pipefail
QVX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QVX_BUILD="${QVX_BUILD_DIR:-$QVX_ROOT/build}"

# Debian packages the build and the tests need.
QVX_PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev libgl-dev
  python3 util-linux locales-all
)

qvx_jobs() { nproc 2>/dev/null || echo 2; }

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
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

qvx_configure_and_build() {
  if [ ! -f "$QVX_BUILD/build.ninja" ]; then
    cmake -S "$QVX_ROOT" -B "$QVX_BUILD" -G Ninja "$@"
  fi
  cmake --build "$QVX_BUILD" -j "$(qvx_jobs)"
}
