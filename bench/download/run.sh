#!/usr/bin/env bash
# Download benchmark, run by hand: a generated 200 MB media file served over loopback HTTP is
# downloaded through the app's engine (bench_fetch) and by the yt-dlp program run directly, in one
# run, twice each, alternating. Prints wall times, their ratio and the engine process's memory over
# the download. Usage: bench/download/run.sh (the benches' shared build, bench/bench-build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/bench-build.sh"
bench_needs ffmpeg yt-dlp python3 bc cmp
bench_build bench_fetch
work="$build/download-bench"
mkdir -p "$work/srv"
media="$work/srv/bench.mkv"
if [ ! -f "$media" ]; then
    # 67 raw 1080p frames: about 200 MB, made in seconds.
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 \
        -frames:v 67 -c:v rawvideo -pix_fmt yuv420p "$media.tmp.mkv"
    mv "$media.tmp.mkv" "$media"
fi
# Keep the run's state (log, settings, yt-dlp's cache) out of the real home.
bench_home "$work"
size=$(stat -c %s "$media")
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/srv" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
sleep 1
url="http://127.0.0.1:$port/bench.mkv"
echo "file: $size bytes, $url"

peer_times=()
app_times=()
for round in 1 2; do
    rm -rf "$work/peer" "$work/app" "$work/app.db"*
    mkdir -p "$work/peer" "$work/app"
    t0=$(date +%s.%N)
    yt-dlp --ignore-config --no-warnings --quiet -P "$work/peer" -o "%(title)s.%(ext)s" "$url"
    t1=$(date +%s.%N)
    peer=$(echo "$t1 - $t0" | bc)
    cmp -s "$media" "$work/peer/bench.mkv" || { echo "peer output differs"; exit 1; }

    t0=$(date +%s.%N)
    line=$("$build/bench/download/bench_fetch" "$url" "$work/app" "$work/app.db")
    t1=$(date +%s.%N)
    app=$(echo "$t1 - $t0" | bc)
    read -r _ rss_start rss_peak rss_end file <<<"$line"
    cmp -s "$media" "$file" || { echo "engine output differs"; exit 1; }
    echo "round $round: yt-dlp ${peer}s, engine ${app}s (ratio $(echo "scale=3; $app / $peer" | bc)); engine RSS kB start $rss_start peak $rss_peak end $rss_end"
    peer_times+=("$peer")
    app_times+=("$app")
done
best_peer=$(printf '%s\n' "${peer_times[@]}" | sort -g | head -1)
best_app=$(printf '%s\n' "${app_times[@]}" | sort -g | head -1)
echo "best: yt-dlp ${best_peer}s, engine ${best_app}s, ratio $(echo "scale=3; $best_app / $best_peer" | bc)"
rm -rf "$work/peer" "$work/app"
