#!/usr/bin/python3
"""Uses the controls gallery, and the views gallery beside it when built, as an assistive tool would,
over AT-SPI: finds controls by role and name, presses them and checks that they changed. Run by hand
(not by CTest):

    /usr/bin/python3 tests/ui/atspi_smoke.py [path/to/controls_gallery]

It starts what it needs and stops it again: a virtual display (Xvfb) unless one is given in DISPLAY,
a private session bus (dbus-run-session), the accessibility bus (at-spi-bus-launcher) and each gallery
in its --keep-open mode. Needs Debian's xvfb, dbus, at-spi2-core and python3-pyatspi (scripts/setup).
Exits 0 when every check passed.
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # the shared helpers leave no cache in the source tree
from desktop_waits import free_display, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_GALLERY = os.path.join(HERE, "..", "..", "build", "dev", "tests", "controls", "controls_gallery")
INNER = "VANTIQA_ATSPI_SMOKE_INNER"


def outer(gallery):
    """Starts the display and a private session bus, and runs the checks inside them."""
    started = []
    env = dict(os.environ)
    try:
        if not env.get("DISPLAY") or "--xvfb" in sys.argv:
            display = free_display()
            started.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            env["DISPLAY"] = display
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"):
                    break
                time.sleep(0.05)
        env[INNER] = "1"
        return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), gallery], env=env)
    finally:
        for p in started:
            p.terminate()
            p.wait(timeout=10)


class Checks:
    def __init__(self, app):
        self.app = app
        self.failures = 0

    def find(self, role, name):
        import pyatspi
        node = pyatspi.findDescendant(self.app, lambda n: n is not None and n.getRoleName() == role and n.name == name)
        if node is None:
            raise RuntimeError(f"no {role} named {name!r}")
        return node

    @staticmethod
    def actions(node):
        a = node.queryAction()
        return [a.getName(i) for i in range(a.nActions)]

    @staticmethod
    def act(node, wanted):
        a = node.queryAction()
        for i in range(a.nActions):
            if a.getName(i).replace(" ", "").lower() == wanted.replace(" ", "").lower():
                a.doAction(i)
                return
        raise RuntimeError(f"{node.name!r} has no action {wanted!r}: {Checks.actions(node)}")

    def check(self, label, ok, detail=""):
        print(f"{'ok  ' if ok else 'FAIL'} {label}{': ' + detail if detail else ''}", flush=True)
        if not ok:
            self.failures += 1


def settle(probe, seconds=5.0):
    """Waits until probe() holds or the time is up, without failing: the check after it tells."""
    deadline = time.monotonic() + seconds
    while not probe() and time.monotonic() < deadline:
        time.sleep(0.1)


def has(node, state):
    return node.getState().contains(state)


def start(path):
    """Starts a gallery in its --keep-open mode and waits until it shows on the accessibility bus."""
    import pyatspi

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    process = subprocess.Popen([path, "--keep-open"], env=env)
    name = os.path.basename(path)

    def app_on_bus():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == name and a.childCount > 0:
                return a
        return None

    try:
        app = wait_for(f"{name} on the accessibility bus", app_on_bus)
    except RuntimeError:
        stop(process)
        raise
    print(f"found application {app.name!r} with {app.childCount} window(s)", flush=True)
    return process, app


def stop(process):
    process.terminate()
    process.wait(timeout=10)


def inner(gallery):
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(0.5)
        failures = 0
        process, app = start(gallery)
        try:
            failures += check_controls(app)
        finally:
            stop(process)
        views = os.path.join(os.path.dirname(gallery), "..", "views", "views_gallery")
        if os.access(views, os.X_OK):
            process, app = start(views)
            try:
                failures += check_views(app)
            finally:
                stop(process)
        else:
            print(f"no views gallery at {views}: its checks are left out", flush=True)
        print(f"{failures} failure(s)", flush=True)
        return 1 if failures else 0
    finally:
        bus.terminate()
        bus.wait(timeout=10)


def check_controls(app):
    import pyatspi

    c = Checks(app)
    button = c.find("push button", "Add Files")
    c.check("push button 'Add Files' found with its actions", "press" in [x.lower() for x in c.actions(button)],
            str(c.actions(button)))
    icon = c.find("push button", "Play")
    c.check("icon-only button named by its tooltip 'Play'", icon is not None)

    box = c.find("check box", "Don't ask me again")
    before = has(box, pyatspi.STATE_CHECKED)
    c.act(box, "Toggle")
    time.sleep(0.3)
    after = has(box, pyatspi.STATE_CHECKED)
    c.check("check box 'Don't ask me again' toggled", before != after, f"checked {before} -> {after}")

    radio = pyatspi.findDescendant(app, lambda n: n is not None and n.getRoleName() == "radio button"
                                   and not has(n, pyatspi.STATE_CHECKED) and has(n, pyatspi.STATE_ENABLED))
    c.act(radio, "Toggle")
    time.sleep(0.3)
    c.check("an unchecked radio button becomes checked", has(radio, pyatspi.STATE_CHECKED))

    slider = c.find("slider", "Volume")
    value = slider.queryValue().currentValue
    c.act(slider, "Increase")
    time.sleep(0.3)
    c.check("slider 'Volume' increased", slider.queryValue().currentValue == value + 1,
            f"{value} -> {slider.queryValue().currentValue}")

    scroller = c.find("scroll bar", "Thin scroller")
    value = scroller.queryValue().currentValue
    c.act(scroller, "Decrease")
    time.sleep(0.3)
    c.check("scroll bar 'Thin scroller' decreased", scroller.queryValue().currentValue < value,
            f"{value} -> {scroller.queryValue().currentValue}")

    link = c.find("link", "the guide")
    c.check("link 'the guide' inside the rich text, with a press action",
            [x.lower() for x in c.actions(link)] == ["press"], str(c.actions(link)))

    disabled = [n for n in pyatspi.findAllDescendants(app, lambda n: n is not None and n.getRoleName() == "push button"
                                                       and n.name == "Type 3")
                if not has(n, pyatspi.STATE_ENABLED)]
    c.check("disabled 'Type 3' buttons report it and offer no press",
            bool(disabled) and all(c.actions(n) == [] or "press" not in [x.lower() for x in c.actions(n)]
                                   for n in disabled), f"{len(disabled)} disabled")

    # An open menu is a pop-up window, which the application does not list among its windows: the
    # pop-up reports itself expanded while its menu is open.
    popup = c.find("combo box", "Canon HF G70")
    c.check("pop-up 'Canon HF G70' is closed at first", not has(popup, pyatspi.STATE_EXPANDED))
    c.act(popup, "Show Menu")
    settle(lambda: has(popup, pyatspi.STATE_EXPANDED))
    c.check("pop-up 'Canon HF G70' opened its menu", has(popup, pyatspi.STATE_EXPANDED))

    return c.failures


def check_views(app):
    import pyatspi

    c = Checks(app)
    tabs = [n.name for n in pyatspi.findAllDescendants(app, lambda n: n is not None and n.getRoleName() == "page tab")]
    c.check("toolbar items and tabs are page tabs with names",
            all(t in tabs for t in ["Convert", "Download", "Transfer", "Toolbox", "Recent", "Audio"]), str(tabs))
    transfer = c.find("page tab", "Transfer")
    convert = c.find("page tab", "Convert")
    c.check("toolbar item 'Convert' is selected at first", has(convert, pyatspi.STATE_SELECTED))
    c.act(transfer, "Press")
    settle(lambda: has(transfer, pyatspi.STATE_SELECTED))
    c.check("pressing toolbar item 'Transfer' selects it", has(transfer, pyatspi.STATE_SELECTED)
            and not has(convert, pyatspi.STATE_SELECTED))
    audio = c.find("page tab", "Audio")
    c.act(audio, "Press")
    settle(lambda: has(audio, pyatspi.STATE_SELECTED))
    c.check("pressing tab 'Audio' selects it", has(audio, pyatspi.STATE_SELECTED))
    # Qt's table lists its column headers as its own cells (which have no press action).
    header = c.find("table column header", "Name")
    c.check("the table's column header 'Name' is listed", header is not None)
    return c.failures


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    gallery = os.path.abspath(args[0] if args else DEFAULT_GALLERY)
    if not os.access(gallery, os.X_OK):
        print(f"no gallery at {gallery}: build the controls_gallery target first", file=sys.stderr)
        return 2
    if os.environ.get(INNER):
        return inner(gallery)
    return outer(gallery)


if __name__ == "__main__":
    sys.exit(main())
