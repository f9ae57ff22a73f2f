#!/usr/bin/env bash
# The cloud code against real peers on 127.0.0.1, all started and stopped here: the identity provider
# (oidc-provider), the blob storage (Azurite, in memory), the tests' backup service, over HTTPS with a test
# CA made for this run; the secrets go to a real gnome-keyring on a private session bus.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
peers=$top/tests/cloud
program=$top/build/tests/cloud_integration_test
[[ -x "$program" ]] || { echo "cloud: $program is missing (run scripts/setup)"; exit 1; }
[[ -d "$peers/node_modules" ]] || (cd "$peers" && npm ci --no-audit --no-fund)

work=$(mktemp -d)
logs=$work/logs
mkdir -p "$logs"
pids=()
stop_peers() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop_peers EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# A CA of this run and a server certificate for 127.0.0.1 signed by it.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quorvel cloud test CA" \
  -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > "$work/server.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial -days 2 \
  -extfile "$work/server.ext" -out "$work/server.pem" 2>/dev/null
export NODE_EXTRA_CA_CERTS=$work/ca.pem

client_id=3f2b8c9d-4e5a-4b6c-8d7e-9f0a1b2c3d4e
idp_port=$(free_port)
blob_port=$(free_port)
service_port=$(free_port)
export QUORVEL_TEST_STORAGE_ACCOUNT=quorveltest
QUORVEL_TEST_STORAGE_KEY=$(openssl rand -base64 64 | tr -d '\n')
export QUORVEL_TEST_STORAGE_KEY

wait_for() { # name, log file, text
  for _ in $(seq 1 150); do
    grep -q "$3" "$2" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "cloud: $1 did not start"; cat "$2"; return 1
}

cd "$peers"
AZURITE_ACCOUNTS="$QUORVEL_TEST_STORAGE_ACCOUNT:$QUORVEL_TEST_STORAGE_KEY" \
  node_modules/.bin/azurite-blob --blobHost 127.0.0.1 --blobPort "$blob_port" --inMemoryPersistence --extentMemoryLimit 256 \
  --disableTelemetry --silent --cert "$work/server.pem" --key "$work/server.key" \
  > "$logs/azurite.log" 2>&1 &
pids+=($!)
node idp.mjs "$idp_port" "$client_id" "$work/server.key" "$work/server.pem" > "$logs/idp.log" 2>&1 &
pids+=($!)
wait_for "blob storage" "$logs/azurite.log" "successfully listens"
wait_for "identity provider" "$logs/idp.log" "ready"
node backup-service.mjs "$service_port" "https://127.0.0.1:$idp_port/tenant" "$client_id" \
  "https://127.0.0.1:$blob_port" "$work/server.key" "$work/server.pem" > "$logs/service.log" 2>&1 &
pids+=($!)
wait_for "backup service" "$logs/service.log" "ready"

status=0
QUORVEL_TEST_AUTHORITY="https://127.0.0.1:$idp_port/tenant" \
QUORVEL_TEST_CLIENT_ID=$client_id \
QUORVEL_TEST_API_BASE="https://127.0.0.1:$service_port/api" \
QUORVEL_TEST_CA_FILE=$work/ca.pem \
QUORVEL_TEST_BROWSER=$peers/browser.mjs \
QUORVEL_TEST_LOGS=$logs \
  "$peers/with-keyring.sh" "$program" 2>&1 | tee "$logs/test.log" || status=1

# The whole program against the same peers: the cloud backups dialog and the account tab in the real app,
# built in a folder of its own with its cloud constants pointing at the peers, trusting this run's CA and
# waiting 15 seconds for the browser. Only this build has them; the normal build trusts the system's store.
# The dialog test runs its own backup service, which it stops and starts again with other settings.
dialog_build=$top/build-cloud-e2e
dialog_service_port=$(free_port)
echo "cloud: building the program for the dialog test in $dialog_build"
if ! { cmake -S "$top" -B "$dialog_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF \
         -DQUORVEL_CLOUD_AUTHORITY="https://127.0.0.1:$idp_port/tenant" -DQUORVEL_CLOUD_CLIENT_ID="$client_id" \
         -DQUORVEL_CLOUD_API_BASE="https://127.0.0.1:$dialog_service_port/api" \
         -DQUORVEL_CLOUD_CA_FILE="$work/ca.pem" -DQUORVEL_CLOUD_REDIRECT_TIMEOUT_SECONDS=15 &&
       cmake --build "$dialog_build" --target quorvel-docs; } > "$logs/dialog-build.log" 2>&1; then
  cat "$logs/dialog-build.log"
  echo "cloud: the program for the dialog test did not build"
  status=1
else
  (
    cd "$top"
    export QUORVEL_BINARY=$dialog_build/quorvel-docs NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
    export QUORVEL_TEST_AUTHORITY="https://127.0.0.1:$idp_port/tenant" QUORVEL_TEST_CLIENT_ID=$client_id
    export QUORVEL_TEST_SERVICE_PORT=$dialog_service_port QUORVEL_TEST_BLOB_ENDPOINT="https://127.0.0.1:$blob_port"
    export QUORVEL_TEST_SERVER_KEY=$work/server.key QUORVEL_TEST_SERVER_CERT=$work/server.pem QUORVEL_TEST_LOGS=$logs
    # With QUORVEL_CLOUD_BENCH set to list sizes, the dialog's benchmark runs instead of its test.
    run=(node --test --test-timeout=600000 tests/cloud/dialog.test.mjs)
    [[ -z "${QUORVEL_CLOUD_BENCH:-}" ]] || read -ra run <<< "node bench/backups_dialog_bench.mjs $QUORVEL_CLOUD_BENCH"
    "$peers/with-keyring.sh" xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "${run[@]}"
  ) 2>&1 | tee "$logs/dialog-test.log" || status=1
fi

# Tokens are JWTs ("eyJ..."), blob addresses carry a signature ("sig="): neither may reach a log.
if grep -l -e 'eyJ' -e 'sig=' "$logs"/*.log; then
  echo "cloud: a token or a signed address reached the logs above"
  status=1
fi
exit "$status"
