#!/usr/bin/env python3
"""The same figures from the mpv program over its JSON IPC: open to the first frame (loadfile to
playback-restart), the median latency of the same seeks (seek to playback-restart) and mpv's own
dropped-frame counters over a stretch of playback. Usage: mpv_ipc_bench.py FILE [seconds] [vo]"""
import json, os, socket, subprocess, sys, tempfile, time

path = sys.argv[1]
seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 10
vo = sys.argv[3] if len(sys.argv) > 3 else "gpu"
extra = sys.argv[4:]
sock_path = os.path.join(tempfile.mkdtemp(), "mpv.sock")
proc = subprocess.Popen(["mpv", "--no-config", "--idle=yes", "--force-window=yes", "--geometry=1280x720",
                         "--vo=" + vo, "--hwdec=no", "--ao=null", "--keep-open=yes", "--hr-seek=yes",
                         "--osc=no", "--input-ipc-server=" + sock_path] + extra,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
for _ in range(100):
    if os.path.exists(sock_path):
        break
    time.sleep(0.05)
s = socket.socket(socket.AF_UNIX)
s.connect(sock_path)
buf = b""

def send(*cmd):
    s.sendall(json.dumps({"command": list(cmd)}).encode() + b"\n")

def wait_event(name):
    global buf
    while True:
        while b"\n" in buf:
            line, buf = buf.split(b"\n", 1)
            msg = json.loads(line)
            if msg.get("event") == name:
                return msg
        buf += s.recv(65536)

def prop(name):
    global buf
    s.sendall(json.dumps({"command": ["get_property", name], "request_id": 7}).encode() + b"\n")
    while True:
        while b"\n" in buf:
            line, buf = buf.split(b"\n", 1)
            msg = json.loads(line)
            if msg.get("request_id") == 7:
                return msg.get("data")
        buf += s.recv(65536)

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
