#!/usr/bin/env python3
"""Times commands in turns, one run of each a round, so that a shared machine's load weighs on
all of them alike, and prints each one's median and the ratios of the rounds.

usage: paired.py ROUNDS OUT.json NAME=COMMAND...   (output dropped; sh -c only for a command
that needs a shell)

OUT.json holds {name: [seconds of each round]}; ratio.py reads it back.
"""
import json
import shlex
import subprocess
import sys
import time


def main():
    rounds, out = int(sys.argv[1]), sys.argv[2]
    cmds = [a.split("=", 1) for a in sys.argv[3:]]
    times = {name: [] for name, _ in cmds}
    # One warm-up round: the first run of each reads the files from disk.
    for r in range(rounds + 1):
        # Each round in another order, so that none always follows the same one.
        order = cmds[r % len(cmds):] + cmds[:r % len(cmds)]
        for name, cmd in order:
            # Without a shell where none is needed: its start would be timed too, and weigh
            # most on the fastest commands.
            argv = shlex.split(cmd) if not set(cmd) & set("|&;<>()$`*?") else ["sh", "-c", cmd]
            t0 = time.perf_counter()
            subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=False)
            if r:
                times[name].append(time.perf_counter() - t0)
    json.dump(times, open(out, "w"))


if __name__ == "__main__":
    main()
