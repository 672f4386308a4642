#!/usr/bin/python3
"""The PC's view of enumeration lists over the host link: standard library only.

Usage: source_lists_client.py PORT ID:ELEM...
For each parameter element, the get-all reply's list, one line:
  ID ELEM offered E1,E2,... shown E3,...
"offered": enumerators whose enable and gray bits are both set (the user can pick
them); "shown": enabled but grayed out. Identifiers in hexadecimal as the wire
carries them. Exits 1 with a message on a failure.
"""
import struct
import sys
import time

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from hostlink_client import Channel, connect, fail, message, chunk_uw, socket_reader, tag, wait_kind  # noqa: E402


def chunks(data):
    """(tag, payload) of each chunk in data, in order."""
    offset = 0
    while offset + 8 <= len(data):
        kind, size = struct.unpack(">II", data[offset:offset + 8])
        yield kind, data[offset + 8:offset + 8 + size]
        offset += 8 + size
    if offset != len(data):
        fail("a chunk runs past its record")


def enum_list(body):
    """(words, identifiers) of an enumeration's get-all record."""
    parts = list(chunks(body))
    if len(parts) < 4 or parts[3][0] != tag("eifo"):
        fail("no eifo record in the reply")
    inner = list(chunks(parts[3][1]))
    if len(inner) != 2 or inner[1][0] != tag("elfo"):
        fail("no elfo list in the eifo record")
    data = inner[1][1]
    words = []
    for k in range(6):
        ktag, size, value = struct.unpack(">IIQ", data[16 * k:16 * k + 16])
        if ktag != tag("u64") or size != 8:
            fail("mask word %d is not a u64 chunk" % k)
        words.append(value)
    ltag, size = struct.unpack(">II", data[96:104])
    if ltag != tag("la"):
        fail("no la header after the masks")
    ids = list(struct.unpack(">%dI" % (size // 4), data[104:104 + size]))
    return words, ids


def main(port, pairs):
    req = connect(port)
    rep = connect(port + 1)
    evt = connect(port + 2)
    reply, event = Channel(socket_reader(rep)), Channel(socket_reader(evt))
    req.sendall(message("pwra", chunk_uw(int(time.time())) + struct.pack(">IIh", tag("ix"), 2, 60)))
    wait_kind(event, "pwre", 120, "pwre")
    for pair in pairs:
        param, _, elem = pair.partition(":")
        param, elem = int(param, 0), int(elem, 0)
        req.sendall(message("gall", chunk_uw(param) + chunk_uw(elem)))
        body = wait_kind(reply, "retv", 60, "retv of gall %#x[%d]" % (param, elem))
        status = struct.unpack(">I", body[8:12])[0]
        if status != 0:
            fail("gall %#x[%d] status %#x" % (param, elem, status))
        words, ids = enum_list(body)
        offered, shown = [], []
        for i, ident in enumerate(ids):
            bit = 1 << (i % 64)
            enabled = words[i // 64] & bit
            gray = words[3 + i // 64] & bit
            if enabled and gray:
                offered.append("%#010x" % ident)
            elif enabled:
                shown.append("%#010x" % ident)
        print("%#010x %d offered %s shown %s" % (param, elem, ",".join(offered) or "-", ",".join(shown) or "-"),
              flush=True)
    for s in (req, rep, evt):
        s.close()


if __name__ == "__main__":
    main(int(sys.argv[1]), sys.argv[2:])
