#!/usr/bin/env bash
# The bench scripts as someone without every tool meets them: each keeps its run in a scratch home of
# its own before it starts any program it built (never the invoking user's log and settings), and says
# which program it lacks, with its Debian package, before it builds anything, instead of failing
# later with a Python traceback or a hang.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
passed=0 failed=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAILED: $*"; }

# Every script: its scratch home is set before the first program of the bench build runs.
for script in "$root"/bench/*/*.sh; do
    name=${script#"$root/"}
    home=$(grep -n '^[^#]*bench_home ' "$script" | head -1 | cut -d: -f1)
    first=$(grep -n '^[^#]*"\$build/bench/\|^[^#]*"\$gifmill" "' "$script" | head -1 | cut -d: -f1)
    if [ -z "$home" ]; then
        bad "$name sets no scratch home"
    elif [ -n "$first" ] && [ "$first" -lt "$home" ]; then
        bad "$name runs $(sed -n "${first}p" "$script" | sed 's/^ *//') before its scratch home"
    else
        ok
    fi
    grep -q '^[^#]*bench_needs ' "$script" && ok || bad "$name does not say what it lacks"
done

# A PATH with every program of this machine but the ones a check takes away.
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
for dir in /usr/local/bin /usr/bin /bin; do
    ln -s "$dir"/* "$bin"/ 2>/dev/null
done
says() { # what missing command...: without the program, the command exits 2 naming it
    local what=$1 missing=$2 out rc
    shift 2
    mv "$bin/$missing" "$bin/.$missing" 2>/dev/null
    out=$(cd "$bin" && PATH=$bin DISPLAY=:0 timeout 60 "$@" 2>&1)
    rc=$?
    mv "$bin/.$missing" "$bin/$missing" 2>/dev/null
    if [ "$rc" = 2 ] && [[ "$out" == *"needs $missing"* ]] && [[ "$out" != *Traceback* ]]; then
        ok
    else
        bad "$what: exit $rc, said: $out"
    fi
}
says "the player bench without mpv" mpv bash "$root/bench/player/run.sh"
says "mpv's side of the player bench without mpv" mpv python3 "$root/bench/player/mpv_ipc_bench.py" none.mp4
says "the probe bench without ffprobe" ffprobe bash "$root/bench/probe/run.sh"
says "the download bench without yt-dlp" yt-dlp bash "$root/bench/download/run.sh"
# The display is looked for once every program is there; the mpv program is not among the packages
# this machine is set up with, so a stand-in takes its place whether or not one is installed (the
# bench stops before it would run it).
rm -f "$bin/mpv"
printf '#!/bin/sh\necho "stand-in mpv: not for running" >&2\nexit 1\n' >"$bin/mpv"
chmod +x "$bin/mpv"
out=$(cd "$bin" && PATH=$bin DISPLAY= WAYLAND_DISPLAY= timeout 60 bash "$root/bench/player/run.sh" 2>&1)
rc=$?
[ "$rc" = 2 ] && [[ "$out" == *"needs a display"* ]] && ok || bad "the player bench without a display: exit $rc, said: $out"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
