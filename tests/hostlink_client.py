#!/usr/bin/python3
"""The PC's end of the host link for the system test: standard library only.

Usage: hostlink_client.py tcp PORT STEP   (STEP: first, again)
       hostlink_client.py devices DBIO_DIR PORT
       hostlink_client.py gets PORT ID:ELEM...   (get and gall of each, by status)
Prints what it saw, one fact a line; exits 1 with a message on a failure.
"""
import os
import select
import socket
import struct
import sys
import time

PARAM = 0x00158054   # gpibMgr_address, a long


def tag(text):
    return struct.unpack(">I", text.encode().ljust(4, b"\0"))[0]


def chunk_uw(value):
    return struct.pack(">III", tag("uw"), 4, value & 0xFFFFFFFF)


def chunk_iw(value):
    return struct.pack(">IIi", tag("iw"), 4, value)


def message(kind, body=b""):
    return struct.pack(">II", tag(kind), len(body)) + body


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


class Channel:
    """Reads whole messages from a stream (socket or pipe) with a deadline."""

    def __init__(self, reader):
        self.read = reader
        self.data = b""

    def take(self, seconds):
        deadline = time.monotonic() + seconds
        while True:
            if len(self.data) >= 8:
                kind, length = struct.unpack(">II", self.data[:8])
                if len(self.data) >= 8 + length:
                    body = self.data[8:8 + length]
                    self.data = self.data[8 + length:]
                    return kind, body
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            more = self.read(left)
            if more is None:
                continue
            if more == b"":
                fail("the firmware closed a channel")
            self.data += more


def socket_reader(sock):
    def read(left):
        ready, _, _ = select.select([sock], [], [], left)
        return sock.recv(65536) if ready else None
    return read


def fd_reader(fd):
    def read(left):
        ready, _, _ = select.select([fd], [], [], left)
        return os.read(fd, 65536) if ready else None
    return read


def connect(port):
    deadline = time.monotonic() + 60
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=60)
        except OSError:
            if time.monotonic() > deadline:
                fail("nothing listens on port %d" % port)
            time.sleep(0.1)


def wait_kind(channel, kind, seconds, what):
    got = channel.take(seconds)
    if got is None:
        fail("no %s within %d s" % (what, seconds))
    if got[0] != tag(kind):
        fail("%s expected, got %#x" % (what, got[0]))
    return got[1]


def ret_status(reply, what):
    body = wait_kind(reply, "ret", 60, "ret for " + what)
    _, _, status = struct.unpack(">III", body[:12])
    return status


def find_change(event, seconds):
    """The value of PARAM in an xnot that follows xchg 1 directly."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        got = event.take(deadline - time.monotonic())
        if got is None:
            break
        kind, body = got
        if kind != tag("xchg"):
            continue
        count = struct.unpack(">I", body[8:12])[0]
        following = event.take(10)
        if following is None or following[0] != tag("xnot"):
            fail("xchg not followed directly by its xnot")
        records = following[1]
        offset = 0
        for _ in range(count):
            rkind, rlen = struct.unpack(">II", records[offset:offset + 8])
            record = records[offset + 8:offset + 8 + rlen]
            offset += 8 + rlen
            if rkind != tag("retv"):
                fail("an xnot record is not a retv message")
            param = struct.unpack(">I", record[20:24])[0]
            if param == PARAM and count == 1:
                # After the three uw chunks: lifo tag and size, then the iw value chunk.
                return struct.unpack(">i", record[52:56])[0]
        if offset != len(records):
            fail("xnot records do not fill the message")
    fail("no xchg 1 / xnot of the set parameter")


def get_value(req, reply):
    req.sendall(message("get\0", chunk_uw(PARAM) + chunk_uw(-1)))
    body = wait_kind(reply, "retv", 60, "retv of the get")
    status = struct.unpack(">I", body[8:12])[0]
    param = struct.unpack(">I", body[20:24])[0]
    elem = struct.unpack(">i", body[32:36])[0]
    if status != 0 or param != PARAM or elem != -1:
        fail("retv header %d %#x %d" % (status, param, elem))
    vtag, vsize, value = struct.unpack(">IIi", body[36:48])
    if vtag != tag("iw") or vsize != 4:
        fail("the value is not an iw chunk")
    return value


def tcp(port, step):
    req = connect(port)
    rep = connect(port + 1)
    evt = connect(port + 2)
    reply, event = Channel(socket_reader(rep)), Channel(socket_reader(evt))
    if step == "first":
        # Before pwra: logged and unanswered.
        req.sendall(message("get\0", chunk_uw(PARAM) + chunk_uw(-1)))
        if reply.take(2) is not None:
            fail("a request before pwra was answered")
        print("unanswered before pwra")
    pwra = message("pwra", chunk_uw(int(time.time())) + struct.pack(">IIh", tag("ix"), 2, 60))
    req.sendall(pwra)
    body = wait_kind(event, "pwre", 120, "pwre")
    if body != b"":
        fail("pwre has a body")
    print("pwre")
    print("value %d" % get_value(req, reply))
    if step == "first":
        set_body = chunk_uw(7) + chunk_uw(0) + chunk_uw(PARAM) + chunk_uw(-1) + chunk_iw(7)
        req.sendall(message("set\0", set_body))
        status = ret_status(reply, "set")
        print("set status %d" % status)
        print("notified %d" % find_change(event, 30))
        # A second pwra: another pwre and no reply.
        req.sendall(pwra)
        wait_kind(event, "pwre", 30, "second pwre")
        if reply.take(1) is not None:
            fail("pwra was answered on the reply channel")
        print("pwre again")
    else:
        req.sendall(message("stdn"))
        print("stdn status %d" % ret_status(reply, "stdn"))
    for s in (req, rep, evt):
        s.close()


def gets(port, pairs):
    """The PC's get and get-all of each parameter element: one line each with the
    kind of the reply (retv with a value, ret with a failure) and its status."""
    req = connect(port)
    rep = connect(port + 1)
    evt = connect(port + 2)
    reply, event = Channel(socket_reader(rep)), Channel(socket_reader(evt))
    req.sendall(message("pwra", chunk_uw(int(time.time())) + struct.pack(">IIh", tag("ix"), 2, 60)))
    wait_kind(event, "pwre", 120, "pwre")
    for pair in pairs:
        param, _, elem = pair.partition(":")
        param, elem = int(param, 0), int(elem, 0)
        for kind in ("get\0", "gall"):
            req.sendall(message(kind, chunk_uw(param) + chunk_uw(elem)))
            got = reply.take(60)
            if got is None:
                fail("no reply to %s of %#x[%d]" % (kind.strip("\0"), param, elem))
            name = "retv" if got[0] == tag("retv") else "ret" if got[0] == tag("ret") else "?"
            status = struct.unpack(">I", got[1][8:12])[0]
            print("%s %#x %d: %s %#x" % (kind.strip("\0"), param, elem, name, status), flush=True)
    for s in (req, rep, evt):
        s.close()


def devices(folder, port):
    paths = [os.path.join(folder, "DBIO%03d" % n) for n in (8, 9, 10)]
    deadline = time.monotonic() + 60
    while not all(os.path.exists(p) for p in paths):
        if time.monotonic() > deadline:
            fail("the link devices were not made")
        time.sleep(0.1)
    request = os.open(paths[0], os.O_RDWR)
    event = Channel(fd_reader(os.open(paths[2], os.O_RDWR)))
    try:
        socket.create_connection(("127.0.0.1", port), timeout=2).close()
        fail("something listens on TCP")
    except OSError:
        print("no TCP")
    os.write(request, message("pwra", chunk_uw(0)))
    if event.take(3) is not None:
        fail("pwre before the end of the start-up script")
    print("no pwre yet")
    sys.stdout.flush()
    wait_kind(event, "pwre", 120, "pwre over the devices")
    print("pwre over the devices")


if __name__ == "__main__":
    if sys.argv[1] == "tcp":
        tcp(int(sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == "gets":
        gets(int(sys.argv[2]), sys.argv[3:])
    else:
        devices(sys.argv[2], int(sys.argv[3]))
