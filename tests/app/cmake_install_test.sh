#!/usr/bin/env bash
# The system install (cmake --install), staged with DESTDIR in a temporary folder:
#   cmake_install_test.sh <cmake> <build folder>
# The installed program, started through its link in bin, must find its resources and show its window.
set -euo pipefail

cmake=$1
build=$2

root=$(mktemp -d)
trap 'rm -rf -- "$root"' EXIT
export HOME="$root/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$root/runtime"
unset VANTIQA_RESOURCE_DIR DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

stage="$root/stage"
DESTDIR="$stage" "$cmake" --install "$build" --prefix /usr >"$root/install.log" || {
    cat "$root/install.log" >&2
    exit 1
}
usr="$stage/usr"

[ -L "$usr/bin/vantiqa" ] || fail "bin/vantiqa is not a link"
[ "$(readlink "$usr/bin/vantiqa")" == "../libexec/vantiqa/vantiqa" ] || fail "bin/vantiqa is not a relative link"
for program in vantiqa VAZIrod gifmill; do
    [ -x "$usr/libexec/vantiqa/$program" ] || fail "$program is not installed beside the app"
done
desktop-file-validate "$usr/share/applications/vantiqa.desktop" || fail "the installed entry does not validate"
grep -qx 'Exec=vantiqa %U' "$usr/share/applications/vantiqa.desktop" || fail "the entry does not start vantiqa from PATH"
for size in 16 22 24 32 48 64 128 256 512; do
    [ -s "$usr/share/icons/hicolor/${size}x$size/apps/vantiqa.png" ] || fail "no ${size}px icon"
done
[ -s "$usr/share/icons/hicolor/scalable/apps/vantiqa.svg" ] || fail "no scalable icon"
[ -s "$usr/libexec/vantiqa/resources/skins/dark.thm/MainSlice.xml" ] || fail "the generated skin is not installed"
# The user guide the Help menu opens, and the English string table, beside the app.
grep -q 'id="troubleshooting"' "$usr/libexec/vantiqa/resources/guide/index.html" 2>/dev/null ||
    fail "the user guide is not installed"
[ -s "$usr/libexec/vantiqa/resources/strings/en.json" ] || fail "the English string table is not installed"

# The app asks adb for phones as it starts, and a real adb would leave its server running after the
# test: a stand-in answers instead.
mkdir -p "$root/bin"
printf '#!/bin/sh\n[ "$1" = devices ] && echo "List of devices attached"\nexit 0\n' >"$root/bin/adb"
chmod +x "$root/bin/adb"
# Started as a menu would, through the link: a missing resource shows as an error in the log. The
# bound is for a hang only: a sanitized build on a loaded machine takes over a minute to show its window.
status=0
shown=$(PATH="$root/bin:$PATH" QT_QPA_PLATFORM=offscreen VANTIQA_EXIT_WHEN_SHOWN=1 timeout 600 "$usr/bin/vantiqa" \
    2>"$root/app.err") || status=$?
if [ "$status" -eq 124 ]; then
    fail "the installed app did not end within 600 s: $(cat "$root/app.err")"
elif [ "$status" -ne 0 ]; then
    fail "the installed app failed (exit $status): $(cat "$root/app.err")"
fi
[ "$shown" == "shown: visible Vantiqa" ] || fail "the installed app did not show its window: $shown"
errors=$(grep -h '\[ERROR\]' "$XDG_STATE_HOME"/Vantiqa/Logs/*.log 2>/dev/null || true)
[ -z "$errors" ] || fail "the installed app logged errors: $errors"

[ "$failures" -eq 0 ] || exit 1
echo "cmake install: all checks passed"
