#!/usr/bin/python3
"""The PC's end of the host link grabbing, moving and selecting screen objects.

Usage: hostlink_objects_client.py PORT grab   (channel 1's handle grabbed and moved
                                               to graticule row 100, left held)
       hostlink_objects_client.py PORT rest   (release, area selection, refusals,
                                               random requests)
Prints what it saw, one fact a line; exits 1 with a message on a failure.
"""
import random
import struct
import sys
import time

from hostlink_client import Channel, chunk_iw, chunk_uw, connect, fail, message, socket_reader, tag, wait_kind

POSITION = 0x0055805C        # signalPathMgr_position, float[4]
GAIN_REQ = 0x0066405C        # signalPathMgr_gainReq
GAIN = 0x0053405C            # signalPathMgr_gain
WFM_POS_X = 0x015A4050       # dsyMgr_dmiWfmPosX, short[12]
WFM_POS_Y = 0x015A8050       # dsyMgr_dmiWfmPosY
ZOOM_HORZ_SCALE = 0x00E940F4  # zoomMgr_horzScale, long list [4]
ZOOM_MULTI_STATE = 0x01E20070  # zoomMgr_multiState, enum [4]
ZOOM_STATE = 0x00BA8070      # zoomMgr_state
ON, OFF = 0x00268004, 0x00264004


class Pc:
    def __init__(self, port):
        self.req = connect(port)
        self.rep = connect(port + 1)
        self.evt = connect(port + 2)
        self.reply = Channel(socket_reader(self.rep))
        self.event = Channel(socket_reader(self.evt))
        self.req.sendall(message("pwra", chunk_uw(int(time.time())) + struct.pack(">IIh", tag("ix"), 2, 60)))
        wait_kind(self.event, "pwre", 120, "pwre")

    def get(self, param, elem):
        """The value chunk of a get: (tag, raw bytes)."""
        self.req.sendall(message("get\0", chunk_uw(param) + chunk_uw(elem)))
        body = wait_kind(self.reply, "retv", 60, "retv of the get of %#x" % param)
        status = struct.unpack(">I", body[8:12])[0]
        if status != 0:
            fail("get of %#x[%d] answered %#x" % (param, elem, status))
        vtag, size = struct.unpack(">II", body[36:44])
        return vtag, body[44:44 + size]

    def get_int(self, param, elem):
        vtag, raw = self.get(param, elem)
        if vtag == tag("ix"):   # a short, padded to a word
            return struct.unpack(">h", raw[:2])[0]
        return struct.unpack(">i", raw)[0]

    def get_float(self, param, elem):
        vtag, raw = self.get(param, elem)
        if vtag != tag("sf"):
            fail("%#x is not a float chunk" % param)
        return struct.unpack(">f", raw)[0]

    def request(self, kind, body):
        """Sends one request; answers ('ret', status) or ('retv', words of the body)."""
        self.req.sendall(message(kind, body))
        got = self.reply.take(60)
        if got is None:
            fail("no answer to %s" % kind.strip("\0"))
        rkind, rbody = got
        if rkind == tag("ret"):
            return "ret", struct.unpack(">III", rbody[:12])[2]
        if rkind != tag("retv"):
            fail("%s answered %#x" % (kind, rkind))
        words, offset = [], 0
        while offset < len(rbody):
            _, size = struct.unpack(">II", rbody[offset:offset + 8])
            words.append(struct.unpack(">i", rbody[offset + 8:offset + 12])[0])
            offset += 8 + size
        return "retv", words

    def gobj(self, x, y, word=1):
        return self.request("gobj", chunk_uw(word) + chunk_iw(x) + chunk_iw(y))

    def sobj(self, x, y, word=1):
        return self.request("sobj", chunk_uw(word) + chunk_iw(x) + chunk_iw(y))

    def robj(self, word=1):
        return self.request("robj", chunk_uw(word))

    def asel(self, x1, y1, x2, y2, op, word=1):
        body = chunk_uw(word) + b"".join(chunk_iw(v) for v in (x1, y1, x2, y2)) + chunk_uw(op)
        return self.request("asel", body)

    def changed(self, param, elem, seconds):
        """Whether an xnot within seconds names param[elem]."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            got = self.event.take(deadline - time.monotonic())
            if got is None:
                return False
            kind, records = got
            if kind != tag("xnot"):
                continue
            offset = 0
            while offset + 8 <= len(records):
                _, rlen = struct.unpack(">II", records[offset:offset + 8])
                record = records[offset + 8:offset + 8 + rlen]
                offset += 8 + rlen
                if struct.unpack(">I", record[20:24])[0] == param and struct.unpack(">i", record[32:36])[0] == elem:
                    return True
        return False


def expect(answer, wanted, what):
    if answer != wanted:
        fail("%s answered %r, not %r" % (what, answer, wanted))


def grab(pc):
    # The display publishes the marker's position after it drew it.
    deadline = time.monotonic() + 60
    while True:
        x, y = pc.get_int(WFM_POS_X, 0), pc.get_int(WFM_POS_Y, 0)
        if y != 0:
            break
        if time.monotonic() > deadline:
            fail("channel 1's marker position was never published")
        time.sleep(0.2)
    print("marker at %d %d" % (x, y))
    kind, words = pc.gobj(x, y)
    if kind != "retv":
        fail("gobj on the marker answered status %d" % words)
    # status, rate, extent, n, n pairs, direction, assign, index, four knobs
    n = words[6]
    if words[:2] != [0, 50] or words[2:6] != [0, 42, 29, 442] or n != 6:
        fail("gobj answered %r" % words[:7])
    tail = words[7 + 2 * n:]
    expect(tail, [0, 1, 0, POSITION, POSITION, GAIN_REQ, GAIN], "the handle's direction and knobs")
    print("grabbed channel 1")
    # The PC is told of changes of what it has read.
    expect(pc.get_float(POSITION, 0), 0.0, "channel 1's position before the move")
    expect(pc.sobj(24 + 100, 42 + 100), ("ret", 0), "sobj to row 100")
    if not pc.changed(POSITION, 0, 30):
        fail("no change of channel 1's position on the event channel")
    print("position notified")
    print("position %g" % pc.get_float(POSITION, 0))
    # Ten divisions up is beyond the position's range: the store keeps a value in
    # range and the PC is told of it.
    expect(pc.sobj(24 + 100, 42 - 300), ("ret", 0), "sobj beyond the range")
    if not pc.changed(POSITION, 0, 30):
        fail("no notification after the move beyond the range")
    beyond = pc.get_float(POSITION, 0)
    if not -5.0 <= beyond <= 5.0:
        fail("the position went to %g" % beyond)
    print("position beyond the range shows %g" % beyond)
    expect(pc.sobj(24 + 100, 42 + 100), ("ret", 0), "sobj back to row 100")
    if not pc.changed(POSITION, 0, 30) or pc.get_float(POSITION, 0) != 2.0:
        fail("the position did not come back to 2")


def rest(pc):
    expect(pc.robj(), ("ret", 0), "robj of the held handle")
    expect(pc.robj(), ("ret", 4), "robj with nothing held")
    expect(pc.sobj(100, 100), ("ret", 4), "sobj with nothing held")
    print("released")
    # Refused areas change nothing: an unknown kind, a box without width.
    expect(pc.asel(100, 100, 200, 200, 3), ("ret", 6), "asel of kind 3")
    expect(pc.asel(100, 100, 100, 200, 20), ("ret", 6), "asel without width")
    expect(pc.get_int(ZOOM_STATE, -1), OFF, "zoom after refused areas")
    print("refused")
    # 50 columns wide in the main pane: zoom 1 at x10; kind 28 switches it off.
    expect(pc.asel(24 + 225, 42 + 0, 24 + 275, 42 + 400, 20), ("ret", 0), "asel of a zoom box")
    print("zoom factor %d" % pc.get_int(ZOOM_HORZ_SCALE, 0))
    expect(pc.asel(0, 0, 10, 10, 28), ("ret", 0), "asel of kind 28")
    expect(pc.get_int(ZOOM_MULTI_STATE, 0), OFF, "zoom 1 after kind 28")
    print("zoom 1 off")
    # Any word from the PC gets an answer and stops nothing.
    rnd = random.Random(86)
    def coordinate():
        return rnd.randrange(-2**31, 2**31) if rnd.random() < 0.2 else rnd.randrange(-50, 700)
    for _ in range(300):
        what = rnd.randrange(4)
        word = rnd.randrange(2**32)
        if what == 0:
            pc.gobj(coordinate(), coordinate(), word)
        elif what == 1:
            pc.sobj(coordinate(), coordinate(), word)
        elif what == 2:
            pc.robj(word)
        else:
            op = rnd.randrange(2**32) if rnd.random() < 0.3 else rnd.randrange(0x400)
            pc.asel(coordinate(), coordinate(), coordinate(), coordinate(), op, word)
    pc.robj()
    pc.get_float(POSITION, 0)
    print("random requests answered")


if __name__ == "__main__":
    client = Pc(int(sys.argv[1]))
    {"grab": grab, "rest": rest}[sys.argv[2]](client)
