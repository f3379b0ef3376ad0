#!/usr/bin/python3
"""What the progress line costs: tavrin-convert over many files with stderr on
a pseudo-terminal beside the same run with stderr to /dev/null.

Usage: progress_pty.py TAVRIN_CONVERT FOLDER [FILES] [ROUNDS]

Writes FILES generated spectra into FOLDER (use tmpfs) and converts them all
in each run, the text files removed between runs. Each round runs both ways,
taking turns at going first; prints the median and range of each round's
ratio (terminal / /dev/null) twice: stdout to /dev/null, and stdout on the
same terminal as stderr (the ratio then against both to /dev/null), in
wall-clock and in the converter's CPU time (steadier on a busy machine).
The terminal side is read as fast as it comes, as a terminal window would.
"""

import glob
import os
import pty
import resource
import statistics
import subprocess
import sys
import threading
import time

from spectra import make_spectra


def remove_outputs(folder):
    for path in glob.glob(os.path.join(folder, "*.txt")):
        os.remove(path)


def drain(fd, sink):
    while True:
        try:
            data = os.read(fd, 65536)
        except OSError:
            return
        if not data:
            return
        sink.append(len(data))


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(program, paths, terminal, stdout_on_terminal):
    """(wall, CPU) seconds of one run; stderr (and stdout if asked) on a fresh pty."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    master = slave = None
    if terminal:
        master, slave = pty.openpty()
    err = slave if terminal else devnull
    out = slave if terminal and stdout_on_terminal else devnull
    received = []
    reader = None
    if terminal:
        reader = threading.Thread(target=drain, args=(master, received))
        reader.start()
    cpu = children_cpu()
    start = time.perf_counter()
    subprocess.run([program] + paths, stdout=out, stderr=err, check=False)
    elapsed = time.perf_counter() - start, children_cpu() - cpu
    os.close(devnull)
    if terminal:
        os.close(slave)
        reader.join()
        os.close(master)
    return elapsed


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, folder = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 11
    paths = make_spectra(folder, count)
    print("%d files on %s, %d rounds" % (count, folder, rounds))
    for stdout_on_terminal in (False, True):
        ratios, cpu_ratios = [], []
        for r in range(rounds):
            times = {}
            for terminal in ((True, False) if r % 2 == 0 else (False, True)):
                remove_outputs(folder)
                times[terminal] = run(program, paths, terminal, stdout_on_terminal)
            ratios.append(times[True][0] / times[False][0])
            cpu_ratios.append(times[True][1] / times[False][1])
        print("stderr%s on a terminal / to /dev/null: wall-clock median %.3f (range %.3f-%.3f), "
              "CPU time median %.3f (range %.3f-%.3f)"
              % (" and stdout" if stdout_on_terminal else "", statistics.median(ratios), min(ratios), max(ratios),
                 statistics.median(cpu_ratios), min(cpu_ratios), max(cpu_ratios)))
    remove_outputs(folder)
    for path in paths:
        os.remove(path)


if __name__ == "__main__":
    main()
