#!/usr/bin/env bash
# WebM (VP9) against the app's HD MP4 (H.264), run by hand (never in CI). For each generated 1080p30
# source (grain over motion, and a clean test picture; 3 s unless told) it encodes HD MP4 with the
# arguments the app writes for it (x264 medium at 8 Mb/s), then VP9 with the app's WebM arguments and
# a few alternatives.
# The app runs libvpx in its constant-rate mode (the rate as -b:v, -minrate, -maxrate and -bufsize):
# its other one-pass modes come out well under the asked rate. For each VP9 setting the
# rate is searched until one file is just under HD MP4's size and one just over (each within 2 %);
# PSNR and SSIM against the source (frames paired by number; VMAF too where ffmpeg has libvmaf) are
# interpolated between the two to HD MP4's exact size. The size at the app's own rate is printed too,
# against HD MP4's and against the asked rate (the row's estimate: within 10 % is the goal).
# Timing: pairs of encodes (HD MP4, then VP9 at the rate nearest equal size), REPS of them (3 unless
# told), every one pinned to the same cores (BENCH_CORES, the last two unless told), one job at a
# time; the other work (sources, scores) runs elsewhere.
# SETTINGS and KINDS pick some of the VP9 settings and sources (all unless told).
# Usage: [BENCH_CORES=6,7] [REPS=3] [SETTINGS="app good3"] [KINDS=grain] bench/formats/webm.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/bench-build.sh"
bench_needs ffmpeg taskset awk
seconds=${1:-3}
reps=${REPS:-3}
cores=${BENCH_CORES:-$(($(nproc) - 2)),$(($(nproc) - 1))}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Keep the run's state out of the real home.
bench_home "$work"

# The app's arguments (ConvertArgumentBuilder, a 1080p source at the default speed; its tests hold
# the same lists).
hdMp4=(-c:v libx264 -preset medium -b:v 8000000)
appRate=8000000
# Settings the app runs in the constant-rate mode (the others as libvpx's default one-pass mode).
constantRate=" app appFast "
declare -A vp9Settings=(
    [app]="-deadline good -cpu-used 4 -row-mt 1 -tile-columns 2 -lag-in-frames 0"
    [lag25]="-deadline good -cpu-used 4 -row-mt 1 -tile-columns 2"
    [good3]="-deadline good -cpu-used 3 -row-mt 1 -tile-columns 2 -lag-in-frames 0"
    [good2]="-deadline good -cpu-used 2 -row-mt 1 -tile-columns 2 -lag-in-frames 0"
    [appFast]="-deadline realtime -cpu-used 5 -row-mt 1 -tile-columns 2"
    [realtime8]="-deadline realtime -cpu-used 8 -row-mt 1 -tile-columns 2"
)
# app: the default speed; lag25: the same with libvpx's look-ahead (the app's setting before: the
# same output, more time); good3 and good2: one and two steps slower (good2 is the app's "Slow");
# appFast: the app's "Fast"; realtime8: its fastest.
read -r -a order <<<"${SETTINGS:-app lag25 good3 good2 appFast realtime8}"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
pinned() { taskset -c "$cores" ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }
vmaf=0
ffmpeg -hide_banner -filters 2>/dev/null | grep -qw libvmaf && vmaf=1
scores() { # output source: "PSNR SSIM [VMAF]" over the frames paired by number
    local graph="[0:v]settb=1/30,setpts=N,split=3[a1][a2][a3];[1:v]settb=1/30,setpts=N,split=3[b1][b2][b3];"
    graph+="[a1][b1]psnr;[a2][b2]ssim;"
    if [ $vmaf = 1 ]; then graph+="[a3][b3]libvmaf"; else graph+="[a3]nullsink;[b3]nullsink"; fi
    ffmpeg -nostdin -hide_banner -i "$1" -i "$2" -lavfi "$graph" -f null - 2>&1 | awk -v vmaf=$vmaf '
        /PSNR/ { for (i = 1; i <= NF; i++) if ($i ~ /^average:/) { sub("average:", "", $i); p = $i } }
        /SSIM/ { for (i = 1; i <= NF; i++) if ($i ~ /^All:/) { sub("All:", "", $i); s = $i } }
        /VMAF score/ { v = $NF }
        END { print p, s, (vmaf ? v : "-") }'
}
hd() { pinned -i "$1" -map 0:0 -vf format=yuv420p "${hdMp4[@]}" -f mp4 "$2"; }
vp9() { # source rate out setting
    local rate=(-b:v "$2")
    [[ "$constantRate" == *" $4 "* ]] && rate+=(-minrate "$2" -maxrate "$2" -bufsize "$2")
    # shellcheck disable=SC2086
    pinned -i "$1" -map 0:0 -vf format=yuv420p -c:v libvpx-vp9 ${vp9Settings[$4]} "${rate[@]}" -f webm "$3"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores; timed encodes on cores $cores," \
    "$reps pairs each; VMAF: $([ $vmaf = 1 ] && echo yes || echo 'no libvmaf'))"
for kind in ${KINDS:-grain clean}; do
    src=$work/$kind.mp4
    filter="testsrc2=size=1920x1080:rate=30:duration=$seconds"
    [ "$kind" = grain ] && filter="$filter,noise=alls=8:allf=t+u"
    ff -f lavfi -i "$filter" -c:v libx264 -preset veryfast -b:v 31M -pix_fmt yuv420p "$src"
    hd "$src" "$work/hd.mp4"
    mp4Size=$(stat -c %s "$work/hd.mp4")
    read -r mp4Psnr mp4Ssim mp4Vmaf <<<"$(scores "$work/hd.mp4" "$src")"
    printf '%-5s %-10s %s\n' "$kind" "HD MP4" "$mp4Size B, PSNR $mp4Psnr dB, SSIM $mp4Ssim, VMAF $mp4Vmaf"
    for setting in "${order[@]}"; do
        # The rate search: keep the nearest file under HD MP4's size and the nearest over it.
        rate=$appRate lo=0 hi=0 loRate=0 hiRate=0 appSize=0
        for _ in 1 2 3 4 5 6; do
            vp9 "$src" "$rate" "$work/try.webm" "$setting"
            size=$(stat -c %s "$work/try.webm")
            [ "$appSize" = 0 ] && appSize=$size
            if [ "$size" -le "$mp4Size" ]; then
                [ "$size" -gt "$lo" ] && { mv "$work/try.webm" "$work/lo.webm" && lo=$size loRate=$rate; }
            elif [ "$hi" = 0 ] || [ "$size" -lt "$hi" ]; then
                mv "$work/try.webm" "$work/hi.webm" && hi=$size hiRate=$rate
            fi
            if [ "$lo" != 0 ] && [ "$hi" != 0 ]; then
                [ "$(calc "($lo >= 0.98 * $mp4Size) && ($hi <= 1.02 * $mp4Size)")" = 1 ] && break
                rate=$(calc "int($loRate + ($hiRate - $loRate) * log($mp4Size / $lo) / log($hi / $lo))")
            elif [ "$lo" = 0 ]; then
                rate=$(calc "int($rate * $mp4Size / $size * 0.99)")
            else
                rate=$(calc "int($rate * $mp4Size / $size * 1.01)")
            fi
        done
        if [ "$lo" = 0 ] || [ "$hi" = 0 ]; then
            echo "$kind $setting: no rate brackets HD MP4's size" >&2
            continue
        fi
        read -r loPsnr loSsim loVmaf <<<"$(scores "$work/lo.webm" "$src")"
        read -r hiPsnr hiSsim hiVmaf <<<"$(scores "$work/hi.webm" "$src")"
        w=$(calc "log($mp4Size / $lo) / log($hi / $lo)")
        psnr=$(calc "$loPsnr + $w * ($hiPsnr - $loPsnr)")
        ssim=$(calc "$loSsim + $w * ($hiSsim - $loSsim)")
        vmafDiff=-
        [ $vmaf = 1 ] && vmafDiff=$(calc "$loVmaf + $w * ($hiVmaf - $loVmaf) - $mp4Vmaf")
        timedRate=$loRate
        [ "$(calc "($hi - $mp4Size) < ($mp4Size - $lo)")" = 1 ] && timedRate=$hiRate
        # Alternating pairs, so that both sides see the same load.
        tHd=0 tVp9=0
        for _ in $(seq "$reps"); do
            t0=$(now)
            hd "$src" "$work/again.mp4"
            t1=$(now)
            vp9 "$src" "$timedRate" "$work/timed.webm" "$setting"
            t2=$(now)
            tHd=$(calc "$tHd + $t1 - $t0")
            tVp9=$(calc "$tVp9 + $t2 - $t1")
        done
        printf '%-5s %-10s time %5.2f s vs %5.2f s: %.2fx | size at equal rate %.2fx HD MP4, %.2fx asked, searched %.3fx..%.3fx' \
            "$kind" "$setting" "$(calc "$tVp9 / $reps")" "$(calc "$tHd / $reps")" "$(calc "$tVp9 / $tHd")" \
            "$(calc "$appSize / $mp4Size")" "$(calc "$appSize * 8 / ($appRate * $seconds)")" \
            "$(calc "$lo / $mp4Size")" "$(calc "$hi / $mp4Size")"
        printf ' | at equal size: PSNR %.2f dB (%+.2f), SSIM %.5f (%+.5f), VMAF %s\n' \
            "$psnr" "$(calc "$psnr - $mp4Psnr")" "$ssim" "$(calc "$ssim - $mp4Ssim")" "$vmafDiff"
    done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
