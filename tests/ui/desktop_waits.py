"""What the by-hand runs in this folder share: a free X display number and waiting for a state."""

import os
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
