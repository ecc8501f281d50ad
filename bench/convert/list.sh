#!/usr/bin/env bash
# Conversion list benchmark, run by hand: a handful of small generated clips (video in MP4, MKV and
# MOV, sound in MP3 and M4A, one picture), copied under enough names to make the rows, dropped on
# the convert page shown offscreen. Usage: bench/convert/list.sh [rows] [build folder]
# (default 500 rows, build/bench-list).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rows=${1:-500}
build=${2:-"$root/build/bench-list"}
clips="$build/convert-list-media/clips"
media="$build/convert-list-media/rows-$rows"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTIQA_BUILD_BENCH=ON \
        -DVANTIQA_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target bench_convert_list >/dev/null

gen() { # gen <output> <ffmpeg arguments...>
    local out=$1
    shift
    [ -f "$out" ] && return
    ffmpeg -nostdin -hide_banner -loglevel error -y "$@" "$out.tmp.${out##*.}"
    mv "$out.tmp.${out##*.}" "$out"
}
mkdir -p "$clips"
video=(-f lavfi -i testsrc2=size=320x180:rate=25:duration=2 -f lavfi -i sine=frequency=440:duration=2)
sound=(-f lavfi -i sine=frequency=660:duration=2)
gen "$clips/a.mp4" "${video[@]}" -c:v libx264 -pix_fmt yuv420p -c:a aac
gen "$clips/b.mkv" "${video[@]}" -c:v libx264 -pix_fmt yuv420p -c:a libvorbis
gen "$clips/c.mov" "${video[@]}" -c:v mpeg4 -c:a aac
gen "$clips/d.mp3" "${sound[@]}" -c:a libmp3lame
gen "$clips/e.m4a" "${sound[@]}" -c:a aac
gen "$clips/f.png" -f lavfi -i testsrc2=size=640x360 -frames:v 1 -update 1

if [ ! -d "$media" ]; then
    mkdir -p "$media.tmp"
    kinds=("$clips"/*)
    for ((i = 0; i < rows; i++)); do
        src=${kinds[i % ${#kinds[@]}]}
        cp "$src" "$media.tmp/$(printf 'file-%04d' "$i").${src##*.}"
    done
    mv "$media.tmp" "$media"
fi
"$build/bench/convert/bench_convert_list" "$media" "$rows"
