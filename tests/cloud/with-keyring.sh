#!/usr/bin/env bash
# Runs a command against a fresh, unlocked gnome-keyring on a private session bus, with a home folder of its
# own, so that tests never touch the user's keyring.
set -euo pipefail
if [[ -z "${QUORVEL_KEYRING_BUS:-}" ]]; then
  exec env QUORVEL_KEYRING_BUS=1 dbus-run-session -- "$0" "$@"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The daemon makes an unlocked "login" keyring, the default collection, from the password on its input. It
# ends with the session bus; it keeps none of our output streams open, so nobody waits for it.
printf 'keyring-test-password' |
  gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>"$home/keyring.log" || true
# A client that asks for the secret service before the daemon owns its name has the bus start a daemon of its
# own, whose keyring is locked and asks for a password on no display: the command starts once the name is owned
# (a daemon that failed to start is told by its name never being taken).
secrets_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do
  secrets_owned && break
  sleep 0.1
done
if ! secrets_owned; then
  echo "with-keyring: the keyring daemon did not take the secret service's name within 10 s" >&2
  cat "$home/keyring.log" >&2
  exit 1
fi
"$@"
