#!/usr/bin/python3
"""Compress Video's Preview on a real window stack: Xvfb with the openbox window manager. Opens the
tool from the Toolbox, adds a clip, presses Preview, and checks that the player comes up above the
tool in the window manager's stacking order and stays there once it plays; closes it as a person does
through the window manager (openbox's close, asked with wmctrl) and checks that a click then opens the
tool's Format pop-up. Then the same with Escape as the close. Run by hand (not by CTest):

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
import tempfile

sys.dont_write_bytecode = True  # the shared helpers leave no cache in the source tree
from desktop_waits import free_display, wait_for  # noqa: E402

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
    root = tempfile.mkdtemp(prefix="vantiqa-preview-stack.")
    started = []
    try:
        media = os.path.join(root, "media")
        home = os.path.join(root, "home")
        os.makedirs(media)
        os.makedirs(home, mode=0o700)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:d=2",
                        "-f", "lavfi", "-i", "sine=duration=2", "-c:v", "libx264", "-preset", "ultrafast",
                        "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", os.path.join(media, "clip.mp4")],
                       check=True)
        display = free_display(160)
        started.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for("the display", lambda: os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"), 20)
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=f"{home}/.config",
                   XDG_DATA_HOME=f"{home}/.local/share", XDG_CACHE_HOME=f"{home}/.cache",
                   XDG_STATE_HOME=f"{home}/.local/state", XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        env[INNER] = root
        if shots:
            env["PREVIEW_STACK_SHOTS"] = os.path.abspath(shots)
        return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), app], env=env)
    finally:
        for p in started:
            p.terminate()
            p.wait(timeout=10)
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


class Run:
    def __init__(self, app_path, root):
        import pyatspi
        self.pyatspi = pyatspi
        self.app_path = app_path
        self.root = root
        self.media = os.path.join(root, "media")
        self.shots = os.environ.get("PREVIEW_STACK_SHOTS")
        self.failures = 0
        self.process = None
        self.app = None

    def start(self):
        log = open(os.path.join(self.root, "app.log"), "ab")
        self.process = subprocess.Popen([self.app_path], cwd=self.media, stdout=log, stderr=log)
        log.close()

        def on_bus():
            desktop = self.pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.name == "Vantiqa" and a.childCount > 0:
                    return a
        self.app = wait_for("the app on the accessibility bus", on_bus, 90)

    def find(self, role, name=None, under=None, test=None, showing=True):
        pyatspi = self.pyatspi

        def fits(n):
            if n is None or (role and n.getRoleName() != role) or (name is not None and n.name != name):
                return False
            if showing and not n.getState().contains(pyatspi.STATE_SHOWING):
                return False
            return test is None or test(n)
        return pyatspi.findDescendant(under or self.app, fits)

    def need(self, role, name=None, under=None, seconds=60, test=None, showing=True):
        return wait_for(f"{role} {name!r}", lambda: self.find(role, name, under, test=test, showing=showing), seconds)

    def top(self, name):
        """The app's window called name (a window node need not say it is showing)."""
        def window():
            for i in range(self.app.childCount):
                child = self.app.getChildAtIndex(i)
                if child is not None and child.name == name:
                    return child
        return wait_for(f"the window {name!r}", window, 60)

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

    def shot(self, name):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            subprocess.run(["import", "-window", "root", os.path.join(self.shots, name)])

    def check(self, label, ok, detail=""):
        print(f"{'ok  ' if ok else 'FAIL'} {label}{': ' + detail if detail else ''}", flush=True)
        if not ok:
            self.failures += 1
        return ok

    def above(self, upper, lower):
        order = stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    def open_tool(self):
        self.press(self.need("page tab", "Toolbox"))
        self.click(self.need(None, "Compress Video", test=lambda n: n.getRoleName() != "label"))
        tool = wait_for("the Compress Video window", lambda: managed("Compress Video"), 60)
        self.press(self.need("push button", "Click or drag to add a file."))
        self.open_file(os.path.join(self.media, "clip.mp4"))
        self.need("push button", "Preview", seconds=120)
        return tool

    def row_preview(self):
        """The same preview from the compression settings of a row of the Convert list."""
        self.press(self.need("page tab", "Convert"))
        self.press(self.need("push button", "Add Files"))
        self.open_file(os.path.join(self.media, "clip.mp4"))
        row = self.need("list item", "clip")
        self.press(wait_for("the row's Compress Video", lambda: self.find(
            "push button", "Compress Video", under=row, showing=False), 60))
        dialog = wait_for("the row's compression settings", lambda: managed("Your preferred output size"), 60)
        self.preview(dialog, "row, window-manager")
        settings = self.top("Your preferred output size")
        self.click(self.need("push button", "OK", under=settings))
        answered = waited("the settings to close", lambda: dialog not in stacking(), 20)
        self.shot("preview-row-closed-settings-answered.png")
        self.check("[row, window-manager] a click on OK closes the row's settings after the preview closed",
                   answered)

    def open_file(self, path):
        field = self.need("text", "File name:")
        field.queryEditableText().setTextContents(path)
        self.press(self.need("push button", "Load"))

    def close_by_window_manager(self, wid, what):
        subprocess.run(["wmctrl", "-i", "-c", hex(wid)])
        wait_for(f"{what} to close", lambda: wid not in stacking(), 30)

    def preview(self, tool, how):
        """Presses Preview in tool; checks the player comes and stays above it and closes it."""
        self.click(self.need("push button", "Preview"))
        player = wait_for("the player window", lambda: managed("clip"), 60)
        self.check(f"[{how}] the preview comes up above the tool",
                   waited("the player above the tool", lambda: self.above(player, tool), 30), str(stacking()))
        # Once the section is converted it plays (Pause is shown) or has played (Play is enabled): the
        # window stays on top meanwhile.
        window = self.top("Player")

        def played():
            return self.find("push button", "Pause", under=window) or self.find(
                "push button", "Play", under=window,
                test=lambda n: n.getState().contains(self.pyatspi.STATE_ENABLED))
        self.check(f"[{how}] the preview plays", waited("the preview playing", played, 120))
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
                   waited("the player to close", lambda: player not in stacking(), 30), str(stacking()))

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
        opened = waited("the Format pop-up", popup_open, 20)
        self.shot(f"preview-{how}-closed-format-popup.png")
        self.check(f"[{how}] a click opens the tool's Format pop-up after the preview closed", opened)
        if opened:
            subprocess.run(["xdotool", "key", "Escape"])
            wait_for("the pop-up to close", lambda: not popup_open(), 20)


def inner(app_path, root):
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("openbox", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in xprop("-root", "_NET_SUPPORTING_WM_CHECK"), 30)
    run = Run(app_path, root)
    try:
        run.start()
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
        if run.process and run.process.poll() is None:
            run.process.terminate()
            try:
                run.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                run.process.kill()
                run.process.wait()
        wm.terminate()
        wm.wait(timeout=10)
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
