#!/usr/bin/env bash
# Sound against picture over whole trims of a DVD-like program stream, run by hand: a 5-minute clip
# of 720x480 MPEG-2 at 29.97 fps with stereo AC-3 at 448 kbit/s, whose picture flashes white on the
# first frame of each second and whose sound beeps (1 kHz, 0.1 s) from that frame's time. The reader
# stamps some of its AC-3 frames a frame late and the next with the same stamp; a copy of it has
# some frames stamped late over two frames and early over two (the stamps of a few packets
# rewritten). Each clip is cut by the engine in one section (2-298 s) and in three, to the default
# "MP4" and to "MKV", as the conversion list sets them up; every output's beeps are matched to its
# flashes, and the run fails when a beep lies more than one AC-3 frame (32 ms) from its flash or one
# is missing.
# Usage: bench/convert/trim-sync.sh [work folder]   (default: the bench build's trim-sync folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

. "$root/bench/bench-build.sh"
bench_needs ffmpeg ffprobe python3
bench_build bench_trim_sync vantiqa_resources
work=${1:-"$build/trim-sync"}
mkdir -p "$work"
bench_home "$work"

clip="$work/dvd-beeps-300s.vob"
if [ ! -f "$clip" ]; then
    ffmpeg -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i "color=c=0x303030:s=720x480:r=30000/1001:d=300,noise=c0s=12:c0f=t,drawbox=c=white:t=fill:enable='lt(mod(n*1001,30000),1001)'" \
        -f lavfi -i "aevalsrc='if(between(t-ceil(floor(t)*30000/1001)*1001/30000,0,0.1),0.8*sin(2*PI*1000*t),0)':s=48000:d=300" \
        -ac 2 -c:v mpeg2video -b:v 6M -maxrate 9M -bufsize 1835k -g 15 -bf 2 -c:a ac3 -b:a 448k -shortest \
        -f vob "$clip.tmp.vob"
    mv "$clip.tmp.vob" "$clip"
fi

# The same clip with the stamps of two AC-3 packets in a row (each starting one frame) moved: a frame
# late at 30, 90, 150, 210 and 270 s, 20 ms early at 45 and 165 s.
glitched="$work/dvd-beeps-300s-glitched.vob"
if [ ! -f "$glitched" ]; then
    python3 - "$clip" "$glitched.tmp.vob" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
sounds = []  # (where the stamp lies, the stamp, frames starting in the packet)
i = 0
while i + 6 <= len(data):
    if data[i:i + 3] != b'\0\0\1':
        i += 1
        continue
    sid = data[i + 3]
    if sid == 0xB9:
        break
    if sid == 0xBA:
        i += 14 + (data[i + 13] & 7)
        continue
    if sid < 0xBB:
        i += 1
        continue
    length = (data[i + 4] << 8) | data[i + 5]
    if sid == 0xBD and data[i + 7] & 0x80:
        payload = i + 9 + data[i + 8]
        if data[payload] & 0xF8 == 0x80:
            p = data[i + 9:i + 14]
            stamp = ((p[0] >> 1) & 7) << 30 | p[1] << 22 | (p[2] >> 1) << 15 | p[3] << 7 | p[4] >> 1
            sounds.append((i + 9, stamp, data[payload + 1]))
    i += 6 + length
for at, shift in ((30, 2880), (45, -1800), (90, 2880), (150, 2880), (165, -1800), (210, 2880), (270, 2880)):
    k = next(k for k in range(len(sounds) - 2)
             if sounds[k][1] >= sounds[0][1] + at * 90000 and sounds[k][2] == 1 and sounds[k + 1][2] == 1)
    for where, stamp, _ in sounds[k:k + 2]:
        s = (stamp + shift) & ((1 << 33) - 1)
        data[where] = (data[where] & 0xF1) | ((s >> 29) & 0x0E)
        data[where + 1:where + 5] = bytes([(s >> 22) & 0xFF, ((s >> 14) & 0xFE) | 1, (s >> 7) & 0xFF, ((s << 1) & 0xFE) | 1])
open(sys.argv[2], 'wb').write(data)
EOF
    mv "$glitched.tmp.vob" "$glitched"
fi

# Prints the flashes and beeps of a file and the worst distance between them; fails beyond 32 ms.
check() {
    python3 - "$1" <<'EOF'
import subprocess, sys
path = sys.argv[1]
def run(args):
    return subprocess.run(args, check=True, capture_output=True).stdout
start = float(run(['ffprobe', '-v', 'error', '-show_entries', 'format=start_time', '-of', 'csv=p=0', path]).split(b',')[0])
times = sorted(float(t.split(b',')[0]) - start
               for t in run(['ffprobe', '-v', 'error', '-select_streams', 'v:0', '-show_entries',
                             'frame=best_effort_timestamp_time', '-of', 'csv=p=0', path]).split())
raw = run(['ffmpeg', '-nostdin', '-v', 'error', '-i', path, '-map', '0:v:0', '-vsync', 'passthrough', '-vf', 'scale=8:8',
           '-pix_fmt', 'gray', '-f', 'rawvideo', '-'])
if len(raw) // 64 != len(times):
    sys.exit(f'{len(times)} frame times for {len(raw) // 64} pictures')
flashes = [times[k] for k in range(len(times)) if sum(raw[k * 64:(k + 1) * 64]) / 64 > 128]
lead = run(['ffprobe', '-v', 'error', '-select_streams', 'a:0', '-show_entries', 'stream=start_time', '-of', 'csv=p=0',
            path])
lead = float(lead.split(b',')[0]) - start
pcm = run(['ffmpeg', '-nostdin', '-v', 'error', '-i', path, '-map', '0:a:0', '-ac', '1', '-ar', '48000', '-f', 's16le', '-'])
samples = memoryview(pcm).cast('h')
beeps, quiet = [], -10**9
for i, v in enumerate(samples):
    if abs(v) < 8000:
        continue
    if i - quiet > 2400:
        beeps.append(lead + i / 48000)
    quiet = i
worst = max((min(abs(b - f) for b in beeps) for f in flashes), default=0) if beeps else float('inf')
late = [f'{f:.3f}' for f in flashes if not beeps or min(abs(b - f) for b in beeps) > 0.032]
print(f'  {len(flashes)} flashes, {len(beeps)} beeps, worst {worst * 1000:.1f} ms'
      + (f'; off at {", ".join(late)}' if late else ''))
sys.exit(1 if late or len(beeps) != len(flashes) else 0)
EOF
}

failed=0
for source in "$clip" "$glitched"; do
    for sections in 2-298 2-95.5,100.3-200.6,205.4-298; do
        for target in 47:mp4 57:mkv; do
            out="$work/$(basename "${source%.vob}")-${sections//,/_}.${target#*:}"
            echo "$(basename "$source"), sections $sections, format ${target%%:*} (${target#*:}):"
            if ! "$build/bench/convert/bench_trim_sync" "$source" "$out" "${target%%:*}" "$sections" | sed 's/^/  /'; then
                failed=1
                continue
            fi
            check "$out" || failed=1
        done
    done
done
exit $failed
