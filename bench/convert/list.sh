#!/usr/bin/env bash
# Conversion list benchmark, run by hand: a handful of small generated clips (video in MP4, MKV and
# MOV, sound in MP3 and M4A, a still picture held for two seconds in a MOV, a sound with its cover
# picture), copied under enough names to make the rows, dropped on the convert page shown offscreen.
# Every file is of a kind the list takes, so each makes a row (the list takes no picture files, and
# nothing shorter than 0.2 s). Prints the time until every row shows its details and thumbnail, the
# longest turns of main-thread work and stalls while the rows arrive and while the list is scrolled,
# and the memory per row; exits non-zero when not every row was shown within 60 s.
# Usage: bench/convert/list.sh [rows]   (default 500 rows; the benches' shared build, bench/bench-build.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rows=${1:-500}
. "$root/bench/bench-build.sh"
bench_needs ffmpeg
bench_build bench_convert_list
clips="$build/convert-list-media/clips"
media="$build/convert-list-media/rows-$rows"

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
gen "$clips/g.mov" -loop 1 -framerate 1 -i "$clips/f.png" -t 2 -c:v mjpeg -pix_fmt yuvj420p
gen "$clips/h.mp3" -i "$clips/d.mp3" -i "$clips/f.png" -map 0 -map 1 -c copy -id3v2_version 3 \
    -disposition:v attached_pic

# The picture file only makes the other two; the rows come from these.
kinds=("$clips"/[a-e].* "$clips"/g.mov "$clips"/h.mp3)
# Rows made by an earlier version of this script from other kinds are made again.
if [ "$(cat "$media.kinds" 2>/dev/null)" != "${kinds[*]##*/}" ]; then
    rm -rf "$media" "$media.tmp"
    mkdir -p "$media.tmp"
    for ((i = 0; i < rows; i++)); do
        src=${kinds[i % ${#kinds[@]}]}
        cp "$src" "$media.tmp/$(printf 'file-%04d' "$i").${src##*.}"
    done
    mv "$media.tmp" "$media"
    echo "${kinds[*]##*/}" >"$media.kinds"
fi
# Keep the run's state (log, settings) out of the real home.
bench_home "$build/convert-list-media"
"$build/bench/convert/bench_convert_list" "$media" "$rows"
