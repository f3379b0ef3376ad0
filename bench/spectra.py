"""Generated spectrum files for the benchmarks."""

import os
import struct


def plain_spectrum(i):
    # Counts that differ from file to file, and a duration of 60 s and more.
    return b"\0" * 6 + struct.pack("<1025i", 60 + i % 1000, *[(n * (i + 1)) % 5000 for n in range(1, 1025)])


def make_spectra(folder, count, content=plain_spectrum, name="s%05d.dat"):
    """Writes `count` spectra, file i holding content(i), and returns their paths."""
    os.makedirs(folder, exist_ok=True)
    paths = []
    for i in range(count):
        path = os.path.join(folder, name % i)
        with open(path, "wb") as f:
            f.write(content(i))
        paths.append(path)
    return paths
