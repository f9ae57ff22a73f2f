#!/usr/bin/env bash
# The launch command's time to a window: scripts/run from its start until the app's window is mapped on a
# virtual X server, for a few launches one after another (the first may build; the others find it current).
# Each launch has fresh XDG folders and is ended once its window shows.
# Usage: dbus-run-session -- xvfb-run -a bash bench/launch_time.sh [launches]   (default 3)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
launches=${1:-3}
command -v xwininfo >/dev/null || {
  echo "launch_time: needs xwininfo (x11-utils)" >&2
  exit 1
}

window_shown() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Quorvel Docs":.*/\1/p'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

for ((launch = 1; launch <= launches; launch++)); do
  scratch=$(mktemp -d)
  start=$(date +%s%N)
  XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache \
    NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$top/scripts/run" >"$scratch/run.log" 2>&1 &
  app=$!
  until window_shown; do
    if ! kill -0 "$app" 2>/dev/null; then
      echo "launch_time: scripts/run ended before a window showed:" >&2
      cat "$scratch/run.log" >&2
      exit 1
    fi
    sleep 0.05
  done
  elapsed=$((($(date +%s%N) - start) / 1000000))
  kill "$app"
  wait "$app" 2>/dev/null || true
  rm -rf "$scratch"
  printf 'launch %d: window shown after %d.%03d s (load average %s)\n' "$launch" $((elapsed / 1000)) \
    $((elapsed % 1000)) "$(cut -d' ' -f1-3 /proc/loadavg)"
done
