#!/usr/bin/env bash
# WebM (VP9) against the app's HD MP4 (x264 medium at 8 Mb/s), run by hand (never in CI). For each
# generated 1080p30 source (3 s: grain over motion, and a clean test picture) it encodes HD MP4 as
# the app does, then VP9 at each deadline/cpu-used with rows and tiles in parallel, at the bit rate
# that gives HD MP4's size (the rate is corrected once from the first try: libvpx misses short
# clips' rates). Prints time, size, PSNR against the source (frames paired by number) and the ratios
# to HD MP4. The sides run alternately, one job at a time. Usage: bench/formats/webm.sh [seconds]
set -euo pipefail
seconds=${1:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }
psnr() { # output source
    ffmpeg -nostdin -hide_banner -i "$1" -i "$2" -lavfi \
        "[0:v]settb=1/30,setpts=N[a];[1:v]settb=1/30,setpts=N[b];[a][b]psnr" -f null - 2>&1 \
        | sed -n 's/.* average:\([0-9.inf]*\).*/\1/p' | tail -1
}
timed() { # output-file ffmpeg-arguments... ; prints seconds
    local t0 t1 out=$1
    shift
    t0=$(now)
    ff "$@" "$out"
    t1=$(now)
    calc "$t1 - $t0"
}

vp9() { # source out rate deadline cpu
    timed "$2" -i "$1" -c:v libvpx-vp9 -b:v "$3" -deadline "$4" -cpu-used "$5" -row-mt 1 -tile-columns 2 \
        -frame-parallel 0 -auto-alt-ref 1 -lag-in-frames 25 -an
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
for kind in grain clean; do
    src=$work/$kind.mp4
    filter="testsrc2=size=1920x1080:rate=30:duration=$seconds"
    [ "$kind" = grain ] && filter="$filter,noise=alls=8:allf=t+u"
    ff -f lavfi -i "$filter" -c:v libx264 -preset veryfast -b:v 31M -pix_fmt yuv420p "$src"

    mp4Time=$(timed "$work/hd.mp4" -i "$src" -c:v libx264 -preset medium -b:v 8M -pix_fmt yuv420p -an)
    mp4Size=$(stat -c %s "$work/hd.mp4")
    mp4Psnr=$(psnr "$work/hd.mp4" "$src")
    printf '%-6s %-22s %7.2f s %9d B %7s dB\n' "$kind" "HD MP4 x264 medium" "$mp4Time" "$mp4Size" "$mp4Psnr"
    for mode in "good 2" "good 3" "good 4" "good 5" "realtime 7"; do
        set -- $mode
        rate=$(calc "int($mp4Size * 8 / $seconds)")
        vp9 "$src" "$work/try.webm" "$rate" "$1" "$2" >/dev/null
        rate=$(calc "int($rate * $mp4Size / $(stat -c %s "$work/try.webm"))")
        # The measured run, right after an HD MP4 run, so both see the same load.
        again=$(timed "$work/hd.mp4" -i "$src" -c:v libx264 -preset medium -b:v 8M -pix_fmt yuv420p -an)
        t=$(vp9 "$src" "$work/vp9.webm" "$rate" "$1" "$2")
        size=$(stat -c %s "$work/vp9.webm")
        p=$(psnr "$work/vp9.webm" "$src")
        printf '%-6s %-22s %7.2f s %9d B %7s dB   ratio: time %.2fx (HD MP4 %.2f s), size %.3fx, PSNR %+.2f dB\n' \
            "$kind" "VP9 $1 cpu-used $2" "$t" "$size" "$p" "$(calc "$t / $again")" "$again" \
            "$(calc "$size / $mp4Size")" "$(calc "$p - $mp4Psnr")"
    done
done
