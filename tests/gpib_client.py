#!/usr/bin/python3
"""The PC's end of the virtual GPIB channel for the system test: standard library only.

Usage: gpib_client.py DBIOS_DIR
Opens the channel's devices in the board's order (data input, data output, control
output), sends a data frame "*IDN?\\n" with END (flags 2), prints "sent", then holds
the devices until a line (or the end) arrives on its standard input, closes them and
prints "closed". Exits 1 with a message on a failure.
"""
import os
import struct
import sys
import time

MSG_DATA = 1
END = 2


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def frame(kind, flags, payload=b""):
    return struct.pack(">IIII", kind, flags, 0, len(payload)) + payload


def wait_for(path, seconds=60):
    deadline = time.monotonic() + seconds
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            fail(path + " never appeared")
        time.sleep(0.05)


def main():
    if len(sys.argv) != 2:
        fail("usage: gpib_client.py DBIOS_DIR")
    folder = sys.argv[1]
    to_board = os.path.join(folder, "GPIBIO.in")
    wait_for(to_board)
    # Each open waits for the board's end of that pipe.
    out = os.open(to_board, os.O_WRONLY)
    # The board makes each next pipe once the one before is open.
    wait_for(os.path.join(folder, "GPIBIO.out"))
    data = os.open(os.path.join(folder, "GPIBIO.out"), os.O_RDONLY)
    wait_for(os.path.join(folder, "GPIBCTL.out"))
    control = os.open(os.path.join(folder, "GPIBCTL.out"), os.O_RDONLY)
    os.write(out, frame(MSG_DATA, END, b"*IDN?\n"))
    print("sent", flush=True)
    sys.stdin.readline()
    os.close(out)
    os.close(data)
    os.close(control)
    print("closed", flush=True)


main()
