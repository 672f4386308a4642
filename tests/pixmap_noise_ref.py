#!/usr/bin/python3
"""numpy's vertical noise of an NRZ eye file's map (nrz_eye_wfm.py): the
hit-weighted spread of the top level's rows in the column midway between the
first two crossings, in volts.

  pixmap_noise_ref.py FILE
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nrz_eye_wfm as eye  # noqa: E402


def noise(a):
    rows = np.arange(eye.ROWS)
    value = lambda r: (np.asarray(r) - 99) * 0.01
    mid_row = (eye.HIGH + eye.LOW) // 2

    def cross(c0, c1):
        h = a[c0:c1 + 1, mid_row - 1:mid_row + 2].sum(axis=1)
        c = np.arange(c0, c1 + 1)
        return (h * c).sum() / h.sum()

    half = int(eye.FIRST + eye.UI / 2)
    m1 = cross(0, half)
    m2 = cross(half, half + int(eye.UI))
    column = (int(round(m1)) + int(round(m2))) // 2
    h = a[column]
    top = rows > mid_row
    w, v = h[top], value(rows[top])
    m = (w * v).sum() / w.sum()
    return np.sqrt((w * (v - m) ** 2).sum() / (w.sum() - 1))


if __name__ == "__main__":
    print("%.9g" % noise(eye.read_map(sys.argv[1])))
