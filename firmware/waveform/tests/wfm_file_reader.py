#!/usr/bin/env python3
"""An independent reader of saved waveform files, written from the file layout
tables with struct: it checks every field at its offset, the frame records, the
curve samples and the trailing checksum.

  wfm_file_reader.py check FILE EXPECT.json   exit 0 when the file matches
  wfm_file_reader.py write-le FILE            writes a little-endian (0F 0F) file
"""
import json
import struct
import sys

# (name, struct code, absolute offset) in file order.
INFO = [
    ("flag", "H", 0), ("version", "8s", 2), ("digits", "B", 10), ("byteCount", "I", 11),
    ("bytesPerPoint", "B", 15), ("curveOffset", "I", 16), ("zoomHorzScale", "i", 20),
    ("zoomHorzPos", "f", 24), ("zoomVertScale", "f", 28), ("zoomVertPos", "d", 32),
    ("label", "32s", 40), ("extraFrames", "I", 72), ("refHeaderSize", "H", 76),
]


def explicit_dim(prefix, start):
    names = [("scale", "d"), ("offset", "d"), ("size", "I"), ("units", "20s"), ("minExtent", "d"),
             ("maxExtent", "d"), ("resolution", "d"), ("refPoint", "d"), ("format", "I"),
             ("storage", "I"), ("nValue", "i"), ("overRange", "i"), ("underRange", "i"),
             ("highRange", "i"), ("lowRange", "i"), ("uvScale", "d"), ("uvUnits", "20s"),
             ("uvOffset", "d"), ("uvDensity", "I"), ("horzRef", "d"), ("trigDelay", "d")]
    return place(prefix, names, start)


def implicit_dim(prefix, start):
    names = [("scale", "d"), ("offset", "d"), ("size", "I"), ("units", "20s"), ("minExtent", "d"),
             ("maxExtent", "d"), ("resolution", "d"), ("refPoint", "d"), ("spacing", "I"),
             ("uvScale", "d"), ("uvUnits", "20s"), ("uvOffset", "d"), ("uvDensity", "I"),
             ("horzRef", "d"), ("trigDelay", "d")]
    return place(prefix, names, start)


def place(prefix, names, start):
    out, at = [], start
    for name, code in names:
        out.append((prefix + name, code, at))
        at += struct.calcsize(">" + code)
    return out


HEADER = [
    ("setType", "I", 78), ("numWaveforms", "I", 82), ("acqCounter", "Q", 86), ("transStamp", "Q", 94),
    ("slotId", "I", 102), ("static", "I", 106), ("updateSpecCnt", "I", 110), ("impDimCnt", "I", 114),
    ("expDimCnt", "I", 118), ("dataType", "I", 122), ("gpCounter", "Q", 126), ("accumCnt", "I", 134),
    ("targetAccumCnt", "I", 138), ("expDimCnt2", "I", 142), ("frames", "I", 146), ("acqFrames", "I", 150),
    ("pixFormat", "I", 154), ("pixMax", "Q", 158),
] + explicit_dim("exp1.", 166) + explicit_dim("exp2.", 322) + implicit_dim("imp1.", 478) + \
    implicit_dim("imp2.", 610) + [
    ("base1.spacing", "I", 742), ("base1.sweep", "I", 746), ("base1.baseType", "I", 750),
    ("base2.spacing", "I", 754), ("base2.sweep", "I", 758), ("base2.baseType", "I", 762),
    ("realPointOffset", "I", 766), ("ttOffset", "d", 770), ("fracSeconds", "d", 778),
    ("gmtSeconds", "I", 786), ("curveState", "I", 790), ("checkType", "I", 794), ("checkValue", "H", 798),
    ("preChargeStart", "I", 800), ("dataStart", "I", 804), ("postChargeStart", "I", 808),
    ("postChargeStop", "I", 812), ("endOfCurve", "I", 816),
]
FRAME_STAMP_FIELDS = [("realPointOffset", "I"), ("ttOffset", "d"), ("fracSeconds", "d"), ("gmtSeconds", "I")]
CURVE = [("state", "I"), ("checkType", "I"), ("checkValue", "H"), ("preCharge", "I"), ("data", "I"),
         ("postStart", "I"), ("postStop", "I"), ("end", "I")]
SAMPLE = {0: "h", 1: "i", 2: "I", 3: "Q", 4: "f", 5: "d"}


def layout_ok():
    assert len(HEADER) == 108, len(HEADER)
    # Every field starts where the one before it ends.
    for table, end in ((INFO, 78), (HEADER, 820)):
        for (n, c, at), (_, _, nxt) in zip(table, table[1:] + [("end", "", end)]):
            assert at + struct.calcsize(">" + c) == nxt, (n, at, nxt)


def read_fields(data, table, order):
    return {n: struct.unpack_from(order + c, data, at)[0] for n, c, at in table}


def text(b):
    return b.split(b"\0", 1)[0].decode("latin-1")


def fail(msg):
    print("MISMATCH:", msg)
    sys.exit(1)


def check(path, expect_path):
    layout_ok()
    data = open(path, "rb").read()
    exp = json.load(open(expect_path))
    if data[:2] != b"\xf0\xf0":
        fail("flag %r" % data[:2])
    info = read_fields(data, INFO, ">")
    hdr = read_fields(data, HEADER, ">")
    n = info["extraFrames"]
    if info["version"] != b":WFM#001":
        fail("version")
    if info["byteCount"] != len(data) - 15:
        fail("byte count %d for %d bytes" % (info["byteCount"], len(data)))
    if info["digits"] != len(str(info["byteCount"])):
        fail("digits")
    if info["curveOffset"] != 820 + 54 * n or info["refHeaderSize"] != 742:
        fail("curve offset %d with N %d" % (info["curveOffset"], n))
    if struct.unpack(">Q", data[-8:])[0] != sum(data[:-8]):
        fail("checksum")
    # The second explicit dimension is a placeholder; so is the second implicit
    # dimension of a waveform that is no pixmap.
    for name, code, _ in HEADER:
        if name.startswith("exp2."):
            want = 6 if name in ("exp2.format", "exp2.storage") else (b"\0" * 20 if "s" in code else 0)
            got = hdr[name]
            if (got if "s" not in code else got) != want:
                fail("%s = %r" % (name, got))
    values = {}
    values.update({k: (text(v) if isinstance(v, bytes) else v) for k, v in info.items()})
    values.update({k: (text(v) if isinstance(v, bytes) else v) for k, v in hdr.items()})
    for name, want in exp.get("fields", {}).items():
        got = values[name]
        if isinstance(want, float) or isinstance(got, float):
            if abs(got - want) > 1e-9 * max(1.0, abs(want)):
                fail("%s = %r, not %r" % (name, got, want))
        elif got != want:
            fail("%s = %r, not %r" % (name, got, want))
    at = 820
    stamps, curves = [], []
    for _ in range(n):
        stamps.append(dict(zip([s[0] for s in FRAME_STAMP_FIELDS], struct.unpack_from(">" + "".join(s[1] for s in FRAME_STAMP_FIELDS), data, at))))
        at += 24
    for _ in range(n):
        curves.append(dict(zip([c[0] for c in CURVE], struct.unpack_from(">" + "".join(c[1] for c in CURVE), data, at))))
        at += 30
    for k, want in enumerate(exp.get("frames", [])):
        for name, v in want.items():
            got = stamps[k][name] if name in stamps[k] else curves[k][name]
            if got != v:
                fail("frame %d %s = %r, not %r" % (k + 1, name, got, v))
    if at != info["curveOffset"]:
        fail("frame records end at %d" % at)
    code = SAMPLE[exp["format"]]
    width = struct.calcsize(code)
    if width != info["bytesPerPoint"]:
        fail("bytes per point")
    curve = data[at:-8]
    samples = exp["samples"]
    if len(curve) != width * len(samples):
        fail("curve of %d bytes for %d samples" % (len(curve), len(samples)))
    for i, want in enumerate(samples):
        raw = curve[i * width:(i + 1) * width]
        if raw != struct.pack(">" + code, want):
            fail("sample %d: %s, not %r" % (i, raw.hex(), want))
    print("file matches")


def write_le(path):
    """A single INT16 record of 4 points, every number little-endian."""
    layout_ok()
    info = {n: 0 for n, _, _ in INFO}
    hdr = {n: 0 for n, _, _ in HEADER}
    for n, c, _ in HEADER:
        if "s" in c:
            hdr[n] = b""
    samples = [0x1234, -2, 3, 0x0102]
    curve = struct.pack("<4h", *samples)
    info.update(flag=0x0F0F, version=b":WFM#001", bytesPerPoint=2, curveOffset=820, refHeaderSize=742,
                zoomHorzScale=5, zoomHorzPos=25.0, zoomVertScale=2.0, zoomVertPos=-1.5, label=b"LE label")
    hdr.update({"setType": 0, "numWaveforms": 1, "acqCounter": 0x0102030405060708, "transStamp": 77,
                "slotId": 0x11223344, "impDimCnt": 1, "expDimCnt": 1, "dataType": 2, "accumCnt": 3,
                "targetAccumCnt": 9, "exp1.scale": 0.25, "exp1.offset": -1.0, "exp1.units": b"V",
                "exp1.format": 0, "exp1.nValue": -32768, "imp1.scale": 1e-9, "imp1.size": 4,
                "imp1.units": b"s", "imp1.uvUnits": b"ns", "base1.sweep": 1, "ttOffset": 2.5e-10,
                "gmtSeconds": 1000, "checkValue": 0xABCD, "postChargeStop": 8, "dataStart": 0,
                "postChargeStart": 8, "endOfCurve": 8, "exp2.format": 6, "exp2.storage": 6,
                "base2.sweep": 3, "base2.baseType": 3})
    body = b"".join(struct.pack("<" + c, info[n]) for n, c, _ in INFO)
    body += b"".join(struct.pack("<" + c, hdr[n]) for n, c, _ in HEADER) + curve
    count = len(body) - 15 + 8
    body = body[:10] + struct.pack("<B", len(str(count))) + struct.pack("<I", count) + body[15:]
    body += struct.pack("<Q", sum(body))
    open(path, "wb").write(body)


if __name__ == "__main__":
    if sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "write-le":
        write_le(sys.argv[2])
