#!/usr/bin/env bash
# Starting the app without a display (scripts/on-display), with a stand-in program that reports what it
# got: the virtual display it announces works, the screenshot command it prints takes a picture, a kill
# or Ctrl+C quits the program while its display still exists, and the display is gone afterwards.
#   on_display_test.sh <on-display script>
set -euo pipefail

script=$(realpath -- "$1")

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

root=$(mktemp -d)
children=()
finish() {
    for pid in "${children[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf -- "$root"
}
trap finish EXIT
export HOME="$root/home" TMPDIR="$root/tmp" OUT="$root/out"
mkdir -p "$HOME" "$TMPDIR" "$OUT"
unset DISPLAY WAYLAND_DISPLAY

# The stand-in: writes its display and arguments, then either leaves at once with status 3 or waits to be
# told to quit (SIGTERM or SIGINT) and notes whether its display was still there at that moment.
app="$root/app"
cat >"$app" <<'EOF'
#!/bin/bash
printf '%s\n' "$DISPLAY" "$@" >"$OUT/args.tmp"
mv "$OUT/args.tmp" "$OUT/args"
[ "${APP_MODE:-}" != exit ] || exit 3
quit() {
    if [ -S "/tmp/.X11-unix/X${DISPLAY#:}" ]; then echo "with display" >"$OUT/quit"; else echo "display gone" >"$OUT/quit"; fi
    exit 7
}
trap quit TERM INT
while :; do sleep 0.1; done
EOF
chmod +x "$app"

wait_for() { # condition, in tenths of seconds
    local i
    for ((i = 0; i < $2; i++)); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}

display_gone() {
    [ ! -e "/tmp/.X11-unix/X$1" ] && [ ! -e "/tmp/.X$1-lock" ]
}

# --- With a display the program simply runs there, silently.
# shellcheck disable=SC2016 # the program's own text
out=$(DISPLAY=:57 "$script" bash -c 'printf "%s|" "$DISPLAY" "$@"' x "a b" 2>"$root/err") || fail "with a display: failed"
[ "$out" == ":57|a b|" ] || fail "with a display: the program got $out"
[ ! -s "$root/err" ] || fail "with a display: it said $(cat "$root/err")"

# --- Without one: the program runs on the announced virtual display with its arguments, its status is
# the script's, and the display and the private folder are gone after.
status=0
# shellcheck disable=SC2016 # a literal dollar on purpose
odd='c"$d'
APP_MODE="exit" "$script" "$app" "a b" "$odd" 2>"$root/err" || status=$?
[ "$status" -eq 3 ] || fail "the program's status 3 became $status"
number=$(sed -n 's/.*virtual display, :\([0-9]*\).*/\1/p' "$root/err")
[ -n "$number" ] || fail "the virtual display was not named: $(cat "$root/err")"
[ "$(cat "$OUT/args" 2>/dev/null)" == "$(printf '%s\n' ":$number" "a b" "$odd")" ] ||
    fail "the program got: $(cat "$OUT/args" 2>/dev/null)"
display_gone "$number" || fail "the virtual display :$number outlived the program"
[ -z "$(ls -A "$TMPDIR")" ] || fail "left behind: $(ls -A "$TMPDIR")"

# --- A running program: the printed screenshot command works; the printed kill, or Ctrl+C, quits the
# program before its display is stopped.
for how in kill ctrl-c; do
    rm -f "$OUT/args" "$OUT/quit" "$root/err"
    # Its own process group stands for the terminal's foreground group that Ctrl+C signals. A program
    # this shell starts in the background ignores SIGINT, unlike one started from a terminal: undo that.
    setsid env --default-signal=INT "$script" "$app" 2>"$root/err" &
    pid=$!
    children+=("$pid")
    wait_for "[ -s '$OUT/args' ]" 300 || fail "[$how] the program did not start: $(cat "$root/err")"
    number=$(sed -n 's/.*virtual display, :\([0-9]*\).*/\1/p' "$root/err")
    shot=$(sed -n 's/.*screenshot: //p' "$root/err")
    (cd "$root" && bash -c "$shot") || fail "[$how] the screenshot command failed: $shot"
    [ "$(identify -format '%wx%h' "$root/shot.png" 2>/dev/null)" == 1280x800 ] || fail "[$how] no screenshot"
    rm -f "$root/shot.png"
    if [ "$how" == kill ]; then
        target=$(sed -n 's/.*or kill \([0-9]*\).*/\1/p' "$root/err")
        [ "$target" == "$pid" ] || fail "[$how] the script named $target to kill, not itself ($pid)"
        kill "$target"
    else
        kill -INT -- "-$pid"
    fi
    if ! wait_for "! kill -0 $pid 2>/dev/null" 200; then
        fail "[$how] the script did not end"
        kill -KILL -- "-$pid" 2>/dev/null || true
    fi
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 7 ] || fail "[$how] the script ended with $status, not the program's 7"
    [ "$(cat "$OUT/quit" 2>/dev/null)" == "with display" ] ||
        fail "[$how] the program quit: $(cat "$OUT/quit" 2>/dev/null || echo never)"
    wait_for "display_gone $number" 50 || fail "[$how] the virtual display :$number outlived the program"
done

[ "$failures" -eq 0 ] || exit 1
echo "on-display: all checks passed"
