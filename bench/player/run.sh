#!/usr/bin/env bash
# Engine player benchmark, run by hand (not in CI): on one generated 1080p30 file, in one run, the
# engine player and the mpv program each report the time from opening to the first frame, the median
# seek latency and the frames dropped over 10 s of playback (mpv's own counters on both sides). Both
# draw with OpenGL into a 1280x720 window, so run it on a display (or under Xvfb).
# Usage: bench/player/run.sh [playback-seconds]
# MPV_BENCH_OPTIONS: more options for the mpv program (under Xvfb: --gpu-context=x11egl).
# The build is the benches' shared one (bench/bench-build.sh; VANTIQA_BENCH_BUILD names another).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-10}
. "$root/bench/bench-build.sh"
bench_build bench_player_latency

media="$build/player-bench-1080p30.mp4"
if [ ! -f "$media" ]; then
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=20 \
        -f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 -c:v libx264 -preset veryfast -g 60 \
        -pix_fmt yuv420p -c:a aac -ac 2 "$media.tmp.mp4"
    mv "$media.tmp.mp4" "$media"
fi

echo "== engine player"
ours=$("$build/bench/player/bench_player_latency" "$media" "$seconds")
echo "$ours"
echo "== mpv program"
# Under Xvfb mpv finds its OpenGL context only through EGL.
peer=$(python3 "$root/bench/player/mpv_ipc_bench.py" "$media" "$seconds" gpu ${MPV_BENCH_OPTIONS:-})
echo "$peer"
value() { echo "$1" | awk -v k="$2" '$1 == k { print $2 }'; }
for key in open_to_first_frame_ms seek_median_ms; do
    awk -v k="$key" -v a="$(value "$ours" "$key")" -v b="$(value "$peer" "$key")" \
        'BEGIN { printf "%s ratio %.2f (engine player %s, mpv %s)\n", k, (b > 0 ? a / b : 0), a, b }'
done
