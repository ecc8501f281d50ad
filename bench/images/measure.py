#!/usr/bin/env python3
"""Runs a command and reports its wall time and the peak of the summed resident memory of the command
and every process it starts (sampled every 10 ms from /proc), so a batch of parallel processes is
measured the same way as one process with threads. Prints: seconds peak_kib exit_status"""
import os
import subprocess
import sys
import time


def tree_rss_kib(root):
    children = {}
    rss = {}
    for name in os.listdir('/proc'):
        if not name.isdigit():
            continue
        try:
            with open(f'/proc/{name}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
            ppid = int(fields[1])
            with open(f'/proc/{name}/statm') as f:
                pages = int(f.read().split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(name))
        rss[int(name)] = pages * os.sysconf('SC_PAGE_SIZE') // 1024
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        total += rss.get(pid, 0)
        todo.extend(children.get(pid, []))
    return total


def main():
    argv = sys.argv[1:]
    if argv and argv[0] == '--':
        argv = argv[1:]
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=sys.stderr)
    peak = 0
    while proc.poll() is None:
        peak = max(peak, tree_rss_kib(proc.pid))
        time.sleep(0.01)
    elapsed = time.monotonic() - start
    print(f'{elapsed:.3f} {peak} {proc.returncode}')


if __name__ == '__main__':
    main()
