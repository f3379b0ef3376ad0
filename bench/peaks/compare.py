"""The peak search beside the scipy reference on the same synthetic spectra.

    compare.py BUILD_DIR WORK_DIR [SPECTRA [ROUNDS [TIMED]]]

Writes SPECTRA spectra (default 2000) with their truth into WORK_DIR and
scores both methods on all of them (bench/peak_quality prints the table).
Then, in ROUNDS interleaved rounds (default 5), times the core's search and
fit (Google Benchmark, bench/peak_speed) and the reference script on the
first TIMED spectra (default 300; the script takes some 30 ms each), and
`tavrin-convert --report 1 1024` over all the files, each as CPU time per
spectrum, and prints the medians with their ratios. The converter's time
per file gives what `--peaks` would cost beside `--report`: reading the
file plus the search.
"""

import json
import os
import resource
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402


def child_cpu(command):
    """Runs `command` (output discarded) and returns its CPU seconds."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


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

    core, scipy, report = [], [], []
    for r in range(rounds):
        # Interleaved, each round in another order.
        steps = [
            lambda: core.append(core_per_spectrum(build, work, timed)),
            lambda: scipy.append(reference.run(work, None, timed)),
            lambda: report.append(child_cpu([convert, "--report", "1", "1024"] + files) / len(files)),
        ]
        for step in steps[r % 3:] + steps[:r % 3]:
            step()

    c, s, t = statistics.median(core), statistics.median(scipy), statistics.median(report)
    print()
    print("CPU time per spectrum, medians of %d interleaved rounds (search and fit over the first %d spectra,"
          % (rounds, timed))
    print("--report over all %d files):" % count)
    print("  tavrin search and fit (Google Benchmark)   %10.1f us" % (c * 1e6))
    print("  scipy reference, search and fit            %10.1f us" % (s * 1e6))
    print("  reference / tavrin                         %10.0f x" % (s / c))
    print("  tavrin-convert --report 1 1024, per file   %10.1f us" % (t * 1e6))
    print("  (--report + search) / --report             %10.2f x   (what --peaks would cost beside --report)"
          % ((t + c) / t))


if __name__ == "__main__":
    main()
