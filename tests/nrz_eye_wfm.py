#!/usr/bin/python3
"""A seeded NRZ eye rendered into a pixel-map reference waveform file, and what
numpy reads from the same map.

  nrz_eye_wfm.py write FILE        the eye as a reference waveform file: data
                                   type 3, 500 columns of 200 rows of unsigned
                                   64-bit counts, big-endian, checksummed; row r
                                   shows (r - 99) * 0.01 V, column c the time
                                   c ns
  nrz_eye_wfm.py truncate FILE OUT the file without its last 1000 bytes
  nrz_eye_wfm.py reference FILE    numpy's crossing percent, eye width (s), eye
                                   height (V) and RMS jitter (s) of the file's map,
                                   its total hits and the sum of each count times
                                   its cell (column * 200 + row + 1, modulo 2^64),
                                   one per line
The field layout is the one firmware/waveform/tests/wfm_file_reader.py reads.
"""
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "firmware", "waveform", "tests"))
import wfm_file_reader as layout  # noqa: E402

COLUMNS, ROWS = 500, 200
HIGH, LOW = 150, 50                 # rows of the two levels
FIRST, UI, RAMP = 70.0, 180.0, 40.0  # columns: first transition, unit interval, edge
NOISE, JITTER = 2.0, 3.0            # rows, columns
TRACES = 3000


def render(seed=203):
    """counts[column, row], row 0 at the bottom."""
    rng = np.random.default_rng(seed)
    at = np.arange(FIRST, COLUMNS + RAMP, UI)
    counts = np.zeros((COLUMNS, ROWS), dtype=np.uint64)
    cols = np.arange(COLUMNS, dtype=float)
    for _ in range(TRACES):
        bits = rng.integers(0, 2, size=len(at) + 1)
        centre = at + JITTER * rng.standard_normal(len(at))
        lv = np.where(bits == 1, HIGH, LOW).astype(float)
        level = np.full(COLUMNS, lv[0])
        for k, c in enumerate(centre):
            a = c - RAMP / 2
            f = np.clip((cols - a) / RAMP, 0.0, 1.0)
            level = np.where(cols >= a, lv[k] + (lv[k + 1] - lv[k]) * f, level)
        rows = np.rint(level + NOISE * rng.standard_normal(COLUMNS)).astype(int)
        ok = (rows >= 0) & (rows < ROWS)
        np.add.at(counts, (np.arange(COLUMNS)[ok], rows[ok]), 1)
    return counts


def header_fields(counts):
    v = {name: (b"" if code.endswith("s") else 0) for name, code, _ in layout.INFO + layout.HEADER}
    v.update({
        "flag": 0xF0F0, "version": b":WFM#001", "bytesPerPoint": 8, "curveOffset": 820, "zoomHorzScale": 1,
        "zoomHorzPos": 50.0, "zoomVertScale": 1.0, "label": b"", "refHeaderSize": 742,
        "numWaveforms": 1, "updateSpecCnt": 1, "impDimCnt": 2, "expDimCnt": 1, "dataType": 3, "accumCnt": 1,
        "expDimCnt2": 1, "pixMax": int(counts.max()),
        # The counts: 0.1 units a division, unsigned 64-bit, column after column.
        "exp1.scale": 0.1 / 6400, "exp1.units": b"", "exp1.format": 3, "exp1.storage": 5, "exp1.uvScale": 1.0,
        "exp1.uvDensity": 1, "exp1.horzRef": 50.0, "exp1.trigDelay": 50.0, "exp2.format": 6, "exp2.storage": 6,
        # Columns: 1 ns each; rows from the top: 1 V at the top, 10 mV a row down.
        "imp1.scale": 1e-9, "imp1.size": COLUMNS, "imp1.units": b"s", "imp1.uvScale": 50e-9, "imp1.uvDensity": 50,
        "imp1.horzRef": 50.0, "imp1.trigDelay": 50.0,
        "imp2.scale": -0.01, "imp2.offset": 1.0, "imp2.size": ROWS, "imp2.units": b"V", "imp2.uvScale": 0.25,
        "imp2.uvDensity": 25,
        "base1.sweep": 1, "base2.sweep": 3, "base2.baseType": 3, "curveState": 2751463424,
        "fracSeconds": 0.0, "postChargeStart": COLUMNS * ROWS * 8, "postChargeStop": COLUMNS * ROWS * 8,
        "endOfCurve": COLUMNS * ROWS * 8,
    })
    return v


def write(path, counts):
    v = header_fields(counts)
    size = 820 + COLUMNS * ROWS * 8 + 8
    v["byteCount"] = size - 15
    v["digits"] = len(str(size - 15))
    head = bytearray(820)
    for name, code, offset in layout.INFO + layout.HEADER:
        if offset + struct.calcsize(">" + code) <= 820:
            struct.pack_into(">" + code, head, offset, v[name])
    # Each column from its top row down.
    curve = counts[:, ::-1].astype(">u8").tobytes()
    body = bytes(head) + curve
    with open(path, "wb") as f:
        f.write(body + struct.pack(">Q", sum(body)))


def read_map(path):
    b = open(path, "rb").read()
    curve = struct.unpack_from(">I", b, 16)[0]
    return np.frombuffer(b, dtype=">u8", count=COLUMNS * ROWS, offset=curve).reshape(COLUMNS, ROWS)[:, ::-1] \
        .astype(float)


def reference(a):
    """numpy's own reading: the crossing row of the narrowest column between the
    levels, the crossing columns in the first window's halves, the levels over
    the eye window between the crossings."""
    rows = np.arange(ROWS)
    value = lambda r: (np.asarray(r) - 99) * 0.01
    lo, hi = LOW + 12, HIGH - 12
    band = a[:, lo:hi]
    n = band.sum(axis=1)
    mean = (band * rows[lo:hi]).sum(axis=1) / np.maximum(n, 1)
    var = (band * (rows[lo:hi] - mean[:, None]) ** 2).sum(axis=1) / np.maximum(n - 1, 1)
    var[n < 0.75 * n.max()] = np.inf
    cx = int(np.argmin(var))
    cl = a[cx - 1:cx + 2].sum(axis=0)
    sel = (rows > LOW + 8) & (rows < HIGH - 8)
    xrow = (cl[sel] * rows[sel]).sum() / cl[sel].sum()
    xr = int(np.floor(xrow + 0.5))

    def cross(c0, c1):
        h = a[c0:c1 + 1, xr - 1:xr + 2].sum(axis=1)
        c = np.arange(c0, c1 + 1)
        m = (h * c).sum() / h.sum()
        return m, np.sqrt((h * (c - m) ** 2).sum() / (h.sum() - 1))

    mid = int((FIRST + FIRST + UI) / 2)
    m1, s1 = cross(0, mid)
    m2, s2 = cross(mid, mid + int(UI))
    # The eye window: a fifth of the bit about its centre.
    centre, half = (m1 + m2) * 0.5, 0.2 * 0.5 * (m2 - m1)
    w0, w1 = int(centre - half), int(centre + half)
    h = a[w0:w1 + 1].sum(axis=0)
    split = int(np.argmin(h[LOW + 10:HIGH - 10])) + LOW + 10
    pops = []
    for s in (rows >= split, rows <= split):
        w, v = h[s], value(rows[s])
        m = (w * v).sum() / w.sum()
        pops.append((m, np.sqrt((w * (v - m) ** 2).sum() / (w.sum() - 1))))
    (tm, ts), (bm, bs) = pops
    x = value(xrow)
    percent = (x - bm) / (tm - bm) * 100.0
    height = (tm - 3 * ts) - (bm + 3 * bs)
    width = ((m2 - 3 * s2) - (m1 + 3 * s1)) * 1e-9
    cells = np.arange(COLUMNS)[:, None] * ROWS + np.arange(ROWS)[None, :] + 1
    weighed = sum(int(n) * int(k) for n, k in zip(a.astype(np.uint64).ravel(), cells.ravel()) if n) % (1 << 64)
    return [percent, width, height, s1 * 1e-9, int(a.sum()), weighed]


def main():
    if sys.argv[1] == "write":
        write(sys.argv[2], render())
    elif sys.argv[1] == "truncate":
        data = open(sys.argv[2], "rb").read()
        open(sys.argv[3], "wb").write(data[:-1000])
    elif sys.argv[1] == "reference":
        for v in reference(read_map(sys.argv[2])):
            print(v if isinstance(v, int) else "%.9g" % v)
    return 0


if __name__ == "__main__":
    sys.exit(main())
