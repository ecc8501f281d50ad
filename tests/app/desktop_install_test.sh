#!/usr/bin/env bash
# The user install of the menu entry and icons (scripts/install-desktop), in a temporary home:
#   desktop_install_test.sh <install-desktop script> <built vantiqa program>
# A launcher (gio) starts the installed entries, so a wrongly quoted Exec line shows as a wrong program.
set -euo pipefail

script=$(realpath -- "$1")
program=$2
resources=$(dirname -- "$(dirname -- "$(dirname -- "$program")")")/resources

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

root=$(mktemp -d)
trap 'rm -rf -- "$root"' EXIT
export HOME="$root/home"
export XDG_DATA_HOME="$root/data home"
export XDG_CONFIG_HOME="$root/config"
export XDG_CACHE_HOME="$root/cache"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
apps="$XDG_DATA_HOME/applications"
entry="$apps/vantiqa.desktop"
hicolor="$XDG_DATA_HOME/icons/hicolor"

# --- The built program: one line of output, a valid entry naming it, every icon, the link handler.
output=$("$script" --quiet "$program")
[ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || fail "--quiet printed more than one line: $output"
[[ "$output" == *"$entry"* ]] || fail "the one line does not say where the entry went: $output"
desktop-file-validate "$entry" || fail "the installed entry does not validate"
grep -qxF "Exec=$program %U" "$entry" || fail "Exec does not name $program: $(grep '^Exec=' "$entry")"
grep -qxF "TryExec=$program" "$entry" || fail "TryExec does not name $program"
grep -qx 'Icon=vantiqa' "$entry" || fail "Icon is not vantiqa"
grep -q '^MimeType=.*x-scheme-handler/drelvo;' "$entry" || fail "the entry does not handle drelvo links"
grep -q '^MimeType=.*video/mp4;' "$entry" || fail "the entry does not open MP4 videos"
grep -qxF 'x-scheme-handler/drelvo=vantiqa.desktop;' "$apps/mimeinfo.cache" ||
    fail "the MIME cache does not name the entry for drelvo links"
for size in 16 22 24 32 48 64 128 256 512; do
    icon="$hicolor/${size}x$size/apps/vantiqa.png"
    cmp -s "$icon" "$resources/icons/hicolor/${size}x$size/apps/vantiqa.png" || fail "icon $icon missing or different"
done
cmp -s "$hicolor/scalable/apps/vantiqa.svg" "$resources/icons/hicolor/scalable/apps/vantiqa.svg" ||
    fail "the scalable icon is missing"
leftovers=$(find "$root" -name '.vantiqa-install.*')
[ -z "$leftovers" ] || fail "temporary files left behind: $leftovers"
# Installing again replaces the same files.
"$script" --quiet "$program" >/dev/null || fail "a second install failed"
[ "$(find "$XDG_DATA_HOME" -name 'vantiqa*' -type f | wc -l)" -eq 11 ] || fail "a second install added files"
# A relative program path is taken from where the script is run.
(cd "$(dirname -- "$program")" && "$script" --quiet ./vantiqa >/dev/null) || fail "a relative program path failed"
grep -qxF "Exec=$program %U" "$entry" || fail "a relative program path gave $(grep '^Exec=' "$entry")"

# --- Programs in folders whose names need quoting in an entry: the launcher must start exactly them,
# with the opened file as a URL and a drelvo link unchanged.
touch "$root/clip one.mp4"
# shellcheck disable=SC2016 # the names hold a literal "$" and backquotes on purpose
odd_names=("with space" 'double"quote' 'dollar$HOME' 'back\slash' 'back`quote`' "single'quote" 'all "$`\ of them')
for name in "${odd_names[@]}"; do
    tree="$root/trees/$name"
    mkdir -p "$tree/src/app"
    ln -s "$resources" "$tree/resources"
    # shellcheck disable=SC2016 # the stand-in program's own text
    printf '#!/bin/sh\nprintf "%%s\\n" "$0" "$@" >"$ARGS_OUT"\n' >"$tree/src/app/vantiqa"
    chmod +x "$tree/src/app/vantiqa"
    export ARGS_OUT="$root/args"
    rm -f "$ARGS_OUT"
    "$script" --quiet "$tree/src/app/vantiqa" >/dev/null || { fail "[$name] install failed"; continue; }
    desktop-file-validate "$entry" || fail "[$name] the entry does not validate"
    gio launch "$entry" "$root/clip one.mp4" "drelvo://open?id=7" || fail "[$name] the launcher refused the entry"
    # The launcher may return before the program has written its arguments: a minute for a loaded machine.
    for _ in $(seq 600); do
        [ -s "$ARGS_OUT" ] && break
        sleep 0.1
    done
    # A launcher may hand a local file over as its path or as a file URL.
    started=$(cat "$ARGS_OUT" 2>/dev/null || echo nothing)
    as_path=$(printf '%s\n' "$tree/src/app/vantiqa" "$root/clip one.mp4" "drelvo://open?id=7")
    as_url=$(printf '%s\n' "$tree/src/app/vantiqa" "file://$root/clip%20one.mp4" "drelvo://open?id=7")
    [ "$started" == "$as_path" ] || [ "$started" == "$as_url" ] || fail "[$name] the launcher started: $started"
done

# A path an entry cannot name is refused before anything is replaced.
before=$(cat "$entry")
mkdir -p "$root/trees/100%/src/app"
cp "$root/trees/with space/src/app/vantiqa" "$root/trees/100%/src/app/"
if "$script" --quiet "$root/trees/100%/src/app/vantiqa" 2>/dev/null; then
    fail "a program path with % was accepted"
fi
[ "$(cat "$entry")" == "$before" ] || fail "a refused install changed the entry"
if "$script" --quiet "$root/no such program" 2>/dev/null; then
    fail "a missing program was accepted"
fi

# --- Uninstall removes every file it installed, and says so when there is nothing left to remove.
"$script" --uninstall >/dev/null || fail "--uninstall failed"
[ ! -e "$entry" ] || fail "--uninstall left the entry"
remaining=$(find "$XDG_DATA_HOME" -name 'vantiqa*')
[ -z "$remaining" ] || fail "--uninstall left: $remaining"
[ ! -e "$hicolor" ] || fail "--uninstall left the emptied icon folders"
! grep -q 'vantiqa' "$apps/mimeinfo.cache" 2>/dev/null || fail "the MIME cache still names the entry"
again=$("$script" --uninstall) || fail "a second --uninstall failed"
[[ "$again" == *"nothing"* ]] || fail "a second --uninstall did not say there was nothing: $again"

[ "$failures" -eq 0 ] || exit 1
echo "desktop install: all checks passed"
