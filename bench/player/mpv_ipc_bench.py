#!/usr/bin/env python3
"""The same figures from the mpv program over its JSON IPC: open to the first frame (loadfile to
playback-restart), the median latency of the same seeks (seek to playback-restart) and mpv's own
dropped-frame counters over a stretch of playback. Usage: mpv_ipc_bench.py FILE [seconds] [vo]"""
import json, os, shutil, socket, subprocess, sys, tempfile, time

# Each wait for mpv is bounded: a window that never gets its drawing context (Xvfb without
# --gpu-context=x11egl) or an mpv that died ends the run with a sentence instead of hanging it.
TIMEOUT = 30


def fail(message):
    print("mpv_ipc_bench.py: " + message, file=sys.stderr)
    sys.exit(2)


if shutil.which("mpv") is None:
    fail("needs mpv, which this machine lacks (Debian: apt-get install mpv)")
path = sys.argv[1]
seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 10
vo = sys.argv[3] if len(sys.argv) > 3 else "gpu"
extra = sys.argv[4:]
folder = tempfile.mkdtemp()
sock_path = os.path.join(folder, "mpv.sock")
log_path = os.path.join(folder, "mpv.log")
proc = subprocess.Popen(["mpv", "--no-config", "--idle=yes", "--force-window=yes", "--geometry=1280x720",
                         "--vo=" + vo, "--hwdec=no", "--ao=null", "--keep-open=yes", "--hr-seek=yes",
                         "--osc=no", "--input-ipc-server=" + sock_path, "--log-file=" + log_path] + extra,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def give_up(what):
    proc.kill()
    proc.wait()
    tail = ""
    try:
        with open(log_path, errors="replace") as f:
            tail = "".join(line for line in f.readlines()[-200:] if "[e]" in line or "[w]" in line)[-2000:]
    except OSError:
        pass
    fail(what + (" (its errors:\n" + tail + ")" if tail else "") +
         "; under Xvfb give MPV_BENCH_OPTIONS=--gpu-context=x11egl")


deadline = time.monotonic() + TIMEOUT
while not os.path.exists(sock_path):
    if proc.poll() is not None:
        give_up("mpv ended at its start with status %d" % proc.returncode)
    if time.monotonic() > deadline:
        give_up("mpv opened no control socket within %d s" % TIMEOUT)
    time.sleep(0.05)
s = socket.socket(socket.AF_UNIX)
s.settimeout(TIMEOUT)
s.connect(sock_path)
buf = b""


def send(*cmd):
    s.sendall(json.dumps({"command": list(cmd)}).encode() + b"\n")


def receive():
    global buf
    try:
        data = s.recv(65536)
    except socket.timeout:
        give_up("mpv answered nothing within %d s" % TIMEOUT)
    if not data:
        give_up("mpv closed its control socket")
    buf += data


def wait_event(name):
    global buf
    until = time.monotonic() + TIMEOUT
    while True:
        while b"\n" in buf:
            line, buf = buf.split(b"\n", 1)
            msg = json.loads(line)
            if msg.get("event") == name:
                return msg
        if time.monotonic() > until:
            give_up("mpv sent no %s within %d s" % (name, TIMEOUT))
        receive()


def prop(name):
    global buf
    s.sendall(json.dumps({"command": ["get_property", name], "request_id": 7}).encode() + b"\n")
    while True:
        while b"\n" in buf:
            line, buf = buf.split(b"\n", 1)
            msg = json.loads(line)
            if msg.get("request_id") == 7:
                return msg.get("data")
        receive()

time.sleep(0.5)
t0 = time.perf_counter()
send("loadfile", path, "replace")
wait_event("playback-restart")
print("open_to_first_frame_ms %.1f" % ((time.perf_counter() - t0) * 1000))
time.sleep(0.5)
send("set_property", "pause", True)
times = []
for target in [5, 12, 3, 15, 8, 1, 10]:
    t0 = time.perf_counter()
    send("seek", target, "absolute")
    wait_event("playback-restart")
    times.append((time.perf_counter() - t0) * 1000)
    time.sleep(0.1)
times.sort()
print("seek_median_ms %.1f" % times[len(times) // 2])
send("seek", 0, "absolute")
wait_event("playback-restart")
send("set_property", "pause", False)
time.sleep(seconds)
print("played_seconds %d" % seconds)
print("dropped_decoder %s" % prop("decoder-frame-drop-count"))
print("dropped_output %s" % prop("frame-drop-count"))
send("quit")
proc.wait(timeout=10)
