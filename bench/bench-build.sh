# Sourced by the bench scripts: the one Release build all of them use, configured once and then only
# brought up to date with the targets a script needs. VANTIQA_BENCH_BUILD names another build folder
# (an existing one is configured again with the benchmarks on, keeping its own build type).
#   root=...; . "$root/bench/bench-build.sh"; bench_build TARGET...   # sets $build
bench_build() {
    build=${VANTIQA_BENCH_BUILD:-"$root/build/bench"}
    if [ -f "$build/CMakeCache.txt" ]; then
        cmake -B "$build" -DVANTIQA_BUILD_BENCH=ON >/dev/null
    else
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTIQA_BUILD_BENCH=ON \
            -DVANTIQA_BUILD_TESTS=OFF >/dev/null
    fi
    cmake --build "$build" -j "${BENCH_BUILD_JOBS:-$(nproc)}" --target "$@" >/dev/null
}
