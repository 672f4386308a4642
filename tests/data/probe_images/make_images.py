#!/usr/bin/env python3
"""Writes the accessory memory images the simulated probe ports are loaded with.

Run from this folder; the images are committed, this script says how they were made.
level1_erased.bin   an erased memory: the probe code alone identifies the probe
level2.bin          a level-2 record (model "MVL2P", serial "L2-0042", scale 0.1)
level3.bin          a description: "MVLP3", serial "SN3-0007", scale 0.1, 1 MOhm,
                    enumeration Gain:X1,X10 that picks one of two routes
level2_level3.bin   the level-2 record, the separator and the level-3 description
blocks3.bin         three blocks: only the third one's elements describe the probe
cascade.bin         a description with a cascade element
"""
import struct


def rotsum(data):
    s = 0
    for b in data:
        s = (((s << 1) | (s >> 7)) & 0xFF)
        s = (s + b) & 0xFF
    return s


def varint(v):
    out = bytearray()
    while True:
        b = v & 0x7F
        v >>= 7
        if v:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def record(tag, params=b""):
    body = varint(tag) + params
    n = len(body) + 1
    if n > 127:
        n += 1
    return varint(n) + body


def string(text):
    return text.encode() + b"\0"


def f32(v):
    return struct.pack("<f", v)


def block(records):
    body = b"".join(records)
    size = len(body) + 2          # one size byte (small blocks) and the checksum byte
    assert size < 128
    head = varint(size) + body
    s = rotsum(head)
    # checksum byte c: rotl(s) + c == 0xAA
    c = (0xAA - (((s << 1) | (s >> 7)) & 0xFF)) & 0xFF
    out = head + bytes([c])
    assert rotsum(out) == 0xAA
    return out


CONFIG_256 = block([record(49, b"\xFF")])   # 05 03 31 FF 7F


def path_switch(branches):
    params = varint(len(branches))
    for recs in branches:
        body = b"".join(recs)
        length = len(body) + 1
        params += varint(length) + body
    return record(34, params)


def description(records, extra_blocks=()):
    return CONFIG_256 + b"".join(block(r) for r in extra_blocks) + block(records) + b"\0"


LEVEL3 = [
    record(2, string("MVLP3") + string("SN3-0007")),
    record(11, string("Gain:X1,X10")),
    record(16, f32(0.1)),
    record(22, f32(1.0e6)),
    path_switch([[record(14, varint(0) + varint(0))],
                 [record(14, varint(0) + varint(1)), record(16, f32(0.1))]]),
]


def level2_record(length=40):
    rec = bytearray(length)
    rec[0] = length
    rec[1] = 0x40                          # input resistance valid
    rec[2:6] = f32(0.1)
    rec[6:10] = f32(0.0)
    rec[10:14] = f32(1.0e6)
    rec[14:18] = f32(8.0)
    strings = string("V") + string("MVL2P") + string("L2-0042")
    rec[22:22 + len(strings)] = strings
    assert 22 + len(strings) <= length - 2
    rec[length - 2] = 0x5C                 # the record's identity byte
    # the last byte brings the rotating sum of the record to 0
    s = rotsum(rec[:length - 1])
    rec[length - 1] = (-(((s << 1) | (s >> 7)) & 0xFF)) & 0xFF
    assert rotsum(rec) == 0
    return bytes(rec)


def write(name, data):
    assert len(data) <= 2048
    with open(name, "wb") as f:
        f.write(data)


write("level1_erased.bin", b"\xFF" * 256)
write("level2.bin", level2_record())
write("level3.bin", description(LEVEL3))
write("level2_level3.bin", level2_record() + b"\xA5\x5A\x3C" + description(LEVEL3))
write("blocks3.bin", description(
    [record(2, string("MVLB3") + string("SN-BLK3")), record(16, f32(0.2))],
    extra_blocks=[[record(2, string("WRONG") + string("NOT-THIS")), record(16, f32(0.5))]]))
write("cascade.bin", description([record(2, string("MVLCASC") + string("SN-C1")), record(81, b"\x00\x00")]))
# A length byte that passes as level 2 but holds no record.
write("level2_length27.bin", b"\x1B")
