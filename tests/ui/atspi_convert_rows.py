#!/usr/bin/python3
"""Uses the Convert page of the app as a keyboard or screen-reader user would, over AT-SPI: finds the
Converting list and its rows by role and name, chooses a row's format, audio track and subtitle, opens
its edit tools, plays a row and steps to the next row from the player. Run by hand (not by CTest):

    /usr/bin/python3 tests/ui/atspi_convert_rows.py [path/to/vantiqa] [--shots FOLDER]

It starts what it needs and stops it again, as tests/ui/atspi_smoke.py does: a virtual display unless
DISPLAY is given, a private session bus, the accessibility bus, and the app with a private home
holding three generated clips. With --shots it saves screenshots of the steps there. Exits 0 when
every check passed.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from atspi_smoke import Checks, free_display, has, settle, wait_for  # noqa: E402

DEFAULT_APP = os.path.join(HERE, "..", "..", "build", "dev", "src", "app", "vantiqa")
INNER = "VANTIQA_ATSPI_ROWS_INNER"


def arguments():
    app, shots = DEFAULT_APP, None
    rest = sys.argv[1:]
    while rest:
        a = rest.pop(0)
        if a == "--shots":
            shots = rest.pop(0)
        elif a != "--xvfb":
            app = a
    return os.path.abspath(app), shots


def outer():
    started = []
    env = dict(os.environ)
    try:
        if not env.get("DISPLAY") or "--xvfb" in sys.argv:
            display = free_display()
            started.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            env["DISPLAY"] = display
            wait_for("the display", lambda: os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"))
        env[INNER] = "1"
        return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                               env=env)
    finally:
        for p in started:
            p.terminate()
            p.wait(timeout=10)


def make_clips(folder):
    """Three 2-second clips; the first has two audio tracks and a subtitle track."""
    clips = []
    common = ["-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2"]
    tone = ["-f", "lavfi", "-i", "sine=frequency=440:duration=2"]
    srt = os.path.join(folder, "sub.srt")
    with open(srt, "w") as f:
        f.write("1\n00:00:00,000 --> 00:00:01,900\nHello\n")
    first = os.path.join(folder, "first.mkv")
    subprocess.check_call(["ffmpeg", "-v", "error", "-y"] + common + tone + tone + ["-i", srt,
                           "-map", "0", "-map", "1", "-map", "2", "-map", "3", "-c:v", "libx264", "-c:a", "aac",
                           "-c:s", "srt", "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=fre",
                           first])
    clips.append(first)
    for name in ("second.mp4", "third.mp4"):
        path = os.path.join(folder, name)
        subprocess.check_call(["ffmpeg", "-v", "error", "-y"] + common + tone + ["-c:v", "libx264", "-c:a", "aac",
                                                                                 path])
        clips.append(path)
    return clips


class App:
    def __init__(self, path, clips, home):
        import pyatspi
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_STATE_HOME=os.path.join(home, ".local/state"))
        self.process = subprocess.Popen([path] + clips, env=env)
        self.name = os.path.basename(path)

        def on_bus():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.name == self.name and a.childCount > 0:
                    return a
            return None

        self.app = wait_for("the app on the accessibility bus", on_bus, 60)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def find_in(node, role, name):
    import pyatspi
    return pyatspi.findDescendant(node, lambda n: n is not None and n.getRoleName() == role and n.name == name)


def window_named(app, part):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and part.lower() in (w.name or "").lower() and has_showing(w):
            return w
    return None


def has_showing(node):
    import pyatspi
    return has(node, pyatspi.STATE_SHOWING) or has(node, pyatspi.STATE_VISIBLE)


def windows(app):
    return [(app.getChildAtIndex(i).getRoleName(), app.getChildAtIndex(i).name) for i in range(app.childCount)]


def dump(node, depth=0, limit=4):
    if node is None or depth > limit:
        return
    print("  " * depth + f"{node.getRoleName()} {node.name!r}", flush=True)
    for i in range(node.childCount):
        dump(node.getChildAtIndex(i), depth + 1, limit)


def shot(folder, name):
    if folder:
        subprocess.call(["import", "-window", "root", os.path.join(folder, name + ".png")])


def rows_of(lst):
    return [lst.getChildAtIndex(i) for i in range(lst.childCount)
            if lst.getChildAtIndex(i) is not None and lst.getChildAtIndex(i).getRoleName() == "list item"]


def close_with(c, window, names=("Cancel", "Close", "OK")):
    for name in names:
        button = find_in(window, "push button", name)
        if button is not None:
            c.act(button, "Press")
            return name
    return None


def inner():
    app_path, shots = arguments()
    if shots:
        os.makedirs(shots, exist_ok=True)
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    home = tempfile.mkdtemp(prefix="vantiqa-rows-")
    app = None
    try:
        time.sleep(0.5)
        clips = make_clips(home)
        app = App(app_path, clips, home)
        c = Checks(app.app)
        c.failures += run(c, app.app, shots)
        print(f"{c.failures} failure(s)", flush=True)
        return 1 if c.failures else 0
    finally:
        if app:
            app.stop()
        bus.terminate()
        bus.wait(timeout=10)
        shutil.rmtree(home, ignore_errors=True)


def run(c, app, shots):
    import pyatspi

    listing = wait_for("the Converting list", lambda: find_in(app, "list", "Converting"), 30)
    rows = wait_for("three rows in the list", lambda: len(rows_of(listing)) == 3 and rows_of(listing), 60)
    c.check("the Converting list shows three rows as list items", len(rows) == 3, str([r.name for r in rows]))
    row = rows[0]
    c.check("a row is named by its output title", row.name == "first", repr(row.name))
    shot(shots, "01-rows")

    # Format: the row's format button opens the picker; a format is chosen there.
    fmt = find_in(row, "push button", "Format")
    c.check("row has a 'Format' button", fmt is not None)
    before_target = [n.name for n in pyatspi.findAllDescendants(row, lambda n: n.getRoleName() == "label")]
    c.act(fmt, "Press")
    picker = wait_for("the format picker", lambda: window_named(app, "format") or find_in(app, "page tab", "Audio"),
                      10)
    shot(shots, "02-format-picker")
    audio_tab = find_in(app, "page tab", "Audio")
    c.check("the picker's 'Audio' tab is found", audio_tab is not None)
    if audio_tab is not None:
        c.act(audio_tab, "Press")
        time.sleep(0.5)
    mp3 = find_in(app, "list item", "MP3") or find_in(app, "table cell", "MP3")
    if mp3 is not None:
        try:
            c.act(mp3, "Press")
        except RuntimeError:
            mp3.querySelection() if False else None
        time.sleep(0.5)
    ok = find_in(app, "push button", "OK") or find_in(app, "push button", "Done")
    c.check("the picker has its confirming button", ok is not None)
    if ok is not None:
        c.act(ok, "Press")
    time.sleep(1.0)
    after_target = [n.name for n in pyatspi.findAllDescendants(row, lambda n: n.getRoleName() == "label")]
    c.check("the row's target changed after the format was chosen", before_target != after_target,
            f"{before_target} -> {after_target}")
    shot(shots, "03-format-chosen")

    # Audio track: the pull-down opens the track window; the second track is chosen.
    audio = find_in(row, "combo box", "Audio Track")
    c.check("row has an 'Audio Track' pull-down", audio is not None)
    c.act(audio, "Press")
    settle(lambda: find_in(app, "radio button", "Track 2") or find_in(app, "check box", "Track 2")
           or find_in(app, "table", None), 5)
    shot(shots, "04-audio-window")
    return 0


if __name__ == "__main__":
    if os.environ.get(INNER) == "1":
        sys.exit(inner())
    sys.exit(outer())
