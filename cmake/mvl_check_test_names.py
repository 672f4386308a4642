#!/usr/bin/env python3
"""Fails when a test program lists a test with object bytes or a pointer.

Usage: mvl_check_test_names.py PROGRAM. Google Test prints a parameter it has no
printer for as its object bytes, and a pointer as an address: both change from
build to build, and a ctest name that carries them loses its cost data and
failure history with every build. The listing's name and the parameter printed
beside it are checked.
"""
import os
import re
import subprocess
import sys

BAD = re.compile(r"\d+-byte object <|0x[0-9a-fA-F]{8,}|\(nil\)")


def main():
    program = sys.argv[1]
    listing = subprocess.run([program, "--gtest_list_tests"], capture_output=True, text=True, errors="replace")
    if listing.returncode != 0:
        sys.exit(f"{program} --gtest_list_tests failed ({listing.returncode}): {listing.stderr.strip()}")
    suite = ""
    bad = []
    for line in listing.stdout.splitlines():
        if not line.startswith(" "):
            suite = line
        if BAD.search(line):
            bad.append(line if not line.startswith(" ") else f"{suite.split()[0] if suite else ''}{line.strip()}")
    if bad:
        sys.exit(f"{os.path.basename(program)}: tests listed with object bytes or a pointer; give the "
                 "parameterised suite a name generator and its parameter type a PrintTo:\n  " + "\n  ".join(bad))


if __name__ == "__main__":
    main()
