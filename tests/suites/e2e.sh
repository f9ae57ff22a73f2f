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

# One file at a time. A file that fails is run once more, and the run says so: these suites drive a real
# window under timing the machine's load can stretch, and a file that fails twice fails the suite.
dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c '
  failed=0
  for file in tests/e2e/*.test.mjs; do
    node --test --test-concurrency=1 --test-timeout=300000 "$file" && continue
    echo "e2e: $file failed; running it once more" >&2
    if node --test --test-concurrency=1 --test-timeout=300000 "$file"; then
      echo "e2e: $file passed on its second run (flaky: see its first run above)" >&2
    else
      failed=1
    fi
  done
  exit "$failed"
'
