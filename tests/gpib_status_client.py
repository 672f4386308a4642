#!/usr/bin/python3
"""A PC on the virtual GPIB channel that watches the channel's status frames.

Usage: gpib_status_client.py DBIOS
Sends program messages and reads their answers on the data devices while it
reads the status byte and service request enable frames on the control device.
Prints each check as "ok: ..."; exits 1 with "FAIL: ..." on the first failure.
"""
import os
import select
import struct
import sys
import time

MSG_DATA, MSG_SRE, MSG_STB, MSG_BRQ, END = 1, 7, 8, 9, 2


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def wait_for(path, seconds=60):
    deadline = time.monotonic() + seconds
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            fail(path + " never appeared")
        time.sleep(0.05)


def frame(kind, flags, payload=b"", value=0):
    return struct.pack(">IIII", kind, flags, value, len(payload)) + payload


def read_exact(fd, n, seconds):
    data = b""
    deadline = time.monotonic() + seconds
    while len(data) < n:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        chunk = os.read(fd, n - len(data))
        if not chunk:
            fail("end of a device from the board")
        data += chunk
    return data


def read_frame(fd, seconds=60):
    head = read_exact(fd, 16, seconds)
    if head is None:
        return None
    kind, flags, value, length = struct.unpack(">IIII", head)
    body = read_exact(fd, length, 60) if length else b""
    if body is None:
        fail("a frame without its body")
    return kind, flags, value, body


class Channel:
    def __init__(self, folder):
        to_board = os.path.join(folder, "GPIBIO.in")
        wait_for(to_board)
        self.out = os.open(to_board, os.O_WRONLY)
        wait_for(os.path.join(folder, "GPIBIO.out"))
        self.data = os.open(os.path.join(folder, "GPIBIO.out"), os.O_RDONLY)
        wait_for(os.path.join(folder, "GPIBCTL.out"))
        self.control = os.open(os.path.join(folder, "GPIBCTL.out"), os.O_RDONLY)
        self.sre = None
        self.reports = []   # (sre, stb), one per status byte frame

    def send(self, text):
        os.write(self.out, frame(MSG_DATA, END, text.encode() + b"\n"))

    def query(self, text):
        self.send(text)
        os.write(self.out, frame(MSG_BRQ, 0, b"", 4096))
        got = b""
        while not got.endswith(b"\n"):
            f = read_frame(self.data)
            if f is None:
                fail("no answer to " + text)
            if f[0] == MSG_DATA:
                got += f[3]
        return got.decode("latin-1").rstrip("\n")

    def expect(self, text, answer):
        got = self.query(text)
        if got != answer:
            fail("%s answered %r, not %r" % (text, got, answer))
        print("ok: %s = %s" % (text, answer), flush=True)

    def wait_report(self, what, accept, seconds=60):
        """Reads status frames until one (sre, stb) pair is accepted."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            f = read_frame(self.control, max(left, 0)) if left > 0 else None
            if f is None:
                fail("no status frame %s; frames were %r" % (what, self.reports))
            kind, _, value, _ = f
            if kind == MSG_SRE:
                self.sre = value
            elif kind == MSG_STB:
                self.reports.append((self.sre, value))
                if accept(self.sre, value):
                    print("ok: status frame %s" % what, flush=True)
                    return


def main():
    ch = Channel(sys.argv[1])
    # DESE comes from the stored settings, whose default passes nothing.
    ch.send("HEADER OFF;DESE 255;*CLS;*ESE 32;*SRE 255")
    ch.wait_report("with SRE 255 stored as 191", lambda sre, stb: sre == 0xBF)
    ch.expect("*SRE?", "191")
    ch.send("*SRE 32")
    ch.wait_report("with SRE 32", lambda sre, stb: sre == 0x20)
    # A command error: SESR bit 5, then ESB and MSS in the status byte.
    ch.send("NO:SUCH:HEADER")
    ch.wait_report("with ESB and MSS", lambda sre, stb: sre == 0x20 and (stb & 0x60) == 0x60)
    # Message available may still be set from the answer before.
    stb = int(ch.query("*STB?"))
    if stb & ~0x10 != 0x60:
        fail("*STB? answered %d, not 96" % stb)
    print("ok: *STB? = %d" % stb, flush=True)
    ch.expect("*ESR?", "32")
    ch.wait_report("without ESB and MSS once the SESR was read",
                   lambda sre, stb: sre == 0x20 and (stb & 0x60) == 0)
    ch.expect("*ESR?", "0")
    # With the command error bit off in DESE the error leaves no trace.
    ch.send("DESE 223;NO:SUCH:HEADER")
    ch.expect("*ESR?", "0")
    ch.expect("ALLEV?", '0,"No events to report - queue empty"')
    ch.send("DESE 255")
    ch.expect("DESE?", "255")
    # Every status byte carried MSS exactly when an enabled bit was set.
    for sre, stb in ch.reports:
        if sre is None or bool(stb & 0x40) != bool(stb & sre & 0xBF):
            fail("status frame %r disagrees with its mask" % ((sre, stb),))
    print("ok: %d status frames agree with their masks" % len(ch.reports), flush=True)
    for fd in (ch.out, ch.data, ch.control):
        os.close(fd)
    return 0


if __name__ == "__main__":
    sys.exit(main())
