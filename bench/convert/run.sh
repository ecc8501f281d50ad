#!/usr/bin/env bash
# Conversion benchmark, run by hand: the engine against the ffmpeg program on the same jobs (a 10 s
# 1920x1080 clip to H.264/AAC MP4, a remux of it to MKV, four encodings with the queue's limit at 4
# against one after another), in one run. The same command on both sides: the engine's overhead.
# Then a 2-minute 1080p film (H.264 with a keyframe every 2 s, AC-3 5.1, in MKV): to the default MP4
# (a remux) against `ffmpeg -c copy`, and against that copy flushed to disk as the engine's result
# is; and three sections of it joined (the engine's smart cut, the sound copied along) against
# `ffmpeg -ss/-to -c copy` per section and the concat demuxer, and one section of it against one such
# copy. Last, the clip compressed to a quarter of its size against HandBrakeCLI's two passes
# (installed by this script when missing). Each timed run, on either side, starts with its outputs
# removed and the earlier runs' writes on disk; the sides take turns at running first.
# Run it under `taskset -c 0,1` to see the figures on the two cores a user's machine may spare.
# What the formats give against the ffmpeg program's own choices is bench/formats/run.sh.
# Usage: bench/convert/run.sh [rounds] [encode|remux|parallel|film|trim|compress|all] (default 4, all; an odd count is rounded up)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-4}

. "$root/bench/bench-build.sh"
bench_needs ffmpeg
bench_build bench_convert vantiqa_resources
media="$build/convert-bench-media"

mkdir -p "$media/work"
source="$media/clip-1080p-10s.mp4"
if [ ! -f "$source" ]; then
    ffmpeg -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=10 \
        -f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 \
        -c:v libx264 -preset fast -b:v 10M -pix_fmt yuv420p -c:a aac -b:a 192k -ac 2 "$source.tmp.mp4"
    mv "$source.tmp.mp4" "$source"
fi

film="$media/film-1080p-120s.mkv"
if [ ! -f "$film" ]; then
    ffmpeg -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i testsrc2=size=1920x1080:rate=24000/1001:duration=120 \
        -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=120,pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" \
        -c:v libx264 -preset fast -b:v 10M -g 48 -pix_fmt yuv420p -c:a ac3 -b:a 448k "$film.tmp.mkv"
    mv "$film.tmp.mkv" "$film"
fi

# The compression job compares with HandBrakeCLI: installed here, for this benchmark only.
if ! command -v HandBrakeCLI >/dev/null && command -v apt-get >/dev/null; then
    apt-get install -y -qq handbrake-cli >/dev/null 2>&1 || echo "HandBrakeCLI could not be installed: no compression job"
fi

# Keep the run's state (log, settings) out of the real home.
bench_home "$media"
export VANTIQA_RESOURCE_DIR="$build/resources"
"$build/bench/convert/bench_convert" "$source" "$media/work" "$rounds" "${2:-all}" "$film"
