#!/usr/bin/env bash
# Output formats against the ffmpeg program, run by hand (never in CI). For each generated source
# (2 s, grain over motion: 1080p30 stereo, 1080p60 with 5.1, 640x360) and each format (default MP4,
# HEVC MP4, WebM, MKV, MP3, iPhone, Android Phone) it runs:
#   app      the format as the app applies it, through the engine (bench_formats);
#   default  the ffmpeg program's own defaults for that output (HEVC MP4: libx265's defaults);
#   preset   a common "fast 1080p30" preset: x264 fast, CRF 22, AAC 160k;
#   equal    the peer encoder of the app's codec at the app's average video bit rate, 1 pass, at the
#            app's size and frame rate (x264 fast, x265 medium, libvpx-vp9 good/cpu-used 4 with rows):
#            quality at equal size.
# and prints wall time, size, video bit rate, PSNR and SSIM against the source (brought to the
# output's size and frame rate). Jobs run one at a time. Usage: bench/formats/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/bench-build.sh"
bench_needs ffmpeg ffprobe bc awk
bench_build bench_formats vantiqa_resources
media="$build/formats-bench-media"
work="$media/work"

mkdir -p "$work"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
grain="noise=alls=8:allf=t+u"
make_source() { # name size rate video-bitrate audio-filter audio-bitrate
    local out="$media/$1.mp4"
    [ -f "$out" ] && return
    ff -f lavfi -i "testsrc2=size=$2:rate=$3:duration=2,$grain" -f lavfi -i "$5" -t 2 \
        -c:v libx264 -preset veryfast -b:v "$4" -pix_fmt yuv420p -c:a aac -b:a "$6" "$out.tmp.mp4"
    mv "$out.tmp.mp4" "$out"
}
make_source src-1080p30 1920x1080 30 31M "sine=frequency=440:sample_rate=48000" 192k
make_source src-1080p60-51 1920x1080 60 40M \
    "sine=frequency=440:sample_rate=48000,pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" 384k
make_source src-360p 640x360 30 2M "sine=frequency=440:sample_rate=48000" 128k

# Keep the run's state (log, settings) out of the real home.
bench_home "$media"
export VANTIQA_RESOURCE_DIR="$build/resources"

now() { date +%s.%N; }
probe() { ffprobe -v error -select_streams "$2" -show_entries "$3" -of default=nw=1:nk=1 "$1" | head -1; }
# PSNR and SSIM of the output's video against the source brought to the output's size and rate.
quality() {
    local out=$1 src=$2 w h r
    w=$(probe "$out" v:0 stream=width); h=$(probe "$out" v:0 stream=height)
    r=$(probe "$out" v:0 stream=avg_frame_rate)
    ffmpeg -nostdin -hide_banner -i "$out" -i "$src" -lavfi \
        "[0:v]split[a0][a1];[1:v]fps=$r,scale=$w:$h:flags=bicubic,split[r0][r1];[a0][r0]psnr;[a1][r1]ssim" \
        -f null - 2>&1 | awk '/PSNR/ {for (i=1;i<=NF;i++) if ($i ~ /^average:/) {sub("average:","",$i); p=$i}}
                              /SSIM/ {for (i=1;i<=NF;i++) if ($i ~ /^All:/) {sub("All:","",$i); s=$i}}
                              END {printf "%s %s", p, s}'
}
row() { # source format side seconds file note
    local size kbps dur q="- -" vkbps
    size=$(stat -c %s "$5")
    dur=$(probe "$5" a:0 format=duration); dur=${dur:-2}
    kbps=$(awk -v s="$size" -v d="$dur" 'BEGIN {printf "%.0f", s*8/d/1000}')
    if [ -n "$(probe "$5" v:0 stream=codec_name)" ]; then q=$(quality "$5" "$media/$1.mp4"); fi
    printf "%-15s %-14s %-8s %7.2f %8d %7s %7s %7s  %s\n" "$1" "$2" "$3" "$4" "$((size / 1024))" "$kbps" \
        ${q} "$6"
}

printf "%-15s %-14s %-8s %7s %8s %7s %7s %7s  %s\n" source format side "time s" "size KB" "kb/s" PSNR SSIM notes
formats=("47:MP4:mp4" "52:HEVC-MP4:mp4" "71:WebM:webm" "57:MKV:mkv" "69:MP3:mp3" "160:iPhone:mp4" "172:Android:mp4")
for src in src-1080p30 src-1080p60-51 src-360p; do
    source="$media/$src.mp4"
    row "$src" "(source)" "-" 0 "$source" "$(probe "$source" v:0 stream=codec_name)"
    # The peer preset, once per source.
    t0=$(now); ff -i "$source" -c:v libx264 -preset fast -crf 22 -c:a aac -b:a 160k "$work/preset.mp4"; t1=$(now)
    row "$src" "fast preset" preset "$(echo "$t1 - $t0" | bc)" "$work/preset.mp4" "x264 fast crf 22, aac 160k"
    for entry in "${formats[@]}"; do
        IFS=: read -r id name ext <<<"$entry"
        out="$work/app.$ext"
        line=$("$build/bench/formats/bench_formats" "$source" "$id" "$out")
        eval "$line" # seconds video width height fps vkbps audio channels akbps copy
        row "$src" "$name" app "$seconds" "$out" "$video ${width}x$height@$fps ${vkbps}k $audio ${channels}ch ${akbps}k ${copy:+copy:$copy}"
        case $name in
            HEVC-MP4) dflt=(-c:v libx265 -x265-params log-level=error) ;;
            *) dflt=() ;;
        esac
        t0=$(now); ff -i "$source" "${dflt[@]}" "$work/default.$ext"; t1=$(now)
        row "$src" "$name" default "$(echo "$t1 - $t0" | bc)" "$work/default.$ext" "ffmpeg defaults"
        # The peer encoder of the app's codec at the app's own average video rate.
        if [ "$video" != "-" ] && [ "${copy#v}" = "$copy" ]; then
            size=$(stat -c %s "$out")
            rate=$(awk -v s="$size" -v a="$akbps" 'BEGIN {printf "%.0f", s*8/2/1000 - a}')
            case $video in
                H264) peer=(-c:v libx264 -preset fast) ;;
                HEVC) peer=(-c:v libx265 -x265-params log-level=error) ;;
                VP90) peer=(-c:v libvpx-vp9 -deadline good -cpu-used 4 -row-mt 1) ;;
                *) peer=() ;;
            esac
            if [ ${#peer[@]} -gt 0 ]; then
                t0=$(now)
                ff -i "$source" -vf "fps=$fps,scale=$width:$height" "${peer[@]}" -b:v "${rate}k" -an "$work/equal.$ext"
                t1=$(now)
                row "$src" "$name" equal "$(echo "$t1 - $t0" | bc)" "$work/equal.$ext" "${peer[*]:1} ${rate}k, no audio"
            fi
        fi
    done
done
echo "(one job at a time; load average at the end $(cut -d' ' -f1 /proc/loadavg))"
