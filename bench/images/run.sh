#!/usr/bin/env bash
# Image converter benchmark, run by hand: the converter's batch (its loader, naming and worker queues,
# no window) against ImageMagick's convert (and, for PNG, libvips's `vips copy`, installed by this
# script when missing) run by xargs -P over the same 50 generated JPEGs
# (3000x2000 photos-like frames with noise), in one run, for two jobs: to PNG at full size, and to
# JPEG quality 80 at half size. Each side is timed from start to end and its peak memory is the sum
# of the resident memory of all its processes (measure.py). Usage: bench/images/run.sh [jobs]
# (default: the number of processors, for xargs -P; the converter uses one queue per processor).
# For the half-size JPEGs the PSNR of the first five outputs against a lossless half-size reference
# (ImageMagick's own resize of the source) is printed beside the sizes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/bench-images"
media="$build/images-bench-media"
jobs=${1:-$(nproc)}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTIQA_BUILD_BENCH=ON \
    -DVANTIQA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_images -j2 >/dev/null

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

export HOME="$media/home" XDG_DATA_HOME="$media/home/data" XDG_CONFIG_HOME="$media/home/config" \
    XDG_STATE_HOME="$media/home/state" XDG_CACHE_HOME="$media/home/cache"

measure() { python3 "$root/bench/images/measure.py" -- "$@" 2>/dev/null; }

report() { # name seconds peak_kib status
    awk -v n="$1" -v s="$2" -v m="$3" -v c="$count" -v rc="$4" \
        'BEGIN { printf "  %-12s %7.2f s  %6.2f images/s  peak %7.1f MiB  exit %s\n", n, s, c / s, m / 1024, rc }'
}

echo "bench/images: $count JPEGs of 3000x2000, xargs -P $jobs, $(nproc) processors"
for job in png jpeg80-half; do
    out="$media/out-$job"
    rm -rf "$out-app" "$out-im"
    mkdir -p "$out-app" "$out-im"
    if [ "$job" = png ]; then
        read -r app_s app_m app_rc < <(cd "$media/src" && measure "$build/bench/images/bench_images" "$out-app" \
            public.png 1 100 "${files[@]}")
        read -r im_s im_m im_rc < <(cd "$media/src" && measure xargs -P "$jobs" -I{} convert {} "$out-im/{}.png" \
            < <(printf '%s\n' "${files[@]}"))
        if command -v vips >/dev/null; then
            rm -rf "$out-vips" && mkdir -p "$out-vips"
            read -r vips_s vips_m vips_rc < <(cd "$media/src" && measure xargs -P "$jobs" -I{} vips copy {} \
                "$out-vips/{}.png" < <(printf '%s\n' "${files[@]}"))
        fi
    else
        read -r app_s app_m app_rc < <(cd "$media/src" && measure "$build/bench/images/bench_images" "$out-app" \
            public.jpeg 0.8 50 "${files[@]}")
        read -r im_s im_m im_rc < <(cd "$media/src" && measure xargs -P "$jobs" -I{} convert {} -resize 50% \
            -quality 80 "$out-im/{}.jpg" < <(printf '%s\n' "${files[@]}"))
    fi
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
