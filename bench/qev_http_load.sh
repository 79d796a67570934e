#!/bin/sh
# Load run of qev_http_helper beside lighttpd serving the same folder the
# same way: on 127.0.0.1, one request per connection, the same page. Run by
# hand, never as a test:
#   sh bench/qev_http_load.sh <build folder> [seconds per run]
# Needs the Debian packages wrk and lighttpd. Ports: QEV_BENCH_PORT (18431)
# for the helper, QEV_BENCH_LIGHTTPD_PORT (18432) for lighttpd.
set -eu

build=${1:?usage: qev_http_load.sh <build folder> [seconds per run]}
seconds=${2:-10}
helper_port=${QEV_BENCH_PORT:-18431}
lighttpd_port=${QEV_BENCH_LIGHTTPD_PORT:-18432}
helper="$build/engines/helpers/qev_http_helper/qev_http_helper"
lighttpd=$(command -v lighttpd || echo /usr/sbin/lighttpd)

[ -x "$helper" ] || { echo "qev_http_load: no $helper (build the target qev_http_helper)" >&2; exit 1; }
command -v wrk >/dev/null && [ -x "$lighttpd" ] ||
    { echo "qev_http_load: needs wrk and lighttpd (apt-get install wrk lighttpd)" >&2; exit 1; }

work=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $pids; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The ghost: a page of 4 KiB, as a typical local page is.
html="$work/ghost/localweb/html"
mkdir -p "$html"
head -c 4096 /dev/zero | tr '\0' 'x' > "$html/index.html"
printf 'localhost_number, %s\n' "$helper_port" > "$work/ghost/qev_config.txt"

# The helper's parent is this shell, as the plug-in is in real use.
"$helper" "$work/ghost" $$ > "$work/ready" &
pids="$pids $!"

cat > "$work/lighttpd.conf" <<CONF
server.document-root = "$html"
server.bind = "127.0.0.1"
server.port = $lighttpd_port
server.errorlog = "$work/lighttpd.log"
server.max-keep-alive-requests = 0
index-file.names = ( "index.html" )
mimetype.assign = ( ".html" => "text/html; charset=utf-8" )
CONF
"$lighttpd" -D -f "$work/lighttpd.conf" &
pids="$pids $!"

for _ in 1 2 3 4 5 6 7 8 9 10; do
    grep -q READY "$work/ready" 2>/dev/null && break
    sleep 0.2
done
grep -q READY "$work/ready" || { echo "qev_http_load: the helper did not start" >&2; exit 1; }
sleep 0.5

# run <name> <port> <connections>: one wrk run, summed up on one line.
run() {
    out=$(wrk -t1 -c"$3" -d"${seconds}s" "http://127.0.0.1:$2/")
    rps=$(printf '%s\n' "$out" | awk '/^Requests\/sec:/ {print $2}')
    errors=$(printf '%s\n' "$out" | awk '/Socket errors:|Non-2xx/ {print}' | tr '\n' ' ')
    printf '%-16s %2s connection(s): %10s requests/s  %s\n' "$1" "$3" "$rps" "${errors:-no errors}"
}

run qev_http_helper "$helper_port" 1
run lighttpd "$lighttpd_port" 1
run qev_http_helper "$helper_port" 8
run lighttpd "$lighttpd_port" 8
