#!/usr/bin/env bash
# End to end: the real executable in a virtual X server inside a private session bus, driven through
# WebKitWebDriver by the node:test suites in tests/e2e/ (one file after another: they share the display).
# A test that hangs fails after five minutes instead of holding up the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"

if [[ ! -x build/quorvel-docs ]]; then
  echo "e2e: build/quorvel-docs is missing; run scripts/setup first" >&2
  exit 1
fi

# Nothing of the suite touches the user's own folders: every app gets temporary XDG folders of its own,
# and these cover whatever else the bus or the driver might write.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory

dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  node --test --test-concurrency=1 --test-timeout=300000 tests/e2e/*.test.mjs
