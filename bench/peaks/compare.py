"""The peak search beside the scipy reference on the same synthetic spectra.

    compare.py BUILD_DIR WORK_DIR [SPECTRA [ROUNDS [TIMED]]]

Writes SPECTRA spectra (default 2000) with their truth into WORK_DIR and
scores both methods on all of them (bench/peak_quality prints the table).
Then, in ROUNDS interleaved rounds (default 5), times the core's search and
fit (Google Benchmark, bench/peak_speed) and the reference script on the
first TIMED spectra (default 300; the script takes some 30 ms each), and
`tavrin-convert --report 1 1024` and `tavrin-convert --peaks` over all the
files, each as CPU time per spectrum (the converters also as elapsed time:
--peaks searches on the machine's cores at once), and prints the medians
with their ratios.
"""

import json
import os
import resource
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402


def child_cpu_and_wall(command):
    """Runs `command` (output discarded) and returns its CPU and elapsed seconds."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), wall


def core_per_spectrum(build, work, count):
    out = subprocess.run(
        [os.path.join(build, "bench", "peak_speed"), work, str(count), "--benchmark_format=json",
         "--benchmark_min_time=1"],
        check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"][0]["per_spectrum"]


def main():
    build, work = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    timed = min(count, int(sys.argv[5]) if len(sys.argv) > 5 else 300)
    os.makedirs(work, exist_ok=True)
    subprocess.run([os.path.join(build, "bench", "peak_quality"), "write", work, str(count)], check=True)
    files = sorted(os.path.join(work, f) for f in os.listdir(work) if f.endswith(".dat"))
    convert = os.path.join(build, "src", "cli", "tavrin-convert")
    ref_csv = os.path.join(work, "reference.csv")

    reference.run(work, ref_csv)
    subprocess.run([os.path.join(build, "bench", "peak_quality"), "score", work, ref_csv], check=True)

    core, scipy, report, peaks = [], [], [], []

    def converter(times, *options):
        cpu, wall = child_cpu_and_wall([convert] + list(options) + files)
        times.append((cpu / len(files), wall / len(files)))

    for r in range(rounds):
        # Interleaved, each round in another order.
        steps = [
            lambda: core.append(core_per_spectrum(build, work, timed)),
            lambda: scipy.append(reference.run(work, None, timed)),
            lambda: converter(report, "--report", "1", "1024"),
            lambda: converter(peaks, "--peaks"),
        ]
        for step in steps[r % 4:] + steps[:r % 4]:
            step()

    c, s = statistics.median(core), statistics.median(scipy)
    t = statistics.median(cpu for cpu, _ in report)
    tw = statistics.median(wall for _, wall in report)
    p = statistics.median(cpu for cpu, _ in peaks)
    pw = statistics.median(wall for _, wall in peaks)
    print()
    print("CPU time per spectrum, medians of %d interleaved rounds (search and fit over the first %d spectra,"
          % (rounds, timed))
    print("the converters over all %d files):" % count)
    print("  tavrin search and fit (Google Benchmark)   %10.1f us" % (c * 1e6))
    print("  scipy reference, search and fit            %10.1f us" % (s * 1e6))
    print("  reference / tavrin                         %10.0f x" % (s / c))
    print("  tavrin-convert --report 1 1024, per file   %10.1f us CPU  %8.1f us elapsed" % (t * 1e6, tw * 1e6))
    print("  tavrin-convert --peaks, per file           %10.1f us CPU  %8.1f us elapsed" % (p * 1e6, pw * 1e6))
    print("  --peaks / --report                         %10.2f x CPU   %8.2f x elapsed (on %d cores)"
          % (p / t, pw / tw, os.cpu_count() or 1))


if __name__ == "__main__":
    main()
