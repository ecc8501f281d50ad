#!/usr/bin/env bash
# Transfer benchmark, run by hand: a 400 MB MP4 with its index at the front copied to a card as the
# transfer writes it, plain and tagged, against the cp program, in one run. The card is a tmpfs in a
# private mount namespace when the script may make one (root), else the folder given.
# Usage: bench/transfer/run.sh [rounds] [card folder]   (default 4 rounds; an odd count is rounded up)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-4}

. "$root/bench/bench-build.sh"
bench_needs ffmpeg
[ "$(id -u)" = 0 ] && [ -z "${2:-}" ] && bench_needs unshare
bench_build bench_transfer
media="$build/transfer-bench-media"
mkdir -p "$media"
source="$media/film-400mb.mp4"
if [ ! -f "$source" ]; then
    # Noise does not compress: 14 s of it at this quality come to about 400 MB.
    ffmpeg -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=14,noise=alls=60:allf=t" \
        -f lavfi -i sine=duration=14 \
        -c:v mpeg4 -q:v 1 -c:a aac -movflags +faststart "$source.tmp.mp4"
    mv "$source.tmp.mp4" "$source"
fi
ls -l "$source"
# Keep the run's state (log, settings) out of the real home.
bench_home "$media"
if [ -n "${2:-}" ]; then
    "$build/bench/transfer/bench_transfer" "$source" "$2" "$rounds"
elif [ "$(id -u)" = 0 ]; then
    unshare -m sh -c 'mount --make-rprivate / && mkdir -p /media/benchcard &&
        mount -t tmpfs -o size=2G tmpfs /media/benchcard && exec "$0" "$1" /media/benchcard "$2"' \
        "$build/bench/transfer/bench_transfer" "$source" "$rounds"
else
    card=$(mktemp -d)
    trap 'rm -rf "$card"' EXIT
    "$build/bench/transfer/bench_transfer" "$source" "$card" "$rounds"
fi
