#!/usr/bin/env python3
"""Summarises the rounds of scripts/stress_tests.sh.

stress_summary.py LOG_DIR ROUNDS: reads LOG_DIR/round*.xml (ctest's JUnit files), writes
the output of every failed test run to LOG_DIR/<test>.round<N>.log, and prints one line
per test that failed at least once ("name failures/rounds") and a closing count line.
"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET


def failed(case):
    """As ctest counts it: a failure, or a test that could not run (its program
    missing, say); a test that skipped itself, or a disabled one, is no failure."""
    status = case.get("status")
    if status in ("fail", "failed") or case.find("failure") is not None:
        return True
    skipped = case.find("skipped")
    reason = skipped.get("message", "") if skipped is not None else ""
    return status == "notrun" and not reason.startswith("SKIP_")


def main():
    logs, rounds = sys.argv[1], int(sys.argv[2])
    failures = {}
    tests = set()
    read = 0
    for path in sorted(glob.glob(os.path.join(logs, "round*.xml"))):
        number = re.search(r"round(\d+)\.xml$", path).group(1)
        read += 1
        for case in ET.parse(path).getroot().iter("testcase"):
            name = case.get("name", "?")
            tests.add(name)
            if not failed(case):
                continue
            failures[name] = failures.get(name, 0) + 1
            safe = re.sub(r"[^A-Za-z0-9_.-]", "_", name)
            out = case.find("system-out")
            with open(os.path.join(logs, f"{safe}.round{number}.log"), "w") as f:
                f.write(out.text if out is not None and out.text else "(no output recorded)\n")
    for name in sorted(failures, key=lambda n: (-failures[n], n)):
        print(f"{name} {failures[name]}/{rounds}")
    missing = "" if read == rounds else f" (rounds without results: {rounds - read})"
    print(f"{len(failures)} of {len(tests)} tests failed at least once in {rounds} rounds{missing}"
          f" (logs: {logs})")
    return 1 if failures or read != rounds else 0


if __name__ == "__main__":
    sys.exit(main())
