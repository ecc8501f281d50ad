#!/usr/bin/env bash
# Probe benchmark, run by hand: generates 200 small media files of ten kinds, then loads them all
# through ZQMediaLoader in one request and runs ffprobe -show_streams -show_format on each, in one
# run, and prints files per second of both. Usage: bench/probe/run.sh [rounds] (default 1; each round probes all 200 files both ways)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/bench-build.sh"
bench_needs ffmpeg ffprobe
bench_build bench_probe_loader
media="$build/probe-bench-media"
rounds=${1:-1}

if [ ! -f "$media/.complete" ]; then
    rm -rf "$media" && mkdir -p "$media/src"
    ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
    v=(-f lavfi -i testsrc2=size=320x240:rate=25:duration=2)
    a=(-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2)
    a48=(-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2)
    x264=(-c:v libx264 -preset ultrafast -pix_fmt yuv420p)
    ff "${v[@]}" "${a[@]}" "${x264[@]}" -c:a aac -ac 2 "$media/src/k01.mp4"
    ff "${v[@]}" "${a[@]}" "${a[@]}" -map 0 -map 1 -map 2 "${x264[@]}" -c:a aac -ac 2 "$media/src/k02.mkv"
    ff "${v[@]}" "${a48[@]}" -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 300k -c:a libopus -ac 2 "$media/src/k03.webm"
    ff "${v[@]}" "${a[@]}" -c:v mpeg4 -c:a libmp3lame -ac 2 "$media/src/k04.avi"
    ff "${v[@]}" "${a[@]}" "${x264[@]}" -c:a aac -ac 2 "$media/src/k05.mov"
    ff "${v[@]}" "${a[@]}" "${x264[@]}" -c:a aac -ac 2 -f mpegts "$media/src/k06.ts"
    ff "${v[@]}" "${a[@]}" -c:v flv -c:a libmp3lame -ac 2 "$media/src/k07.flv"
    ff "${a[@]}" -c:a libmp3lame -ac 2 "$media/src/k08.mp3"
    ff "${a[@]}" -c:a pcm_s16le -ac 2 "$media/src/k09.wav"
    ff "${a[@]}" -c:a flac -ac 2 "$media/src/k10.flac"
    for src in "$media"/src/*; do
        name=$(basename "$src")
        for i in $(seq -w 1 20); do cp "$src" "$media/${i}_$name"; done
    done
    rm -rf "$media/src"
    touch "$media/.complete"
fi

# Keep the run's state (the loader's log) out of the real home.
bench_home "$build/probe-bench"
"$build/bench/probe/bench_probe_loader" "$media" "$rounds"
