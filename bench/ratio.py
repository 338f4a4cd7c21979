#!/usr/bin/env python3
"""Reads paired.py's times and prints how many times faster NAME is than the fastest of the
others, round by round: the median, and the lowest and highest round as the noise.

usage: ratio.py TIMES.json NAME TARGET LABEL PEER...
"""
import json
import statistics
import sys


def main():
    times = json.load(open(sys.argv[1]))
    name, target, label, peers = sys.argv[2], float(sys.argv[3]), sys.argv[4], sys.argv[5:]
    for n in [name] + peers:
        t = times[n]
        print(f"  {n:24s} median {statistics.median(t) * 1e3:8.1f} ms "
              f"(min {min(t) * 1e3:7.1f}, max {max(t) * 1e3:7.1f})")
    # The faster peer of each round: a round in which one was slowed by the machine's load
    # still compares with the other.
    rounds = [min(times[p][k] for p in peers) / times[name][k]
              for k in range(len(times[name]))]
    r = statistics.median(rounds)
    verdict = "met" if r >= target else "NOT met"
    print(f"  {label}: {r:.2f}x faster than the faster of {', '.join(peers)} "
          f"(rounds {min(rounds):.2f}-{max(rounds):.2f}; target >= {target:g}: {verdict})")


if __name__ == "__main__":
    main()
