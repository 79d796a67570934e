#!/bin/sh
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent, runs as root without a terminal; skips apt entirely when all is there.
set -eu
packages="build-essential cmake ninja-build pkg-config nlohmann-json3-dev libpcre2-dev libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev python3 curl"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages:$missing (run as root)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends $missing </dev/null
