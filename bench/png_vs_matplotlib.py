#!/usr/bin/python3
"""tavrin-convert --png beside matplotlib (Agg) drawing the same graphs.

Usage: png_vs_matplotlib.py TAVRIN_CONVERT FOLDER [PICTURES] [ROUNDS]

Writes PICTURES generated spectra into FOLDER (use tmpfs), then for each size
takes ROUNDS turns, the two programs alternating which goes first: the
converter draws every spectrum into a folder in one run (its whole process
timed), matplotlib draws the same spectra at the same pixel size with a grid,
ticks and a joined curve (its loop timed after the import). Prints the median
of each round's ratio of wall-clock and of CPU time (the latter steadier on a
busy machine), and the ratio of the files' bytes.
"""

import math
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import time

from spectra import make_spectra

SIZES = [(1920, 1080), (400, 300)]


def spectrum_bytes(seed):
    # A peak on a falling background, different for every file.
    centre = 150 + (seed * 37) % 700
    counts = []
    for n in range(1, 1025):
        d = n - centre
        background = 400 * math.exp(-n / 300)
        counts.append(int(background + 3000 * math.exp(-d * d / 200) + (n * seed) % 23))
    return b"\0" * 6 + struct.pack("<1025i", 600 + seed, *counts)


def read_counts(path):
    with open(path, "rb") as f:
        words = struct.unpack("<1025i", f.read()[6:])
    return words[1:]


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_ours(program, paths, out, size):
    """(wall, CPU) seconds of the whole run."""
    fresh(out)
    cpu = children_cpu()
    start = time.perf_counter()
    subprocess.run([program, "--no-convert", "--png", out, "--size", "%dx%d" % size, "--grid", "--ticks",
                    "--connect"] + paths, check=True)
    return time.perf_counter() - start, children_cpu() - cpu


def run_matplotlib(plt, paths, out, size):
    fresh(out)
    # What the converter does for each file: read it, draw, save.
    cpu = time.process_time()
    start = time.perf_counter()
    channels = range(1, 1025)
    for path in paths:
        counts = read_counts(path)
        fig = plt.figure(figsize=(size[0] / 100, size[1] / 100), dpi=100)
        ax = fig.add_subplot()
        ax.plot(channels, counts, color="black", linewidth=1)
        ax.grid(True, linestyle=":")
        fig.savefig(os.path.join(out, os.path.basename(path) + ".png"), dpi=100)
        plt.close(fig)
    return time.perf_counter() - start, time.process_time() - cpu


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, folder = sys.argv[1], sys.argv[2]
    pictures = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 7

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    paths = make_spectra(os.path.join(folder, "spectra"), pictures, spectrum_bytes, "s%04d.dat")
    ours_out = os.path.join(folder, "ours")
    theirs_out = os.path.join(folder, "matplotlib")
    print("%d pictures a run, %d rounds, ours first in odd rounds" % (pictures, rounds))
    for size in SIZES:
        run_matplotlib(plt, paths[:3], theirs_out, size)  # fonts and caches warm
        ratios, cpu_ratios, ours_times, theirs_times = [], [], [], []
        for r in range(rounds):
            if r % 2 == 0:
                ours = run_ours(program, paths, ours_out, size)
                theirs = run_matplotlib(plt, paths, theirs_out, size)
            else:
                theirs = run_matplotlib(plt, paths, theirs_out, size)
                ours = run_ours(program, paths, ours_out, size)
            ratios.append(ours[0] / theirs[0])
            cpu_ratios.append(ours[1] / theirs[1])
            ours_times.append(ours[0] / pictures)
            theirs_times.append(theirs[0] / pictures)
        ours_bytes = folder_bytes(ours_out) / pictures
        theirs_bytes = folder_bytes(theirs_out) / pictures
        print("%dx%d: per picture ours %.2f ms, matplotlib %.2f ms (medians); time ratio median %.3f "
              "(range %.3f-%.3f), CPU time ratio median %.3f (range %.3f-%.3f); bytes ours %.0f, matplotlib %.0f, "
              "ratio %.3f"
              % (size[0], size[1], 1000 * statistics.median(ours_times), 1000 * statistics.median(theirs_times),
                 statistics.median(ratios), min(ratios), max(ratios), statistics.median(cpu_ratios),
                 min(cpu_ratios), max(cpu_ratios), ours_bytes, theirs_bytes, ours_bytes / theirs_bytes))
    for name in ("spectra", "ours", "matplotlib"):
        shutil.rmtree(os.path.join(folder, name), ignore_errors=True)


if __name__ == "__main__":
    main()
