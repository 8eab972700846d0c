#!/usr/bin/env bash
# The scripts' private-folder rule (qvx_private_dir, qvx_runtime_dir in
# scripts/common.sh), case by case, as the programs keep it.
#
#   private_dir_check.sh <source root>
set -uo pipefail
source "$1/scripts/common.sh"
set +e
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check <name> <expected: ok|refused> <folder>
  local out status
  out="$(qvx_private_dir "$3" 2>&1)"; status=$?
  if [ "$2" = ok ] && { [ $status -ne 0 ] || [ "$out" != "$3" ] || [ "$(stat -c %a "$3")" != 700 ]; }; then
    echo "FAIL: $1: '$out' (status $status)"; failures=$((failures + 1))
  elif [ "$2" = refused ] && [ $status -eq 0 ]; then
    echo "FAIL: $1 was accepted"; failures=$((failures + 1))
  fi
}
check "missing, with parents" ok "$work/a/b/c"
[ "$(stat -c %a "$work/a")" = 700 ] || { echo "FAIL: a parent is not 0700"; failures=$((failures + 1)); }
mkdir -m 755 "$work/open"
check "open to others" refused "$work/open"
mkdir -m 700 "$work/target" && ln -s "$work/target" "$work/link"
check "a link" refused "$work/link"
touch "$work/file"
check "a file" refused "$work/file"
check "a relative path" refused "relative/folder"
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  mkdir -m 777 "$work/planted" && chown nobody "$work/planted"
  check "another user's" refused "$work/planted"
fi

# The runtime folder: the runtime directory, else the user's cache, never /tmp.
mkdir -m 700 "$work/run"
got="$(XDG_RUNTIME_DIR="$work/run" qvx_runtime_dir)"
[ "$got" = "$work/run/quivex" ] || { echo "FAIL: runtime folder '$got'"; failures=$((failures + 1)); }
got="$(unset XDG_RUNTIME_DIR; XDG_CACHE_HOME="$work/cache" qvx_runtime_dir)"
[ "$got" = "$work/cache/quivex" ] || { echo "FAIL: cache fallback '$got'"; failures=$((failures + 1)); }
got="$(unset XDG_RUNTIME_DIR XDG_CACHE_HOME; HOME="$work/home" qvx_runtime_dir)"
[ "$got" = "$work/home/.cache/quivex" ] || { echo "FAIL: home fallback '$got'"; failures=$((failures + 1)); }
if (unset XDG_RUNTIME_DIR XDG_CACHE_HOME HOME; qvx_runtime_dir) >/dev/null 2>&1; then
  echo "FAIL: a runtime folder without any home"; failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo PASS
exit $((failures > 0))
