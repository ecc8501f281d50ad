#!/usr/bin/env bash
# Side-by-side: gifmill against ffmpeg's palettegen/paletteuse on the same 3 s of a 1280x720 clip,
# 4 frames a second at gifmill's size cap (a third: 426x240). Prints wall time (median of runs),
# file size and mean PSNR of the decoded GIF frames against the source frames at the same times,
# scaled to the same size.
#
#   bench/gifmill/compare_with_ffmpeg.sh [build-dir] [runs]
#
# Without a build dir, gifmill is built in the benches' shared build (bench/bench-build.sh). Needs
# the ffmpeg and ffprobe programs.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/bench-build.sh"
bench_needs ffmpeg ffprobe awk
if [ -n "${1:-}" ]; then
    build=$1
else
    bench_build gifmill
fi
runs=${2:-5}
# gifmill is built beside the app (src/app); older trees had it under src/gifmill.
gifmill=$build/src/app/gifmill
[ -x "$gifmill" ] || gifmill=$build/src/gifmill/gifmill
[ -x "$gifmill" ] || { echo "no gifmill in $build/src/app (build the gifmill target first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Keep the run's state out of the real home.
bench_home "$work"

width=426 height=240 # 1280x720 / 3, as gifmill caps frames wider than 1000
start=1 span=3 fps=24 step=6 # 24 fps source, every 6th frame = 4 a second
scale="scale=${width}:${height}:flags=bicubic+accurate_rnd+full_chroma_int"

make_clip() { # name lavfi-source
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "$2" -t 5 -r $fps \
        -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p \
        -colorspace bt709 -color_primaries bt709 -color_trc bt709 "$work/$1.mp4"
}

now() { date +%s.%N; }

calc() { awk "BEGIN { print $1 }"; }

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

psnr() { # gif reference
    ffmpeg -nostdin -hide_banner -i "$1" -i "$2" -lavfi \
        "[0:v]format=rgb24,settb=1/4,setpts=N[a];[1:v]format=rgb24,settb=1/4,setpts=N[b];[a][b]psnr" -f null - 2>&1 \
        | sed -n 's/.* average:\([0-9.inf]*\).*/\1/p' | tail -1
}

frames() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }

bytes() { stat -c %s "$1"; }

compare() { # name lavfi-source
    local name=$1
    make_clip "$name" "$2"
    local clip=$work/$name.mp4
    local select="select='not(mod(n\\,$step))'"

    # Reference: the source frames at the GIF's frame times, at the GIF's size.
    ffmpeg -nostdin -hide_banner -loglevel error -y -ss $start -t $span -i "$clip" \
        -vf "$select,$scale,format=rgb24" -c:v ffv1 "$work/$name-ref.mkv"

    cat >"$work/$name.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>type</key><string>video</string>
<key>srcPath</key><string>$clip</string>
<key>startTime</key><integer>$start</integer>
<key>duration</key><real>$span</real>
<key>DelayTime</key><real>0.25</real>
<key>dstPath</key><string>$work/$name-gifmill.gif</string>
</dict></plist>
PLIST

    local t0 t1 i gm=() ff=()
    for ((i = 0; i < runs; i++)); do
        t0=$(now)
        "$gifmill" "$work/$name.plist" 2>/dev/null
        t1=$(now)
        gm+=("$(calc "$t1 - $t0")")

        t0=$(now)
        ffmpeg -nostdin -hide_banner -loglevel error -y -ss $start -t $span -i "$clip" -vf \
            "$select,$scale,split[a][b];[a]palettegen[p];[b][p]paletteuse" "$work/$name-ffmpeg.gif"
        t1=$(now)
        ff+=("$(calc "$t1 - $t0")")
    done

    local gmTime ffTime gmSize ffSize gmPsnr ffPsnr
    gmTime=$(printf '%s\n' "${gm[@]}" | median)
    ffTime=$(printf '%s\n' "${ff[@]}" | median)
    gmSize=$(bytes "$work/$name-gifmill.gif")
    ffSize=$(bytes "$work/$name-ffmpeg.gif")
    gmPsnr=$(psnr "$work/$name-gifmill.gif" "$work/$name-ref.mkv")
    ffPsnr=$(psnr "$work/$name-ffmpeg.gif" "$work/$name-ref.mkv")

    printf '%-10s %-8s %8.3f s %10d B %8s dB %4s frames\n' "$name" gifmill "$gmTime" "$gmSize" "$gmPsnr" \
        "$(frames "$work/$name-gifmill.gif")"
    printf '%-10s %-8s %8.3f s %10d B %8s dB %4s frames\n' "$name" ffmpeg "$ffTime" "$ffSize" "$ffPsnr" \
        "$(frames "$work/$name-ffmpeg.gif")"
    printf '%-10s ratio    time %.2fx  size %.2fx  PSNR %+.2f dB (gifmill vs ffmpeg)\n' "$name" \
        "$(calc "$gmTime / $ffTime")" "$(calc "$gmSize / $ffSize")" "$(calc "$gmPsnr - $ffPsnr")"
}

echo "gifmill vs ffmpeg palettegen/paletteuse: ${span}s from ${start}s of 1280x720 @${fps}fps -> ${width}x${height}, 4 fps, median of $runs runs"
compare testsrc2 "testsrc2=size=1280x720:rate=$fps"
compare mandelbrot "mandelbrot=size=1280x720:rate=$fps"
compare life "life=size=1280x720:rate=$fps:seed=7:mold=10:ratio=0.1:death_color=#202040:life_color=#f0c040,gblur=sigma=2"
