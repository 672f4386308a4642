#!/usr/bin/env python3
"""Prints the N slowest tests of the JUnit files ctest wrote (mvl_suite's test-times.xml)."""
import os
import sys
import xml.etree.ElementTree as ET


def main():
    count = int(sys.argv[1])
    times = []
    for path in sys.argv[2:]:
        if not os.path.isfile(path):
            continue
        run = os.path.basename(os.path.dirname(os.path.abspath(path)))
        for case in ET.parse(path).getroot().iter("testcase"):
            times.append((float(case.get("time", 0)), case.get("name", "?"), run))
    times.sort(reverse=True)
    print(", ".join(f"{name} {secs:.0f}s ({run})" for secs, name, run in times[:count]) or "none recorded")


if __name__ == "__main__":
    main()
