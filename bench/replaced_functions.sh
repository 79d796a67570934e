#!/bin/sh
# Peak memory of one request that replaces a function again and again.
#
# Run by hand, never as a test:
#   sh bench/replaced_functions.sh [path/to/vemu_core] [count ...]
# (defaults: build/release/engines/vemu_core/host/vemu_core, 20000 and 200000)
#
# For each count, a fresh vemu_core loads a one-function dictionary and
# answers one request that runs, count times,
#   APPEND_RUNTIME_DIC('K : nonoverload { "k" }') then K()
# so every pass replaces K's only declaration and calls the new one. The
# engine's standard error goes to the null device; GNU time reports the
# process's maximum resident set, printed here in MB with the wall time.
set -eu

engine=${1:-build/release/engines/vemu_core/host/vemu_core}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- 20000 200000

[ -x "$engine" ] || { echo "no vemu_core at $engine" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

printf '%-12s %-14s %-10s %s\n' replacements "peak RSS, MB" "wall, s" value
for count in "$@"; do
    cat >"$work/replace.dic" <<EOF
OnReplace {
    _i = 0
    _last = ""
    while _i < $count {
        APPEND_RUNTIME_DIC('K : nonoverload { "k" }')
        _last = K()
        _i++
    }
    _last
}
EOF
    cat >"$work/commands" <<EOF
{"cmd":"load","ghost_root":"$work","save_file":"$work/variables.cfg","encoding":"utf-8","dic_entries":[{"path":"replace.dic","encoding":"utf-8"}]}
{"cmd":"request","method":"GET","id":"OnReplace","ref":[]}
EOF
    /usr/bin/time -v -o "$work/time" "$engine" <"$work/commands" >"$work/replies" 2>/dev/null
    peak_kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
    value=$(tail -n 1 "$work/replies" | sed -n 's/.*"value":"\([^"]*\)".*/\1/p')
    printf '%-12s %-14s %-10s %s\n' "$count" "$(awk "BEGIN { printf \"%.1f\", $peak_kib / 1024 }")" \
        "$wall" "${value:-(no value)}"
done
