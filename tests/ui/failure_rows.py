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
import threading
import time

sys.dont_write_bytecode = True  # the shared helpers leave no cache in the source tree
from desktop_waits import (AppDriver, accessibility_bus, ended, private_session, run_by_hand, run_folders,  # noqa: E402
                           virtual_display, wait_for)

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
    root, media, home = run_folders("vantiqa-failure-rows.")
    started = []
    try:
        ffmpeg("2", os.path.join(media, "clip.mp4"))
        ffmpeg("20", os.path.join(media, "long.mp4"))
        shutil.copy(os.path.join(media, "clip.mp4"), os.path.join(media, "talk: part 1.mp4"))
        subprocess.run(["mkfs.fat", "-C", "-n", "FATCARD", os.path.join(root, "card.img"), "16384"], check=True,
                       stdout=subprocess.DEVNULL)
        display, xvfb = virtual_display(140)
        started.append(xvfb)
        env = private_session(display, home, {INNER: root, "FAILURE_ROWS_SHOTS": shots and os.path.abspath(shots)})
        return subprocess.call(["unshare", "-m", "--propagation", "private", "dbus-run-session", "--",
                                sys.executable, os.path.abspath(__file__), app], env=env)
    finally:
        ended(*started)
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


class Run(AppDriver):
    def __init__(self, app_path, root):
        super().__init__(app_path, os.path.join(root, "app.log"), os.environ.get("FAILURE_ROWS_SHOTS"))
        self.root = root
        self.media = os.path.join(root, "media")
        self.home = os.environ["HOME"]

    # The app and its nodes.
    def start(self, *args):
        super().start(*args, cwd=self.media)

    def quit(self):
        self.click(self.need("menu item", "Vantiqa"))
        self.click(self.need("menu item", "Quit Vantiqa"))
        self.process.wait(timeout=60)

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
    bus = accessibility_bus()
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
        run.stop()
        server.shutdown()
        subprocess.run(["fusermount", "-u", "/media/FATCARD"])
        ended(bus)
    return run.verdict()


if __name__ == "__main__":
    sys.exit(run_by_hand(DEFAULT_APP, INNER, outer, inner))
