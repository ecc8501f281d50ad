"""What the by-hand runs in this folder share: a free X display number, waiting for a state, and
driving the app over the accessibility bus."""

import os
import subprocess
import sys
import tempfile
import time


def free_display(first=90, last=200):
    """A display number between first and last that no X server holds (no lock file, no socket)."""
    for n in range(first, last):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    raise RuntimeError("no free X display number")


def wait_for(what, probe, seconds=10.0):
    """probe()'s first true answer within seconds; a node that goes away while it is read counts as none."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = probe()
        except Exception:
            found = None
        if found:
            return found
        time.sleep(0.1)
    raise RuntimeError(f"timed out waiting for {what}")


def virtual_display(first):
    """Starts Xvfb on a free display from first on; returns the display name and the process."""
    display = free_display(first)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("the display", lambda: os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"), 20)
    return display, xvfb


def private_session(display, home, more):
    """The environment of an app on display with home as its home and XDG folders, reachable over the
    accessibility bus; with the variables of more that have a value."""
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=f"{home}/.config",
               XDG_DATA_HOME=f"{home}/.local/share", XDG_CACHE_HOME=f"{home}/.cache",
               XDG_STATE_HOME=f"{home}/.local/state", XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.update({name: value for name, value in more.items() if value})
    return env


def run_folders(prefix):
    """A temporary folder for a run, with its media folder and a private home in it."""
    root = tempfile.mkdtemp(prefix=prefix)
    media = os.path.join(root, "media")
    home = os.path.join(root, "home")
    os.makedirs(media)
    os.makedirs(home, mode=0o700)
    return root, media, home


def accessibility_bus():
    """Starts the accessibility bus of the session this runs in."""
    return subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def ended(*processes):
    """Ends each of the processes this run started."""
    for p in processes:
        p.terminate()
        p.wait(timeout=10)


class AppDriver:
    """The app on the accessibility bus, used as a person would: its nodes found by role and name,
    pressed over AT-SPI or clicked with xdotool, the screen saved with ImageMagick's import."""

    def __init__(self, app_path, log_path, shots=None):
        import pyatspi
        self.pyatspi = pyatspi
        self.app_path = app_path
        self.log_path = log_path
        self.shots = shots
        self.failures = 0
        self.process = None
        self.app = None

    def start(self, *args, cwd=None):
        """Starts the app and waits until it is on the accessibility bus with a window."""
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen([self.app_path, *args], cwd=cwd, stdout=log, stderr=log)

        def on_bus():
            desktop = self.pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.name == "Vantiqa" and a.childCount > 0:
                    return a
        # A sanitized build on a loaded machine takes minutes to show its window.
        self.app = wait_for("the app on the accessibility bus", on_bus, 300)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def find(self, role, name=None, under=None, showing=True, test=None):
        """The first node of role (any role when None) called name that shows and passes test."""
        pyatspi = self.pyatspi

        def fits(n):
            if n is None or (role and n.getRoleName() != role) or (name is not None and n.name != name):
                return False
            if showing and not n.getState().contains(pyatspi.STATE_SHOWING):
                return False
            return test is None or test(n)
        return pyatspi.findDescendant(under or self.app, fits)

    def need(self, role, name=None, under=None, seconds=60, test=None, showing=True):
        return wait_for(f"{role} {name!r}", lambda: self.find(role, name, under, showing, test), seconds)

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
        return ok

    def verdict(self):
        """Says how many checks failed; the exit status of the run."""
        print(f"{self.failures} failure(s)", flush=True)
        return 1 if self.failures else 0


def run_by_hand(default_app, inner_key, outer, inner):
    """The command line of a by-hand run: [path/to/vantiqa] [--shots DIR]. Outside its session it
    calls outer(app, shots), which starts the session and this script again inside it with inner_key
    set in the environment (naming the run's temporary folder); inside, inner(app, folder)."""
    args = sys.argv[1:]
    shots = None
    if "--shots" in args:
        at = args.index("--shots")
        shots = args[at + 1]
        del args[at:at + 2]
    app = os.path.abspath(args[0] if args else default_app)
    if not os.access(app, os.X_OK):
        print(f"no app at {app}: build the vantiqa target first", file=sys.stderr)
        return 2
    if os.environ.get(inner_key):
        return inner(app, os.environ[inner_key])
    return outer(app, shots)
