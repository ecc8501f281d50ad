#!/usr/bin/python3
"""Compress Video's Preview on a real window stack: Xvfb with the openbox window manager. Opens the
tool from the Toolbox, adds a clip, presses Preview, and checks that the player comes up above the
tool in the window manager's stacking order and stays there once it plays; closes it as a person does
through the window manager (openbox's close, asked with wmctrl) and checks that a click then opens the
tool's Format pop-up. Then the same with Escape as the close, and the same preview from the compression
settings of a Convert row (OK answers a click once it has closed). CTest runs it (PreviewStack); by hand:

    /usr/bin/python3 tests/ui/preview_stack.py [path/to/vantiqa] [--shots DIR]

It starts what it needs and stops it again: a virtual display, openbox, a private session bus, the
accessibility bus and the app with a private home in a temporary folder. Needs Debian's xvfb, openbox,
wmctrl, xdotool, x11-utils (xprop), dbus, at-spi2-core, python3-pyatspi and ffmpeg; imagemagick for
--shots. Exits 0 when every check passed.
"""

import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # the shared helpers leave no cache in the source tree
from desktop_waits import (AppDriver, accessibility_bus, ended, private_session, run_by_hand, run_folders,  # noqa: E402
                           virtual_display, wait_for)

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_APP = os.path.join(HERE, "..", "..", "build", "dev", "src", "app", "vantiqa")
INNER = "VANTIQA_PREVIEW_STACK_INNER"
TOOLS = ("Xvfb", "openbox", "wmctrl", "xdotool", "xprop", "dbus-run-session", "ffmpeg")


def outer(app, shots):
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        print("missing: " + ", ".join(missing) + " (apt install xvfb openbox wmctrl xdotool x11-utils dbus ffmpeg)",
              file=sys.stderr)
        return 2
    root, media, home = run_folders("vantiqa-preview-stack.")
    started = []
    try:
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:d=2",
                        "-f", "lavfi", "-i", "sine=duration=2", "-c:v", "libx264", "-preset", "ultrafast",
                        "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", os.path.join(media, "clip.mp4")],
                       check=True)
        display, xvfb = virtual_display(160)
        started.append(xvfb)
        env = private_session(display, home, {INNER: root, "PREVIEW_STACK_SHOTS": shots and os.path.abspath(shots)})
        return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), app], env=env)
    finally:
        ended(*started)
        shutil.rmtree(root, ignore_errors=True)


def xprop(*args):
    return subprocess.run(["xprop", *args], capture_output=True, text=True).stdout


def stacking():
    """The managed windows from the bottom up, as the window manager stacks them."""
    line = xprop("-root", "_NET_CLIENT_LIST_STACKING")
    if "#" not in line:
        return []
    return [int(w, 16) for w in line.split("#", 1)[1].replace(",", " ").split()]


def window_name(wid):
    line = xprop("-id", hex(wid), "_NET_WM_NAME")
    return line.split("=", 1)[1].strip().strip('"') if "=" in line else ""


def waited(what, probe, seconds):
    """Whether probe() came true within seconds."""
    try:
        wait_for(what, probe, seconds)
        return True
    except RuntimeError:
        return False


def managed(name):
    """The managed window called name, or None."""
    for wid in stacking():
        if window_name(wid) == name:
            return wid
    return None


class Run(AppDriver):
    def __init__(self, app_path, root):
        super().__init__(app_path, os.path.join(root, "app.log"), os.environ.get("PREVIEW_STACK_SHOTS"))
        self.media = os.path.join(root, "media")

    def top(self, name):
        """The app's window called name (a window node need not say it is showing)."""
        def window():
            for i in range(self.app.childCount):
                child = self.app.getChildAtIndex(i)
                if child is not None and child.name == name:
                    return child
        return wait_for(f"the window {name!r}", window, 60)

    def dump(self, node, depth=0):
        """The showing part of the accessible tree, for finding what a step did not."""
        if node is None or depth > 40:
            return
        try:
            if not node.getState().contains(self.pyatspi.STATE_SHOWING) and depth > 1:
                return
            print("  " * depth + f"{node.getRoleName()} {node.name!r}", flush=True)
            for i in range(node.childCount):
                self.dump(node.getChildAtIndex(i), depth + 1)
        except Exception:
            pass

    def above(self, upper, lower):
        order = stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    def open_tool(self):
        self.press(self.need("page tab", "Toolbox"))
        self.click(self.need(None, "Compress Video", test=lambda n: n.getRoleName() != "label"))
        tool = wait_for("the Compress Video window", lambda: managed("Compress Video"), 120)
        self.press(self.need("push button", "Click or drag to add a file."))
        self.open_file(os.path.join(self.media, "clip.mp4"))
        self.need("push button", "Preview", seconds=300)
        return tool

    def row_preview(self):
        """The same preview from the compression settings of a row of the Convert list."""
        self.press(self.need("page tab", "Convert"))
        self.press(self.need("push button", "Add Files"))
        self.open_file(os.path.join(self.media, "clip.mp4"))
        row = self.need("list item", "clip")
        self.press(wait_for("the row's Compress Video", lambda: self.find(
            "push button", "Compress Video", under=row, showing=False), 60))
        dialog = wait_for("the row's compression settings", lambda: managed("Your preferred output size"), 120)
        self.preview(dialog, "row, window-manager")
        settings = self.top("Your preferred output size")
        self.click(self.need("push button", "OK", under=settings))
        answered = waited("the settings to close", lambda: dialog not in stacking(), 60)
        self.shot("preview-row-closed-settings-answered.png")
        self.check("[row, window-manager] a click on OK closes the row's settings after the preview closed",
                   answered)

    def close_by_window_manager(self, wid, what):
        subprocess.run(["wmctrl", "-i", "-c", hex(wid)])
        wait_for(f"{what} to close", lambda: wid not in stacking(), 60)

    def preview(self, tool, how):
        """Presses Preview in tool; checks the player comes and stays above it and closes it."""
        self.click(self.need("push button", "Preview"))
        player = wait_for("the player window", lambda: managed("clip"), 120)
        self.check(f"[{how}] the preview comes up above the tool",
                   waited("the player above the tool", lambda: self.above(player, tool), 60), str(stacking()))
        # Once the section is converted it plays (Pause is shown) or has played (Play is enabled): the
        # window stays on top meanwhile.
        window = self.top("Player")

        def played():
            return self.find("push button", "Pause", under=window) or self.find(
                "push button", "Play", under=window,
                test=lambda n: n.getState().contains(self.pyatspi.STATE_ENABLED))
        self.check(f"[{how}] the preview plays", waited("the preview playing", played, 300))
        self.shot(f"preview-{how}-playing.png")
        now = managed("clip") or managed("clip.mp4") or player
        self.check(f"[{how}] the playing preview stays above the tool", self.above(now, tool),
                   f"{stacking()} player {now}: {xprop('-id', hex(now), 'WM_TRANSIENT_FOR').strip()}")
        player = now
        if "window-manager" in how:
            # openbox's close, as its close button or a keyboard close would ask it.
            subprocess.run(["wmctrl", "-i", "-c", hex(player)])
        else:
            subprocess.run(["xdotool", "windowactivate", "--sync", str(player)])
            subprocess.run(["xdotool", "key", "--window", str(player), "Escape"])
        self.check(f"[{how}] the preview closes",
                   waited("the player to close", lambda: player not in stacking(), 60), str(stacking()))

    def format_list(self):
        """The tool's Format pop-up: the combo box after the label "Format:" (it is read by its value)."""
        label = self.need("label", "Format:", under=self.top("Compress Video"))
        parent = label.parent
        after = False
        for i in range(parent.childCount):
            child = parent.getChildAtIndex(i)
            if child.getRoleName() == "label" and child.name == "Format:":
                after = True
            elif after and child.getRoleName() == "combo box":
                return child
        raise RuntimeError("no Format pop-up")

    def preview_and_close(self, tool, how):
        self.preview(tool, how)
        # The tool answers a click at once: its Format pop-up opens.
        combo = self.format_list()
        self.click(combo)

        def popup_open():
            return combo.getState().contains(self.pyatspi.STATE_EXPANDED) or self.find(
                "list", under=combo) is not None
        opened = waited("the Format pop-up", popup_open, 60)
        self.shot(f"preview-{how}-closed-format-popup.png")
        self.check(f"[{how}] a click opens the tool's Format pop-up after the preview closed", opened)
        if opened:
            subprocess.run(["xdotool", "key", "Escape"])
            wait_for("the pop-up to close", lambda: not popup_open(), 60)


def window_manager(root):
    """Starts openbox and waits until it manages the display; tries once more when it does not (it was
    seen to miss its start once in a while on a busy machine). Its messages go to the run's folder."""
    path = os.path.join(root, "openbox.log")
    for _ in range(2):
        with open(path, "ab") as log:
            wm = subprocess.Popen(["openbox"], stdout=log, stderr=log)
        if waited("openbox", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in xprop(
                "-root", "_NET_SUPPORTING_WM_CHECK"), 60):
            return wm
        ended(wm)
    with open(path, errors="replace") as log:
        raise RuntimeError("openbox did not start: " + log.read())


def inner(app_path, root):
    bus = accessibility_bus()
    started = [bus]
    run = Run(app_path, root)
    try:
        started.append(window_manager(root))
        run.start(cwd=run.media)
        tool = run.open_tool()
        for how in ("window-manager", "escape"):
            try:
                run.preview_and_close(tool, how)
            except Exception as e:  # one way that cannot be tried does not hide the other
                run.check(how, False, repr(e))
        run.close_by_window_manager(tool, "the tool")
        run.row_preview()
    except Exception as e:
        run.check("the previews", False, repr(e))
        run.shot("preview-stack-failed.png")
        if os.environ.get("PREVIEW_STACK_DUMP"):
            run.dump(run.app)
    finally:
        run.stop()
        ended(*started)
    return run.verdict()


if __name__ == "__main__":
    sys.exit(run_by_hand(DEFAULT_APP, INNER, outer, inner))
