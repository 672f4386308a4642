#!/usr/bin/env python3
"""Prints the N slowest tests of the JUnit files ctest wrote (mvl_suite's test-times.xml).

Usage: slowest_tests.py [--lines] N FILE...; --lines prints one test a line."""
import os
import sys
import xml.etree.ElementTree as ET


def main():
    args = sys.argv[1:]
    lines = args[0] == "--lines"   # one test a line instead of one line of them all
    if lines:
        args = args[1:]
    count = int(args[0])
    times = []
    for path in args[1:]:
        if not os.path.isfile(path):
            continue
        run = os.path.basename(os.path.dirname(os.path.abspath(path)))
        for case in ET.parse(path).getroot().iter("testcase"):
            times.append((float(case.get("time", 0)), case.get("name", "?"), run))
    times.sort(reverse=True)
    if lines:
        for secs, name, run in times[:count]:
            print(f"  {secs:7.1f}s  {name} ({run})")
        return
    print(", ".join(f"{name} {secs:.0f}s ({run})" for secs, name, run in times[:count]) or "none recorded")


if __name__ == "__main__":
    main()
