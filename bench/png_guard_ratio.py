#!/usr/bin/python3
"""What --png OUT over many files costs before its first picture and in all,
beside --info over the same files (which checks no outputs and draws nothing).

Usage: png_guard_ratio.py TAVRIN_CONVERT FOLDER [FILES] [ROUNDS]

Writes FILES generated spectra into FOLDER (use tmpfs). Each round runs both
commands, taking turns at going first: `--no-convert --png FOLDER/pics FILE...`
(the pictures removed between rounds) and `--no-convert --info FILE...`.
The first output is the first picture in the folder (polled every 0.2 ms) or
the first byte on stdout. Prints the medians (ms) side by side and the median
of the rounds' own ratios.
"""

import os
import shutil
import statistics
import struct
import subprocess
import sys
import time


def make_spectra(folder, count):
    os.makedirs(folder, exist_ok=True)
    paths = []
    for i in range(count):
        path = os.path.join(folder, "s%05d.dat" % i)
        with open(path, "wb") as f:
            f.write(b"\0" * 6 + struct.pack("<1025i", 60 + i % 1000, *[(n * (i + 1)) % 5000 for n in range(1, 1025)]))
        paths.append(path)
    return paths


def run_png(exe, pics, paths):
    shutil.rmtree(pics, ignore_errors=True)
    os.mkdir(pics)
    start = time.perf_counter()
    process = subprocess.Popen([exe, "--no-convert", "--png", pics] + paths, stdout=subprocess.DEVNULL)
    first = None
    while process.poll() is None:
        if first is None:
            with os.scandir(pics) as entries:
                if any(True for _ in entries):
                    first = time.perf_counter() - start
                    continue
            time.sleep(0.0002)
        else:
            process.wait()
    total = time.perf_counter() - start
    if process.returncode != 0:
        sys.exit("--png run failed")
    return (first if first is not None else total), total


def run_info(exe, paths):
    start = time.perf_counter()
    process = subprocess.Popen([exe, "--no-convert", "--info"] + paths, stdout=subprocess.PIPE)
    process.stdout.read(1)
    first = time.perf_counter() - start
    process.stdout.read()
    process.wait()
    total = time.perf_counter() - start
    if process.returncode != 0:
        sys.exit("--info run failed")
    return first, total


def main():
    exe, folder = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    paths = make_spectra(os.path.join(folder, "in"), count)
    pics = os.path.join(folder, "pics")
    png, info = [], []
    for r in range(rounds):
        if r % 2 == 0:
            png.append(run_png(exe, pics, paths))
            info.append(run_info(exe, paths))
        else:
            info.append(run_info(exe, paths))
            png.append(run_png(exe, pics, paths))
    ms = lambda values: statistics.median(values) * 1000
    print("%d files, %d rounds (medians, ms)" % (count, rounds))
    print("                     --png OUT    --info    ratio (median of rounds)")
    for label, k in (("first output", 0), ("whole run", 1)):
        ratios = [p[k] / i[k] for p, i in zip(png, info)]
        print("%-20s %10.1f %9.1f %9.2f" % (label, ms([p[k] for p in png]), ms([i[k] for i in info]),
                                            statistics.median(ratios)))
    shutil.rmtree(pics, ignore_errors=True)


if __name__ == "__main__":
    main()
