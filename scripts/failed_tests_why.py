#!/usr/bin/env python3
"""One line per failed test of a JUnit file ctest wrote (mvl_suite's test-times.xml):
the line of its output that best says why it failed, for logs of which only the end
is kept."""
import re
import sys
import xml.etree.ElementTree as ET

TELLING = re.compile(r"^FAIL|Failure|ERROR: AddressSanitizer|runtime error:|Assertion|assert|timed out|"
                     r"Timeout|Segmentation|Expected|Which is|error:", re.IGNORECASE)


def why(text):
    lines = [line.strip() for line in (text or "").splitlines() if line.strip()]
    for line in lines:
        if line.startswith("FAIL"):
            return line
    telling = [line for line in lines if TELLING.search(line)]
    return (telling or lines or ["(no output)"])[-1]


def main():
    try:
        root = ET.parse(sys.argv[1]).getroot()
    except (OSError, ET.ParseError) as e:
        print(f"why: cannot read {sys.argv[1]}: {e}")
        return
    for case in root.iter("testcase"):
        if case.get("status") == "run" and case.find("failure") is None:
            continue
        if case.find("failure") is None and case.get("status") != "fail":
            continue
        out = case.find("system-out")
        print(f"why {case.get('name', '?')}: {why(out.text if out is not None else '')[:300]}")


if __name__ == "__main__":
    main()
