#!/usr/bin/python3
"""A controller that does not read its answers, on the GPIB port's socket, and then
checks that the port still answers.

Usage: gpib_unread_client.py PORT MODE [ARG...]
  pile COUNT REPEAT QUERY   COUNT messages of REPEAT times QUERY, none read
  fuzz SEED LINES           LINES random lines (seeded), read only now and then
  lines FILE                the lines of FILE, none read
  leave COUNT REPEAT QUERY  as pile, then the client leaves once answers arrive
  fresh                     no lines: the first line the port sends must be "123"
After the lines (except for leave) it sends "*ESE 123;*ESE?" and reads until a line
"123" arrives, at most MVL_ANSWER_SECONDS (5) after the last line was sent; it prints
"answered after N.NN s" and exits 0, else prints "FAIL: ..." and exits 1. The lines
sent are kept in $MVL_LINES_FILE when set.
"""
import os
import random
import select
import socket
import sys
import time

PROBE = "*ESE 123;*ESE?"

# Lines of the fuzz: queries that answer, sets, errors of every kind, protocol
# trouble (queries never read, long compound messages) and bytes that are no text.
QUERIES = ["*IDN?", "*ESR?", "*ESE?", "*STB?", ":ACQuire:NUMAVg?", ":ACQuire:STATE?",
           ":CH1:POSition?", ":HORizontal:MAIn:SCAle?", ":TRIGger:A:LEVel?", ":EVMsg?",
           ":ALLEv?", ":EVQty?", ":BUSY?", ":HEADer?", ":VERBose?", ":DATa:SOUrce?"]
SETS = [":ACQuire:NUMAVg 16", ":CH1:POSition 0.5", ":HEADer OFF", ":HEADer ON",
        ":VERBose ON", "*CLS", "*ESE 0", "*SRE 0", ":CH2:POSition -1",]
BAD = [":NO:SUCH:HEADer", ":ACQuire:NUMAVg", ":CH1:POSition 1,2,3", "*ESE 70000",
       ":CH9:POSition 1", "\"unmatched", "'open", "#3abc", "#9123", "#15hello",
       ":ACQ:NUMAV? 1", ";;;", ":", "*", "?", ",,", ":CH1:POS 1e999"]


def fuzzLine(rnd):
    kind = rnd.random()
    if kind < 0.35:
        parts = [rnd.choice(QUERIES + SETS) for _ in range(rnd.randint(1, 8))]
        return ";".join(parts)
    if kind < 0.4:
        return ";".join([rnd.choice(QUERIES)] * rnd.randint(20, 80))
    if kind < 0.7:
        return rnd.choice(BAD + QUERIES + SETS)
    if kind < 0.9:
        alphabet = "abcXYZ:*?;,#'\" 0123456789.-\t\r"
        return "".join(rnd.choice(alphabet) for _ in range(rnd.randint(1, 120)))
    raw = bytes(rnd.randrange(1, 256) for _ in range(rnd.randint(1, 60)))
    return raw.replace(b"\n", b" ").decode("latin-1")


def openBlockLeft(data):
    """Bytes still owed to a definite-length block #<n><length> that data leaves
    open, as the port's socket splits messages (random text can declare one)."""
    state, digits, left, quote = "text", 0, 0, 0
    for c in data:
        if state == "text":
            if c == ord("#"):
                state = "digits"
            elif c in b"\"'":
                state, quote = "quoted", c
        elif state == "quoted":
            if c in (quote, ord("\n")):
                state = "text"
        elif state == "digits":
            if ord("1") <= c <= ord("9"):
                digits, left, state = c - ord("0"), 0, "length"
            else:
                state = "text"
        elif state == "length":
            if not ord("0") <= c <= ord("9"):
                state = "text"
            else:
                left = left * 10 + c - ord("0")
                digits -= 1
                if digits == 0:
                    state = "block" if left > 0 else "text"
        else:
            left -= 1
            if left == 0:
                state = "text"
    return left if state == "block" else 0


class Port:
    def __init__(self, port):
        self.s = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.s.setblocking(False)
        self.got = b""

    def drain(self):
        while True:
            try:
                chunk = self.s.recv(65536)
            except BlockingIOError:
                return
            if not chunk:
                raise EOFError("the port closed the connection")
            self.got += chunk

    def send(self, text):
        data = (text + "\n").encode("latin-1")
        while data:
            try:
                n = self.s.send(data)
                data = data[n:]
            except BlockingIOError:
                # The port takes no more: the test is what it does now, so wait.
                select.select([], [self.s], [], 1)

    def answered(self, start, deadline):
        """Waits until a whole line "123" has arrived after offset start (a line start)."""
        while True:
            self.drain()
            if b"123" in self.got[start:].split(b"\n")[:-1]:
                return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([self.s], [], [], left)


def main():
    port = int(sys.argv[1])
    mode = sys.argv[2]
    args = sys.argv[3:]
    limit = float(os.environ.get("MVL_ANSWER_SECONDS", "5"))
    rnd = None
    if mode in ("pile", "leave"):
        count, repeat, query = int(args[0]), int(args[1]), args[2]
        lines = [";".join([query] * repeat)] * count
    elif mode == "fuzz":
        rnd = random.Random(int(args[0]))
        lines = [fuzzLine(rnd) for _ in range(int(args[1]))]
    elif mode == "fresh":
        lines = []
    elif mode == "lines":
        with open(args[0], encoding="latin-1") as f:
            lines = f.read().splitlines()
    else:
        print("FAIL: unknown mode " + mode)
        return 1
    if os.environ.get("MVL_LINES_FILE"):
        with open(os.environ["MVL_LINES_FILE"], "w", encoding="latin-1") as f:
            f.write("".join(line + "\n" for line in lines))
    p = Port(port)
    try:
        if mode != "fresh" and mode != "leave":
            # An enable left at 123 by an earlier run would answer the lines' own
            # *ESE? with the probe's value.
            p.send("*ESE 0")
        for line in lines:
            p.send(line)
            # The fuzz reads now and then, so that answers both pile up and leave.
            if rnd is not None and rnd.random() < 0.2:
                p.drain()
        if mode == "leave":
            # Leaves once answers flow, so that one is pending or being talked.
            deadline = time.monotonic() + limit
            while not p.got and time.monotonic() < deadline:
                select.select([p.s], [], [], deadline - time.monotonic())
                p.drain()
            if not p.got:
                print("FAIL: no answer came before the client was to leave")
                return 1
            p.s.close()
            print("left")
            return 0
        # A block the random text declared gets the bytes it still waits for, or the
        # probe would be its data.
        owed = openBlockLeft("".join(line + "\n" for line in lines).encode("latin-1"))
        if owed:
            p.send("x" * owed)
        p.drain()
        start = p.got.rfind(b"\n") + 1   # what answered the lines before is not looked at
        sent = time.monotonic()
        p.send(PROBE)
        if mode == "fresh":
            while b"\n" not in p.got and time.monotonic() < sent + limit:
                select.select([p.s], [], [], sent + limit - time.monotonic())
                p.drain()
            first = p.got.split(b"\n")[0] if b"\n" in p.got else None
            if first != b"123":
                print("FAIL: the first line is %r, not the answer to %r" % (first, PROBE))
                return 1
        elif not p.answered(start, sent + limit):
            tail = p.got[-200:]
            print("FAIL: %r not answered within %.1f s of the last line (last bytes %r)" % (PROBE, limit, tail))
            return 1
        print("answered after %.2f s" % (time.monotonic() - sent))
        return 0
    except (OSError, EOFError) as e:
        print("FAIL: %s: %s" % (type(e).__name__, e))
        return 1
    finally:
        p.s.close()


if __name__ == "__main__":
    sys.exit(main())
