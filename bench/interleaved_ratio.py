#!/usr/bin/python3
"""Two commands as whole processes, run in turn (A B A B ...), so that a drift in the machine's
speed touches both alike: the median CPU seconds (user + system) and peak resident memory of
each, and the median of the ratios A/B taken pair by pair.

  bench/interleaved_ratio.py [-n RUNS] [--warmup N] 'COMMAND A' 'COMMAND B'

Each command is one string split as a shell splits words (no shell runs it); its output is
thrown away. The figures come from the kernel's accounting of each finished process (wait4).
"""

import argparse
import os
import shlex
import statistics
import subprocess
import sys


def run(argv):
    """CPU seconds and peak resident MiB of one run of argv."""
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(argv, stdout=null, stderr=null)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{shlex.join(argv)}: exit code {process.returncode}")
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", type=int, default=10, help="counted pairs (10)")
    parser.add_argument("--warmup", type=int, default=1, help="pairs run first, not counted (1)")
    parser.add_argument("a")
    parser.add_argument("b")
    args = parser.parse_args()
    a, b = shlex.split(args.a), shlex.split(args.b)
    for _ in range(args.warmup):
        run(a)
        run(b)
    pairs = [(run(a), run(b)) for _ in range(args.n)]
    cpu_a = [p[0][0] for p in pairs]
    cpu_b = [p[1][0] for p in pairs]
    print(f"pairs: {args.n}")
    print(f"A cpu s  median {statistics.median(cpu_a):.4f}  min {min(cpu_a):.4f}  "
          f"max {max(cpu_a):.4f}  peak MiB {statistics.median(p[0][1] for p in pairs):.1f}")
    print(f"B cpu s  median {statistics.median(cpu_b):.4f}  min {min(cpu_b):.4f}  "
          f"max {max(cpu_b):.4f}  peak MiB {statistics.median(p[1][1] for p in pairs):.1f}")
    ratios = [x / y for x, y in zip(cpu_a, cpu_b) if y > 0]
    print(f"A/B cpu  median {statistics.median(ratios):.3f}  min {min(ratios):.3f}  "
          f"max {max(ratios):.3f}")


if __name__ == "__main__":
    main()
