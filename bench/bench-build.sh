# Sourced by every bench script (from root=... set to the clone):
#   bench_needs PROGRAM...   stops the script, saying which programs are missing and the Debian
#                            packages that bring them, before anything is built or generated;
#   bench_home FOLDER        makes FOLDER/home the run's home and XDG folders, so that no run writes
#                            into the invoking user's own settings, logs, library or caches;
#   bench_build TARGET...    the one Release build all of them use, configured once and then only
#                            brought up to date with the targets a script needs (sets $build).
# VANTIQA_BENCH_BUILD names another build folder (an existing one is configured again with the
# benchmarks on, keeping its own build type).

# The Debian package of a program the benches run.
bench_package_of() {
    case $1 in
    ffmpeg | ffprobe) echo ffmpeg ;;
    convert | compare | identify) echo imagemagick ;;
    taskset | unshare) echo util-linux ;;
    ninja) echo ninja-build ;;
    xvfb-run | Xvfb) echo xvfb ;;
    *) echo "$1" ;;
    esac
}

bench_needs() {
    local missing=() packages=() p
    for p in "$@"; do
        command -v "$p" >/dev/null 2>&1 && continue
        missing+=("$p")
        packages+=("$(bench_package_of "$p")")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "$(basename "$(dirname "$0")")/$(basename "$0"): needs ${missing[*]}, which this machine lacks" \
        "(Debian: apt-get install $(printf '%s\n' "${packages[@]}" | sort -u | paste -sd' '))" >&2
    exit 2
}

bench_home() {
    local home=$1/home
    mkdir -p "$home/config" "$home/data" "$home/state" "$home/cache"
    chmod 700 "$home"
    export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state \
        XDG_CACHE_HOME=$home/cache
}

bench_build() {
    bench_needs cmake ninja c++ pkg-config
    build=${VANTIQA_BENCH_BUILD:-"$root/build/bench"}
    local log
    log=$(mktemp)
    if { if [ -f "$build/CMakeCache.txt" ]; then
        cmake -B "$build" -DVANTIQA_BUILD_BENCH=ON
    else
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTIQA_BUILD_BENCH=ON \
            -DVANTIQA_BUILD_TESTS=OFF
    fi && cmake --build "$build" -j "${BENCH_BUILD_JOBS:-$(nproc)}" --target "$@"; } >"$log" 2>&1; then
        rm -f "$log"
        return 0
    fi
    # The build's own words say what is missing (a library's package, a compiler error).
    tail -n 40 "$log" >&2
    echo "$(basename "$(dirname "$0")")/$(basename "$0"): building $* in $build failed (above; all of it in $log)" >&2
    exit 1
}
