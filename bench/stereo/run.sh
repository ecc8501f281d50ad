#!/usr/bin/env bash
# 2D-to-3D benchmark, run by hand: a 10 s 1920x1080 clip with a moving foreground converted to H.264/AAC
# MP4 in 3D (side by side and red-cyan) against the same conversion in 2D, in one run.
# Usage: bench/stereo/run.sh [rounds] (default 4; an odd count is rounded up)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/bench-build.sh"
bench_needs ffmpeg
bench_build bench_stereo vantiqa_resources
media="$build/stereo-bench-media"
rounds=${1:-4}

mkdir -p "$media/work"
source="$media/depth-1080p-10s.mp4"
if [ ! -f "$source" ]; then
    ffmpeg -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=10 \
        -f lavfi -i testsrc=size=480x480:rate=25:duration=10 \
        -f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 \
        -filter_complex "[0][1]overlay=x='100+t*120':y=300[v]" -map "[v]" -map 2:a \
        -c:v libx264 -preset fast -b:v 10M -pix_fmt yuv420p -c:a aac -b:a 192k -ac 2 "$source.tmp.mp4"
    mv "$source.tmp.mp4" "$source"
fi

# Keep the run's state (log, settings) out of the real home.
bench_home "$media"
export VANTIQA_RESOURCE_DIR="$build/resources"
"$build/bench/stereo/bench_stereo" "$source" "$media/work" "$rounds"
