#!/usr/bin/env bash
# Image converter benchmark, run by hand: the converter's batch (its loader, naming and worker queues,
# no window) against ImageMagick's convert (and, for PNG, libvips's `vips copy`, installed by this
# script when missing) run by xargs -P over the same 50 generated JPEGs
# (3000x2000 photos-like frames with noise), in one run, for two jobs: to PNG at full size, and to
# JPEG quality 80 at half size. Each side is timed from start to end and its peak memory is the sum
# of the resident memory of all its processes (measure.py). ROUNDS rounds (3 unless told) run the
# sides one after another, the first side alternating from round to round so that both see the same
# load; the medians are printed. Usage: [ROUNDS=3] bench/images/run.sh [jobs]
# (default: the number of processors, for xargs -P; the converter uses one queue per processor).
# For the half-size JPEGs the PSNR of the first five outputs against a lossless half-size reference
# (ImageMagick's own resize of the source) is printed beside the sizes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${1:-$(nproc)}
rounds=${ROUNDS:-3}

. "$root/bench/bench-build.sh"
bench_needs ffmpeg convert compare python3 xargs
bench_build bench_images
media="$build/images-bench-media"

# The PNG job compares with libvips too: installed here, for this benchmark only.
if ! command -v vips >/dev/null && command -v apt-get >/dev/null; then
    apt-get install -y -qq libvips-tools >/dev/null 2>&1 || echo "libvips could not be installed: no libvips side"
fi

mkdir -p "$media/src"
if [ ! -f "$media/src/img50.jpg" ]; then
    ffmpeg -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc2=size=3000x2000:rate=25,noise=alls=12:allf=t" -frames:v 50 -q:v 3 \
        -start_number 1 "$media/src/img%02d.jpg"
fi
mapfile -t files < <(cd "$media/src" && ls img*.jpg)
count=${#files[@]}

# Keep the run's state (log, settings) out of the real home.
bench_home "$media"

measure() { python3 "$root/bench/images/measure.py" -- "$@" 2>/dev/null; }

report() { # name seconds peak_kib status
    awk -v n="$1" -v s="$2" -v m="$3" -v c="$count" -v rc="$4" \
        'BEGIN { printf "  %-12s %7.2f s  %6.2f images/s  peak %7.1f MiB  exit %s\n", n, s, c / s, m / 1024, rc }'
}

# One side of one job: "seconds peak_kib status" (outputs into $out-<side>, emptied first).
side() { # side job
    local dir="$out-$1"
    rm -rf "$dir" && mkdir -p "$dir"
    case "$1/$2" in
    app/png) (cd "$media/src" && measure "$build/bench/images/bench_images" "$dir" public.png 1 100 "${files[@]}") ;;
    app/*) (cd "$media/src" && measure "$build/bench/images/bench_images" "$dir" public.jpeg 0.8 50 "${files[@]}") ;;
    im/png) (cd "$media/src" && measure xargs -P "$jobs" -I{} convert {} "$dir/{}.png" < <(printf '%s\n' "${files[@]}")) ;;
    im/*) (cd "$media/src" && measure xargs -P "$jobs" -I{} convert {} -resize 50% -quality 80 "$dir/{}.jpg" \
        < <(printf '%s\n' "${files[@]}")) ;;
    vips/*) (cd "$media/src" && measure xargs -P "$jobs" -I{} vips copy {} "$dir/{}.png" \
        < <(printf '%s\n' "${files[@]}")) ;;
    esac
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "bench/images: $count JPEGs of 3000x2000, xargs -P $jobs, $(nproc) processors, $rounds rounds" \
    "(sides in turn, the first side alternating; medians), load average $(cut -d' ' -f1-3 /proc/loadavg)"
for job in png jpeg80-half; do
    out="$media/out-$job"
    sides=(app im)
    [ "$job" = png ] && command -v vips >/dev/null && sides+=(vips)
    declare -A times=() peaks=() codes=()
    for r in $(seq "$rounds"); do
        order=("${sides[@]}")
        [ $((r % 2)) = 0 ] && mapfile -t order < <(printf '%s\n' "${sides[@]}" | tac)
        for s in "${order[@]}"; do
            read -r t m rc < <(side "$s" "$job")
            times[$s]+="$t " peaks[$s]+="$m " codes[$s]=$(( ${codes[$s]:-0} > rc ? ${codes[$s]:-0} : rc ))
        done
    done
    # shellcheck disable=SC2086
    for s in "${sides[@]}"; do
        eval "${s}_s=$(median ${times[$s]}) ${s}_m=$(median ${peaks[$s]}) ${s}_rc=${codes[$s]}"
    done
    echo "$job:"
    report converter "$app_s" "$app_m" "$app_rc"
    report imagemagick "$im_s" "$im_m" "$im_rc"
    awk -v a="$app_s" -v i="$im_s" -v am="$app_m" -v im="$im_m" \
        'BEGIN { printf "  speed ratio %.2fx ImageMagick, memory ratio %.2f\n", i / a, am / im }'
    echo "  output bytes: converter $(du -sb "$out-app" | cut -f1), imagemagick $(du -sb "$out-im" | cut -f1)"
    if [ "$job" = png ] && [ -n "${vips_s:-}" ]; then
        report libvips "$vips_s" "$vips_m" "$vips_rc"
        awk -v a="$app_s" -v v="$vips_s" 'BEGIN { printf "  time ratio converter / libvips %.2f (goal <= 1.0)\n", a / v }'
        echo "  output bytes: libvips $(du -sb "$out-vips" | cut -f1)"
    fi
    if [ "$job" = jpeg80-half ]; then
        # Quality of the first five against ImageMagick's own half-size resize of the source, kept lossless.
        for f in "${files[@]:0:5}"; do
            ref="$media/ref-${f%.jpg}.png"
            [ -f "$ref" ] || convert "$media/src/$f" -resize 50% "$ref"
            a=$(compare -metric PSNR "$ref" "$out-app/${f%.jpg}.jpeg" null: 2>&1 || true)
            b=$(compare -metric PSNR "$ref" "$out-im/$f.jpg" null: 2>&1 || true)
            echo "  PSNR $f: converter $a dB, imagemagick $b dB"
        done
    fi
done
