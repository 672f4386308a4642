#!/usr/bin/python3
"""A PC picking screen objects over the host link's TCP channels (gobj, robj),
from the positions the firmware's display publishes: standard library only.

Usage: hostlink_picking_client.py PORT
Prints what it saw, one fact a line; exits 1 with a message on a failure.
"""
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hostlink_client import (Channel, chunk_iw, chunk_uw, connect, fail, message,  # noqa: E402
                             ret_status, socket_reader, tag, wait_kind)

# Settings (identifiers of the definition).
WFM_STATE = 0x003C8070
LAST_SELECTED = 0x00E88070
POSITION = 0x0055805C      # signalPathMgr_position, float per channel
GAIN_REQ = 0x0066405C
GAIN = 0x0053405C
WFM_POS_X = 0x015A4050     # dsyMgr_dmiWfmPosX, short per waveform
WFM_POS_Y = 0x015A8050
TRIG_A_POS_Y = 0x019D80D0  # dsyMgr_dmiTrigALevPosY
TRIG_LEVEL = 0x017100DC    # trigMgr_UImainTriggerLevel
ON = 0x00268004
WFM_CH1, WFM_CH2 = 0x00448004, 0x0044C004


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
        """The current value of one element (int, or float for sf/df chunks)."""
        self.req.sendall(message("get\0", chunk_uw(param) + chunk_uw(elem)))
        got = self.reply.take(60)
        if got is None:
            fail("no answer to the get of %#x" % param)
        kind, body = got
        if kind != tag("retv"):
            fail("the get of %#x[%d] answered status %d" % (param, elem, struct.unpack(">I", body[8:12])[0]))
        vtag, _ = struct.unpack(">II", body[36:44])
        raw = body[44:48]
        if vtag == tag("ix"):
            return struct.unpack(">h", raw[:2])[0]
        if vtag == tag("sf"):
            return struct.unpack(">f", raw)[0]
        if vtag == tag("iw"):
            return struct.unpack(">i", raw)[0]
        return struct.unpack(">I", raw)[0]

    def set(self, param, elem, chunk):
        self.req.sendall(message("set\0", chunk_uw(1) + chunk_uw(0) + chunk_uw(param) + chunk_uw(elem) + chunk))
        status = ret_status(self.reply, "set of %#x" % param)
        if status != 0:
            fail("the set of %#x answered %d" % (param, status))

    def wait_for(self, what, seconds, test):
        deadline = time.monotonic() + seconds
        while True:
            value = test()
            if value is not None:
                return value
            if time.monotonic() > deadline:
                fail("waited %d s for %s" % (seconds, what))
            time.sleep(0.1)

    def gobj(self, word, x, y):
        """(status, fields): the chunk values of retv after its status, or the ret status."""
        self.req.sendall(message("gobj", chunk_uw(word) + chunk_iw(x) + chunk_iw(y)))
        got = self.reply.take(60)
        if got is None:
            fail("no answer to gobj")
        kind, body = got
        values = []
        for off in range(0, len(body), 12):
            ctag, size, value = struct.unpack(">III", body[off:off + 12])
            if size != 4:
                fail("a gobj chunk of %d bytes" % size)
            values.append(value if ctag == tag("uw") else struct.unpack(">i", struct.pack(">I", value))[0])
        if kind == tag("ret"):
            return values[0], None
        if kind != tag("retv") or values[0] != 0:
            fail("gobj answered %#x" % kind)
        return 0, values[1:]

    def robj(self):
        self.req.sendall(message("robj", chunk_uw(0)))
        return ret_status(self.reply, "robj")


def handle_fields(hy):
    # Full-screen outline of a ground handle at row hy.
    e = hy + 4
    return [50, 0, 42, 29, 442, 6, 6, e, 21, e, 21, e - 3, 24, e, 21, e + 3, 21, e, 0, 1]


def main():
    pc = Pc(int(sys.argv[1]))
    # Channel 2 on, two divisions up, so that its handle stands apart from channel 1's.
    pc.set(WFM_STATE, 1, chunk_uw(ON))
    pc.set(POSITION, 1, struct.pack(">IIf", tag("sf"), 4, 2.0))
    pos = pc.wait_for("the handles of channels 1 and 2 to be published", 120, lambda: (
        lambda y1, y2: (y1, y2) if y1 > 42 and y2 > 42 and y1 - y2 >= 90 else None)(
            pc.get(WFM_POS_Y, 0), pc.get(WFM_POS_Y, 1)))
    y1, y2 = pos
    x2 = pc.get(WFM_POS_X, 1)
    print("handles at rows %d and %d" % (y1, y2))

    status, fields = pc.gobj(11, x2, y2)
    if status != 0:
        fail("gobj on channel 2's handle answered %d" % status)
    want = handle_fields(y2) + [1, POSITION, POSITION, GAIN_REQ, GAIN]
    if fields != want:
        fail("channel 2's handle answered %s, not %s" % (fields, want))
    print("channel 2 handle picked")
    if pc.get(LAST_SELECTED, -1) != WFM_CH2:
        fail("picking channel 2 did not select it")
    print("channel 2 selected")
    if pc.gobj(12, x2, y2)[0] != 4:
        fail("a second gobj did not answer 4")
    if pc.robj() != 4:
        fail("robj after the release did not answer 4")
    print("second gobj released")

    status, fields = pc.gobj(13, 28, y1 - 10)
    if status != 0 or fields != handle_fields(y1) + [0, POSITION, POSITION, GAIN_REQ, GAIN]:
        fail("channel 1's handle at its top edge answered %d %s" % (status, fields))
    if pc.get(LAST_SELECTED, -1) != WFM_CH1:
        fail("picking channel 1 did not select it")
    if pc.robj() != 0:
        fail("robj of a held handle did not answer 0")
    if pc.gobj(14, 29, y1)[0] != 5:
        fail("a pointer at x 29 picked the handle")
    print("channel 1 handle picked and released")

    if pc.gobj(15, 300, 300)[0] != 5:
        fail("an empty screen answered something")
    print("empty screen 5")

    # The A-trigger level marker, short bars: right of x 506 only.
    ly = pc.wait_for("the trigger level marker", 120,
                     lambda: (lambda v: v if 52 < v < 430 else None)(pc.get(TRIG_A_POS_Y, 0)))
    status, fields = pc.gobj(16, 510, ly)
    if status != 0 or fields[:5] != [50, 506, 42, 524, 442] or fields[-5:] != [-1, TRIG_LEVEL, TRIG_LEVEL, 0, 0]:
        fail("the trigger level at x 510 answered %d %s" % (status, fields))
    if pc.robj() != 0:
        fail("robj of the trigger level did not answer 0")
    if pc.gobj(17, 505, ly)[0] != 5:
        fail("the trigger level was picked at x 505")
    print("trigger level picked at 510, not at 505")
    for s in (pc.req, pc.rep, pc.evt):
        s.close()


if __name__ == "__main__":
    main()
