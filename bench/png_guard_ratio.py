#!/usr/bin/python3
"""What --png OUT over many files costs before its first picture and in all,
beside --info over the same files (which checks no outputs and draws nothing).

Usage: png_guard_ratio.py TAVRIN_CONVERT FOLDER [FILES] [ROUNDS] [SIZE]

Writes FILES generated spectra into FOLDER (use tmpfs). Each round runs both
commands, taking turns at going first: `--no-convert --png FOLDER/pics
--size SIZE FILE...` (default 400x300, the pictures removed between rounds)
and `--no-convert --info FILE...`. The first output is the first picture in
the folder (polled every 0.2 ms) or the first byte on stdout. Prints the
medians (ms) side by side and the median of the rounds' own ratios, in wall
time and in the converter's CPU time (user + system, steadier on a busy
machine; for the first output, the CPU time of a run stopped there).
"""

import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

from spectra import make_spectra


def cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def has_picture(pics):
    with os.scandir(pics) as entries:
        return any(entry.name.endswith(".png") for entry in entries)


def run_png(exe, pics, paths, size, whole):
    """(wall, CPU) to the first picture, or of the whole run."""
    shutil.rmtree(pics, ignore_errors=True)
    os.mkdir(pics)
    cpu0 = cpu()
    start = time.perf_counter()
    process = subprocess.Popen([exe, "--no-convert", "--png", pics, "--size", size] + paths, stdout=subprocess.DEVNULL)
    if whole:
        process.wait()
        if process.returncode != 0:
            sys.exit("--png run failed")
    else:
        while process.poll() is None and not has_picture(pics):
            time.sleep(0.0002)
        process.kill()
        process.wait()
    return time.perf_counter() - start, cpu() - cpu0


def run_info(exe, paths, whole):
    cpu0 = cpu()
    start = time.perf_counter()
    process = subprocess.Popen([exe, "--no-convert", "--info"] + paths, stdout=subprocess.PIPE)
    if whole:
        process.stdout.read()
        process.wait()
        if process.returncode != 0:
            sys.exit("--info run failed")
    else:
        process.stdout.read(1)
        process.kill()
        process.stdout.read()
        process.wait()
    return time.perf_counter() - start, cpu() - cpu0


def main():
    exe, folder = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    size = sys.argv[5] if len(sys.argv) > 5 else "400x300"
    paths = make_spectra(os.path.join(folder, "in"), count)
    pics = os.path.join(folder, "pics")
    print("%d files, %d rounds, pictures %s: medians in ms, and of the rounds' ratios" % (count, rounds, size))
    print("%-14s %22s %22s %16s" % ("", "--png OUT wall / CPU", "--info wall / CPU", "ratio wall / CPU"))
    for label, whole in (("first output", False), ("whole run", True)):
        png, info = [], []
        for r in range(rounds):
            if r % 2 == 0:
                png.append(run_png(exe, pics, paths, size, whole))
                info.append(run_info(exe, paths, whole))
            else:
                info.append(run_info(exe, paths, whole))
                png.append(run_png(exe, pics, paths, size, whole))
        med = lambda values, k: statistics.median(v[k] for v in values) * 1000
        ratio = lambda k: statistics.median(p[k] / max(i[k], 1e-6) for p, i in zip(png, info))
        print("%-14s %11.1f / %8.1f %11.1f / %8.1f %7.2f / %6.2f" %
              (label, med(png, 0), med(png, 1), med(info, 0), med(info, 1), ratio(0), ratio(1)))
    shutil.rmtree(pics, ignore_errors=True)


if __name__ == "__main__":
    main()
