#!/usr/bin/python3
"""Meets, in the real app, the failures a person meets, and reads what the rows and messages say over
AT-SPI. Run by hand as root (not by CTest): it mounts cards in a mount namespace of its own.

    /usr/bin/python3 tests/ui/failure_rows.py [path/to/vantiqa] [--shots DIR]

- A card mounted read-only, and a FAT card (through fusefat) sent a file with ":" in its name.
- A conversion whose output folder fills up while it runs.
- A finished download whose file was removed, sent to the transfer and the convert lists.
- A paused download whose stored resume data lost its work folder, resumed after a restart.

Everything it makes lives in a temporary folder (the home, the media, the card image); /media is a
tmpfs of the namespace, so nothing outside the temporary folder is touched. Needs Debian's xvfb, dbus,
at-spi2-core, python3-pyatspi, ffmpeg, yt-dlp, fusefat and dosfstools; imagemagick for --shots.
Exits 0 when every check passed.
"""

import http.server
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # the shared helpers leave no cache in the source tree
from desktop_waits import free_display, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_APP = os.path.join(HERE, "..", "..", "build", "dev", "src", "app", "vantiqa")
INNER = "VANTIQA_FAILURE_ROWS_INNER"
OUTPUT = "Videos/Pelliqo Vantiqa"


def ffmpeg(args, out):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:d=%s" % args,
                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-b:v", "1M", out], check=True)


def outer(app, shots):
    if os.geteuid() != 0:
        print("run as root: the cards are mounted in a mount namespace of this run", file=sys.stderr)
        return 2
    root = tempfile.mkdtemp(prefix="vantiqa-failure-rows.")
    started = []
    try:
        media = os.path.join(root, "media")
        home = os.path.join(root, "home")
        os.makedirs(media)
        os.makedirs(home, mode=0o700)
        ffmpeg("2", os.path.join(media, "clip.mp4"))
        ffmpeg("20", os.path.join(media, "long.mp4"))
        shutil.copy(os.path.join(media, "clip.mp4"), os.path.join(media, "talk: part 1.mp4"))
        subprocess.run(["mkfs.fat", "-C", "-n", "FATCARD", os.path.join(root, "card.img"), "16384"], check=True,
                       stdout=subprocess.DEVNULL)
        display = free_display(140)
        started.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for("the display", lambda: os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"), 10)
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=f"{home}/.config",
                   XDG_DATA_HOME=f"{home}/.local/share", XDG_CACHE_HOME=f"{home}/.cache",
                   XDG_STATE_HOME=f"{home}/.local/state", XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        env[INNER] = root
        if shots:
            env["FAILURE_ROWS_SHOTS"] = os.path.abspath(shots)
        return subprocess.call(["unshare", "-m", "--propagation", "private", "dbus-run-session", "--",
                                sys.executable, os.path.abspath(__file__), app], env=env)
    finally:
        for p in started:
            p.terminate()
            p.wait(timeout=10)
        shutil.rmtree(root, ignore_errors=True)


class Server(http.server.BaseHTTPRequestHandler):
    """The media folder over loopback; "slow-" names go at 150 kB/s and take a range."""
    folder = ""

    def do_GET(self):
        name = self.path.lstrip("/")
        slow = name.startswith("slow-")
        path = os.path.join(self.folder, name[5:] if slow else name)
        if "/" in name or not os.path.isfile(path):
            self.send_error(404)
            return
        size = os.path.getsize(path)
        start = 0
        wanted = self.headers.get("Range", "")
        if wanted.startswith("bytes="):
            start = int(wanted[6:].split("-")[0] or 0)
            self.send_response(206)
            self.send_header("Content-Range", f"bytes {start}-{size - 1}/{size}")
        else:
            self.send_response(200)
        self.send_header("Content-Type", "video/mp4")
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(size - start))
        self.end_headers()
        with open(path, "rb") as f:
            f.seek(start)
            while chunk := f.read(16384):
                try:
                    self.wfile.write(chunk)
                except OSError:
                    return
                if slow:
                    time.sleep(len(chunk) / 150000)

    def log_message(self, *args):
        pass


class Run:
    def __init__(self, app_path, root):
        import pyatspi
        self.pyatspi = pyatspi
        self.app_path = app_path
        self.root = root
        self.media = os.path.join(root, "media")
        self.home = os.environ["HOME"]
        self.shots = os.environ.get("FAILURE_ROWS_SHOTS")
        self.failures = 0
        self.process = None
        self.app = None

    # The app and its nodes.
    def start(self, *args):
        log = open(os.path.join(self.root, "app.log"), "ab")
        self.process = subprocess.Popen([self.app_path, *args], cwd=self.media, stdout=log, stderr=log)
        log.close()

        def on_bus():
            desktop = self.pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.name == "Vantiqa" and a.childCount > 0:
                    return a
        self.app = wait_for("the app on the accessibility bus", on_bus, 60)

    def quit(self):
        self.click(self.need("menu item", "Vantiqa"))
        self.click(self.need("menu item", "Quit Vantiqa"))
        self.process.wait(timeout=60)

    def find(self, role, name=None, under=None, showing=True, test=None):
        pyatspi = self.pyatspi

        def fits(n):
            if n is None or n.getRoleName() != role or (name is not None and n.name != name):
                return False
            if showing and not n.getState().contains(pyatspi.STATE_SHOWING):
                return False
            return test is None or test(n)
        return pyatspi.findDescendant(under or self.app, fits)

    def need(self, role, name=None, under=None, seconds=30, test=None):
        return wait_for(f"{role} {name!r}", lambda: self.find(role, name, under, test=test), seconds)

    @staticmethod
    def press(node, action="Press"):
        a = node.queryAction()
        for i in range(a.nActions):
            if a.getName(i).replace(" ", "").lower() == action.lower():
                a.doAction(i)
                return
        raise RuntimeError(f"{node.name!r} has no action {action!r}")

    def click(self, node):
        e = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(e.x + e.width // 2), str(e.y + e.height // 2), "click", "1"])

    def open_file(self, path):
        """Names path in the open panel that comes up and loads it."""
        field = self.need("text", "File name:")
        field.queryEditableText().setTextContents(path)
        self.press(self.need("push button", "Load"))

    def shot(self, name):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            subprocess.run(["import", "-window", "root", os.path.join(self.shots, name)])

    def check(self, label, ok, detail=""):
        print(f"{'ok  ' if ok else 'FAIL'} {label}{': ' + detail if detail else ''}", flush=True)
        if not ok:
            self.failures += 1

    def row(self, name):
        return self.need("list item", name)

    def row_says(self, name, words, seconds=60):
        try:
            wait_for(f"{name!r} saying {words!r}", lambda: words in self.row(name).description, seconds)
        except RuntimeError:
            pass
        return self.row(name).description

    # The situations.
    def cards(self):
        self.press(self.need("page tab", "Transfer"))
        for card, file, words in (
                ("ROCARD", "clip.mp4", "ROCARD is read-only: nothing can be written to it"),
                ("FATCARD", "talk: part 1.mp4",
                 'The device cannot hold the name "talk: part 1.mp4": it was saved as "talk_ part 1.mp4"')):
            chooser = self.need("push button", test=lambda n: n.name in ("ROCARD", "FATCARD"), seconds=60)
            if chooser.name != card:
                self.click(chooser)
                self.click(self.need("menu item", card))
                wait_for(card, lambda: self.find("push button", card))
            self.press(self.need("push button", "Add Files"))
            self.open_file(os.path.join(self.media, file))
            name = os.path.splitext(file)[0]
            # The row's own Transfer button, as its menu offers it to assistive tools.
            self.press(self.find("menu item", "Transfer", under=self.row(name), showing=False))
            said = self.row_says(name, words)
            self.shot(f"card-{card}.png")
            self.check(f"the row sent to {card} says why", words in said, said)
        on_card = os.listdir("/media/FATCARD/Video") if os.path.isdir("/media/FATCARD/Video") else []
        self.check("the file is on the FAT card under a name it holds", on_card == ["talk_ part 1.mp4"], str(on_card))

    def full_disk(self):
        output = os.path.join(self.home, OUTPUT, "Converted")
        os.makedirs(output, exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=12m", "small-disk", output], check=True)

        def fill():
            # Something else takes the room once the conversion has begun writing (looked for often:
            # a copy of the streams is quick).
            deadline = time.monotonic() + 120
            while not os.listdir(output) and time.monotonic() < deadline:
                time.sleep(0.002)
            try:
                with open(os.path.join(output, "..filler"), "wb") as f:
                    while True:
                        f.write(b"\0" * 65536)
            except OSError:
                pass
        filler = threading.Thread(target=fill, daemon=True)
        filler.start()
        self.press(self.need("page tab", "Convert"))
        self.press(self.need("push button", "Add Files"))
        self.open_file(os.path.join(self.media, "long.mp4"))
        row = self.row("long")
        self.click(self.need("push button", "Convert", under=row))
        status = wait_for("Failed", lambda: self.find("label", "Failed", under=self.row("long")), 120)
        self.click(status)
        self.shot("conversion-disk-full.png")
        words = "The video could not be converted: the disk is full"
        self.check("the failed row tells why to assistive tools", status.description == words, status.description)
        subprocess.run(["umount", "-l", output])

    def finished_download(self, url):
        self.press(self.need("page tab", "Download"))
        subprocess.run([self.app_path, url], cwd=self.media, timeout=60)
        self.press(self.need("push button", "Finished"))
        row = self.need("list item", "clip", seconds=120)
        os.remove(os.path.join(self.home, OUTPUT, "Downloaded", "clip.mp4"))
        for button in ("Transfer", "Add to Convert List"):
            self.click(row)
            self.press(self.need("push button", button, test=lambda n: n.getRoleName() == "push button"))
            question = wait_for("the question", lambda: self.find(
                "dialog", test=lambda n: "original file could not be found" in n.name, showing=False), 20)
            self.shot(f"missing-file-{button.replace(' ', '-')}.png")
            self.check(f"{button} of a removed file asks about the missing file", question is not None)
            self.press(self.need("push button", "Cancel", under=question))

    def resume_without_work_folder(self, url):
        self.press(self.need("page tab", "Download"))
        subprocess.run([self.app_path, url], cwd=self.media, timeout=60)
        self.press(self.need("push button", "Downloading"))
        wait_for("progress", lambda: self.find("link", test=lambda n: " of " in n.name and "MB" in n.name), 120)
        self.press(self.need("push button", "Pause"))
        wait_for("paused", lambda: self.find("link", test=lambda n: "paused" in n.name), 30)
        self.quit()
        library = sqlite3.connect(os.path.join(self.home, ".local/share/Pelliqo/Vantiqa/Library.db"))
        for download_id, data in library.execute("SELECT DownloadID, ResumeData FROM Downloading").fetchall():
            resume = json.loads(data)
            resume.pop("workDir", None)
            library.execute("UPDATE Downloading SET ResumeData=? WHERE DownloadID=?",
                            (json.dumps(resume).encode(), download_id))
        library.commit()
        library.close()
        self.start()
        self.press(self.need("page tab", "Download"))
        self.press(self.need("push button", "Downloading"))
        self.press(self.need("push button", "Start"))
        self.shot("resumed-without-work-folder.png")
        self.press(self.need("push button", "Finished"))
        self.need("list item", "slow-long", seconds=180)
        got = os.path.join(self.home, OUTPUT, "Downloaded", "slow-long.mp4")
        with open(got, "rb") as a, open(os.path.join(self.media, "long.mp4"), "rb") as b:
            self.check("the resumed download is whole", a.read() == b.read())
        with open(os.path.join(self.home, ".local/state/Vantiqa/Logs/Vantiqa.log"), errors="replace") as log:
            self.check("it resumed in a fresh work folder", "had no work folder stored" in log.read())


def inner(app_path, root):
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "media", "/media"], check=True)
    for card in ("ROCARD", "FATCARD"):
        os.makedirs(f"/media/{card}")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "ro-card", "/media/ROCARD"], check=True)
    os.makedirs("/media/ROCARD/DCIM")
    subprocess.run(["mount", "-o", "remount,ro", "/media/ROCARD"], check=True)
    subprocess.run(["fusefat", "-o", "rw+", os.path.join(root, "card.img"), "/media/FATCARD"], check=True,
                   stdout=subprocess.DEVNULL)
    os.makedirs("/media/FATCARD/DCIM")
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    Server.folder = os.path.join(root, "media")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Server)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}"
    run = Run(app_path, root)
    try:
        time.sleep(0.5)
        run.start()
        for step in (run.cards, run.full_disk, lambda: run.finished_download(f"{base}/clip.mp4"),
                     lambda: run.resume_without_work_folder(f"{base}/slow-long.mp4")):
            try:
                step()
            except Exception as e:  # one situation that cannot be met does not hide the others
                run.check(getattr(step, "__name__", "a step"), False, repr(e))
        run.quit()
    finally:
        if run.process and run.process.poll() is None:
            run.process.terminate()
            run.process.wait(timeout=30)
        server.shutdown()
        subprocess.run(["fusermount", "-u", "/media/FATCARD"])
        bus.terminate()
        bus.wait(timeout=10)
    print(f"{run.failures} failure(s)", flush=True)
    return 1 if run.failures else 0


def main():
    args = sys.argv[1:]
    shots = None
    if "--shots" in args:
        at = args.index("--shots")
        shots = args[at + 1]
        del args[at:at + 2]
    app = os.path.abspath(args[0] if args else DEFAULT_APP)
    if not os.access(app, os.X_OK):
        print(f"no app at {app}: build the vantiqa target first", file=sys.stderr)
        return 2
    if os.environ.get(INNER):
        return inner(app, os.environ[INNER])
    return outer(app, shots)


if __name__ == "__main__":
    sys.exit(main())
