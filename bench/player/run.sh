#!/usr/bin/env bash
# Engine player benchmark, run by hand (not in CI): on one generated 1080p30 file, in one run, the
# engine player and the mpv program each report the time from opening to the first frame, the median
# seek latency and the frames dropped over 10 s of playback (mpv's own counters on both sides). Both
# draw with OpenGL into a 1280x720 window, so run it on a display (or under Xvfb).
# Usage: bench/player/run.sh [playback-seconds]
# MPV_BENCH_OPTIONS: more options for the mpv program (under Xvfb --gpu-context=x11egl, given unless set).
# The build is the benches' shared one (bench/bench-build.sh; VANTIQA_BENCH_BUILD names another).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-10}
. "$root/bench/bench-build.sh"
bench_needs ffmpeg mpv python3 awk
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "player/run.sh: needs a display to draw on: run it on the desktop, or under" \
        "xvfb-run -a -s '-screen 0 1920x1080x24' bench/player/run.sh" >&2
    exit 2
fi
# Under Xvfb (no GPU) mpv finds its OpenGL context only through EGL; without it, it waits for one
# that never comes.
if [ -z "${MPV_BENCH_OPTIONS+set}" ] && [ -n "${DISPLAY:-}" ] \
    && pgrep -ax Xvfb | awk -v d="${DISPLAY%%.*}" '{ for (i = 2; i <= NF; i++) if ($i == d) f = 1 } END { exit !f }'; then
    MPV_BENCH_OPTIONS=--gpu-context=x11egl
fi
bench_build bench_player_latency
media="$build/player-bench-1080p30.mp4"
if [ ! -f "$media" ]; then
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=20 \
        -f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 -c:v libx264 -preset veryfast -g 60 \
        -pix_fmt yuv420p -c:a aac -ac 2 "$media.tmp.mp4"
    mv "$media.tmp.mp4" "$media"
fi

# Keep the run's state (log, settings, mpv's cache) out of the real home.
bench_home "$build/player-bench"
echo "== engine player"
ours=$("$build/bench/player/bench_player_latency" "$media" "$seconds")
echo "$ours"
echo "== mpv program"
peer=$(python3 "$root/bench/player/mpv_ipc_bench.py" "$media" "$seconds" gpu ${MPV_BENCH_OPTIONS:-})
echo "$peer"
value() { echo "$1" | awk -v k="$2" '$1 == k { print $2 }'; }
for key in open_to_first_frame_ms seek_median_ms; do
    awk -v k="$key" -v a="$(value "$ours" "$key")" -v b="$(value "$peer" "$key")" \
        'BEGIN { printf "%s ratio %.2f (engine player %s, mpv %s)\n", k, (b > 0 ? a / b : 0), a, b }'
done
