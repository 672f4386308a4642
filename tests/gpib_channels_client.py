#!/usr/bin/python3
"""Peers of the command channels for the system test: standard library only.

Usage: gpib_channels_client.py text DBIOS DEVICE      the terminal or pipe DEVICE:
           sends each line of standard input and prints the answer of each query
       gpib_channels_client.py virtual DBIOS COUNT   COUNT PCs in turn on the virtual
           GPIB channel, each sending "*IDN?" and reading the answer; prints the last
       gpib_channels_client.py fuzz-text DBIOS DEVICE SEED
       gpib_channels_client.py fuzz-socket PORT SEED  malformed, overlong and binary
           lines, then "ALLEv?" whose answer is printed
Exits 1 with a message on a failure.
"""
import os
import random
import select
import socket
import struct
import sys
import time

MSG_DATA, MSG_BRQ, END = 1, 9, 2


TERMINATOR = "\\n\\&EOI"


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def wait_for(path, seconds=60):
    deadline = time.monotonic() + seconds
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            fail(path + " never appeared")
        time.sleep(0.05)


def read_line(fd, seconds=30):
    data = b""
    deadline = time.monotonic() + seconds
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            fail("no answer line, got %r" % data)
        chunk = os.read(fd, 1)
        if not chunk:
            fail("end of the answer stream after %r" % data)
        data += chunk
    line = data.decode("latin-1").rstrip("\n")
    # The terminal ends each response with the escaped END: "\n\&EOI".
    return line[:-len(TERMINATOR)] if line.endswith(TERMINATOR) else line


def open_text(folder, device):
    to_board = os.path.join(folder, device + ".in")
    wait_for(to_board)
    out = os.open(to_board, os.O_WRONLY)
    wait_for(os.path.join(folder, device + ".out"))
    back = os.open(os.path.join(folder, device + ".out"), os.O_RDONLY)
    return out, back


def text(folder, device):
    out, back = open_text(folder, device)
    for line in sys.stdin:
        line = line.rstrip("\n")
        os.write(out, (line + "\n").encode())
        if "?" in line:
            print(read_line(back), flush=True)
    os.close(out)
    os.close(back)


def frame(kind, flags, payload=b"", value=0):
    return struct.pack(">IIII", kind, flags, value, len(payload)) + payload


def read_some(fd, n, seconds=60):
    if not select.select([fd], [], [], seconds)[0]:
        fail("no frame from the board")
    return os.read(fd, n)


def read_frame(fd):
    head = b""
    while len(head) < 16:
        chunk = read_some(fd, 16 - len(head))
        if not chunk:
            fail("end of the data device")
        head += chunk
    kind, flags, value, length = struct.unpack(">IIII", head)
    body = b""
    while len(body) < length:
        chunk = read_some(fd, length - len(body))
        if not chunk:
            fail("end of the data device in a frame")
        body += chunk
    return kind, flags, body


def virtual(folder, count):
    answer = ""
    for _ in range(count):
        to_board = os.path.join(folder, "GPIBIO.in")
        wait_for(to_board)
        out = os.open(to_board, os.O_WRONLY)
        wait_for(os.path.join(folder, "GPIBIO.out"))
        data = os.open(os.path.join(folder, "GPIBIO.out"), os.O_RDONLY)
        wait_for(os.path.join(folder, "GPIBCTL.out"))
        control = os.open(os.path.join(folder, "GPIBCTL.out"), os.O_RDONLY)
        os.write(out, frame(MSG_DATA, END, b"*IDN?\n"))
        # The board talks once the PC asks for bytes.
        os.write(out, frame(MSG_BRQ, 0, b"", 4096))
        got = b""
        while not got.endswith(b"\n"):
            kind, flags, body = read_frame(data)
            if kind == MSG_DATA:
                got += body
        answer = got.decode("latin-1").rstrip("\n")
        os.close(out)
        os.close(data)
        os.close(control)
    print(answer, flush=True)


def junk_lines(seed):
    rnd = random.Random(seed)
    lines = [b"\x00\x01\x02\xff\xfe", b"A" * 70000, b":::;;;???", b"CH99999999999:POS 1",
             b"*IDN? " + b"9" * 5000, b"\"unterminated", b"#9" + b"x" * 12, b"#5123", b"CURV #399x",
             b"ACQ:MOD " + b"X" * 300, b"MASK:STAN " + bytes(range(1, 255)).replace(b"\n", b"")]
    for _ in range(40):
        # No "#": a block header would rightly take the lines after it as its data.
        line = bytes(rnd.randrange(1, 256) for _ in range(rnd.randrange(1, 400)))
        lines.append(line.replace(b"\n", b" ").replace(b"#", b" "))
    return lines


def fuzz_text(folder, device, seed):
    out, back = open_text(folder, device)
    for line in junk_lines(seed):
        os.write(out, line + b"\n")
    os.write(out, b"*IDN?\n")
    print(read_line(back, 120), flush=True)
    os.write(out, b"HEAD OFF;ALLEV?\n")
    print(read_line(back, 120), flush=True)
    os.close(out)
    os.close(back)


def fuzz_socket(port, seed):
    s = socket.create_connection(("127.0.0.1", port), timeout=120)
    # Every event kind queued (the database may enable fewer).
    s.sendall(b"DESE 255;*CLS\n")
    for line in junk_lines(seed):
        s.sendall(line + b"\n")
    for query in (b"*IDN?\n", b"HEAD OFF;ALLEV?\n"):
        s.sendall(query)
        data = b""
        while not data.endswith(b"\n"):
            chunk = s.recv(4096)
            if not chunk:
                fail("the port closed after %r" % data)
            data += chunk
        print(data.decode("latin-1").rstrip("\n"), flush=True)
    s.close()


def main():
    what = sys.argv[1]
    if what == "text":
        text(sys.argv[2], sys.argv[3])
    elif what == "virtual":
        virtual(sys.argv[2], int(sys.argv[3]))
    elif what == "fuzz-text":
        fuzz_text(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif what == "fuzz-socket":
        fuzz_socket(int(sys.argv[2]), int(sys.argv[3]))
    else:
        fail("unknown action " + what)


main()
