#!/bin/bash
# Run by hand: one large file from a loopback server through the download engine (in the queue
# probe) against the yt-dlp program run directly, alternately, a few rounds. Prints per round the
# wall time of each and their ratio, the engine's own time from the request to the finished file
# (without the probe process's start and exit) and its ratio, and the engine process's resident
# memory sampled while the download runs.
#
#   tests/engines/fetch/bench-download.sh <build dir> <file to serve> [rounds]
set -euo pipefail
build=${1:?build dir}
file=${2:?file to serve}
rounds=${3:-3}
probe="$build/tests/engines/fetch/fetch_queue_probe"
ytdlp=$(command -v yt-dlp)
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/www"
ln -s "$(realpath "$file")" "$work/www/media.mp4"
port=$((20000 + RANDOM % 20000))
(cd "$work/www" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server=$!
url="http://127.0.0.1:$port/media.mp4"
for _ in $(seq 50); do curl -sfI "$url" >/dev/null && break; sleep 0.1; done
now() { date +%s.%N; }
for round in $(seq "$rounds"); do
    rm -rf "$work/direct" "$work/engine" "$work/db"
    mkdir -p "$work/direct" "$work/engine"
    # Each timed run starts with no dirty pages left by the one before: otherwise the engine's
    # database syncs at start and quit wait for the writeback of the previous run's 200 MB.
    sync
    start=$(now)
    "$ytdlp" -q --no-progress -P "$work/direct" -o '%(title)s.%(ext)s' -- "$url"
    direct=$(echo "$(now) - $start" | bc)
    sync
    start=$(now)
    HOME="$work" "$probe" "$work/db" "$work/engine" "$ytdlp" 1 "$url" --exit-after 1 --stamp >"$work/stamped" &
    pid=$!
    # Memory is sampled beside the run so that the wait below sees the exit when it happens.
    : >"$work/rss"
    (while [ -e "/proc/$pid" ]; do
        rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
        [ -n "$rss" ] && echo "$(now) $rss" >>"$work/rss"
        sleep 0.1
    done) &
    sampler=$!
    wait "$pid"
    engine=$(echo "$(now) - $start" | bc)
    wait "$sampler"
    added=$(awk '/STATE 1 0 0/ {print $1; exit}' "$work/stamped")
    finished=$(awk '/STATE 0 0 1/ {print $1; exit}' "$work/stamped")
    inside=$(echo "$finished - $added" | bc)
    before=$(echo "$added - $start" | bc)
    after=$(echo "$start + $engine - $finished" | bc)
    # Memory over the download itself: the samples between the request and the finished file (the
    # ones before are of the process still loading its libraries).
    awk -v from="$added" -v to="$finished" '$1 >= from && $1 <= to {print $2}' "$work/rss" | sort -n >"$work/during"
    cmp -s "$work/direct/media.mp4" "$file" && cmp -s "$work/engine/media.mp4" "$file" && same=yes || same=NO
    printf 'round %d: direct %.2fs engine process %.2fs ratio %.3f; request to file %.2fs ratio %.3f (start %.2fs, exit %.2fs); engine RSS during the download %s..%s kB (%s samples); same bytes: %s\n' \
        "$round" "$direct" "$engine" "$(echo "scale=4; $engine / $direct" | bc)" \
        "$inside" "$(echo "scale=4; $inside / $direct" | bc)" "$before" "$after" \
        "$(head -1 "$work/during")" "$(tail -1 "$work/during")" "$(wc -l <"$work/during")" "$same"
done
