#!/bin/sh
# Builds vemu_core and shows it at work: it loads the sample ghost in
# samples/ghost (dictionaries in UTF-8 and in CP932), answers a few SHIORI
# events and a PLUGIN request, and unloads. Each command line sent to the
# engine and each reply line it gives is printed as it goes over the pipes.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)

sh scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$jobs" --target vemu_core
engine="$root/build/release/engines/vemu_core/host/vemu_core"
ghost="$root/samples/ghost"
log="$root/build/release/sample-ghost.stderr"

# One description line then one command line per step; vemu_core answers
# every command line with exactly one reply line.
steps="$root/build/release/sample-ghost.steps"
cat >"$steps" <<STEPS
Load the ghost's dictionaries (talk_cp932.dic is CP932 and is converted on load); saved variables come back from the last run
{"cmd":"load","ghost_root":"$ghost","save_file":"$root/build/release/sample-ghost-variables.cfg","encoding":"auto","dic_entries":[{"path":"dic/crlf.dic","encoding":""},{"path":"dic/framework.dic","encoding":"utf-8"},{"path":"dic/talk.dic","encoding":"utf-8"},{"path":"dic/talk_cp932.dic","encoding":"Shift_JIS"}]}
SHIORI event OnBoot: the ghost greets (one of two talks, chosen at random)
{"cmd":"request","method":"GET","id":"OnBoot","ref":[]}
SHIORI event OnMouseDoubleClick: the ghost counts the pokes in a variable
{"cmd":"request","method":"GET","id":"OnMouseDoubleClick","ref":["0","0","0","0","Head"]}
SHIORI event OnMouseDoubleClick again: the count has grown
{"cmd":"request","method":"GET","id":"OnMouseDoubleClick","ref":["0","0","0","0","Head"]}
SHIORI event OnSecondChange: nothing to say, so the ghost answers 204
{"cmd":"request","method":"NOTIFY","id":"OnSecondChange","ref":["0","0","0","0","0"]}
PLUGIN request OnMenuExec: the dictionary answers with a PLUGIN/2.0 script
{"cmd":"plugin_request","wire":"GET PLUGIN/2.0\r\nCharset: UTF-8\r\nSender: Tavra\r\nID: OnMenuExec\r\nReference0: sample\r\n\r\n"}
The dictionary files that loaded
{"cmd":"get_loaded_dics"}
The message catalogue (reported on standard error)
{"cmd":"load_messages","message_path":"$ghost/messages.txt"}
Unload the ghost (its variables are saved for the next run)
{"cmd":"unload"}
STEPS

commands="$root/build/release/sample-ghost.commands"
replies="$root/build/release/sample-ghost.replies"
sed -n 'n;p' "$steps" >"$commands"
"$engine" <"$commands" >"$replies" 2>"$log"

# printf, not echo: the lines hold backslashes that some shells' echo reads.
printf '\nvemu_core: %s\nsample ghost: %s\n\n' "$engine" "$ghost"
i=0
while IFS= read -r description; do
    IFS= read -r command
    i=$((i + 1))
    reply=$(sed -n "${i}p" "$replies")
    printf '%s. %s\n   sent:     %s\n   received: %s\n\n' "$i" "$description" "$command" "$reply"
done <"$steps"
printf "The engine's diagnostics (standard error) are in %s\n" "$log"
