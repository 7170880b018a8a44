#!/usr/bin/env bash
# A private PostgreSQL for the database tests: a cluster made by initdb in
# a new private directory under the temporary directory, listening on a
# Unix socket there (outside the package, whose build would take the socket
# for a stray file) and on no TCP port, so that runs on one machine never
# meet.
#
#   tools/postgres.sh start   installs Debian's server if it is missing (as
#                             root), starts the cluster and prints
#                             KRONEL_PG_SOCKET=<socket directory>
#   tools/postgres.sh stop    stops it
#
# The tests connect through the directory in KRONEL_PG_SOCKET and skip,
# saying so, when it is not set. PostgreSQL refuses to run as root, so
# under root the cluster belongs to the unprivileged user "nobody".
set -euo pipefail
cd "$(dirname "$0")/.."
# The cluster lives under the temporary directory too: under root it
# belongs to "nobody", who may not be able to enter the clone (a clone in
# /root, say). .build/pg-dir remembers where it is, for `stop`.
state="$PWD/.build/pg-dir"

bin_dir() {
  ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1
}

as_owner() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

install_server() {
  if [ -n "$(bin_dir)" ] && [ -e /usr/include/postgresql/libpq-fe.h ]; then
    return 0
  fi
  if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
    echo "postgres: no server installed and no apt-get as root" >&2
    return 1
  fi
  # The server for the tests, and libpq's headers for compiling RPostgres.
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends postgresql libpq-dev >/dev/null
}

start() {
  install_server
  bin=$(bin_dir)
  [ -n "$bin" ] || { echo "postgres: no server found" >&2; return 1; }
  stop_quietly
  mkdir -p "$(dirname "$state")"
  base=$(mktemp -d "${TMPDIR:-/tmp}/kronel-pg.XXXXXX")
  echo "$base" >"$state"
  data="$base/data"
  socket="$base/socket"
  mkdir -p "$data" "$socket"
  if [ "$(id -u)" = 0 ]; then
    chown -R nobody "$base"
  fi
  as_owner "$bin/initdb" -D "$data" -U kronel --auth=trust -E UTF8 \
    --locale=C >"$base/initdb.log" 2>&1
  as_owner "$bin/pg_ctl" -D "$data" -l "$base/server.log" -w \
    -o "-c listen_addresses='' -c unix_socket_directories='$socket' -c fsync=off" \
    start >/dev/null
  echo "KRONEL_PG_SOCKET=$socket"
}

stop_quietly() {
  bin=$(bin_dir)
  base=$(cat "$state" 2>/dev/null || true)
  if [ -n "$bin" ] && [ -n "$base" ] && [ -f "$base/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$base/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  if [ -n "$base" ]; then
    rm -rf "$base" "$state"
  fi
}

case "${1:-}" in
  start) start ;;
  stop) stop_quietly ;;
  *) echo "usage: tools/postgres.sh start|stop" >&2; exit 2 ;;
esac
