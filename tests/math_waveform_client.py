#!/usr/bin/python3
"""Math 1 against channel 1 after one single sequence, as a remote user reads them
over the GPIB port's socket through PyVISA: both records by :WFMOutpre? and
:CURVe? (ASCII, two bytes a point for the channel's codes; math 1's record of floats comes
as four), each turned into volts with its own preamble (YMULT, YOFF, YZERO), and
math 1, defined as "CH1*2", compared point by point with twice channel 1: within
the answer's digits and float rounding (half a code more were math 1 a record of
codes).

Usage: math_waveform_client.py PORT
Prints "ok POINTS" or "FAIL ..." and exits 1 on a failure.
"""
import sys

from curve_client_lib import read_record, open_port, single_sequence


def record(inst, source):
    # A record of 4-byte points holds floats: its points are no codes to round to.
    r = read_record(inst, source)
    return r["volts"], r["code"]


def main():
    port = int(sys.argv[1])
    inst = open_port(port)
    try:
        single_sequence(inst)
        channel, ch_code = record(inst, "CH1")
        math, math_code = record(inst, "MATH1")
        if len(math) != len(channel) or not channel:
            raise RuntimeError("math 1 has %d points, channel 1 %d" % (len(math), len(channel)))
        if max(abs(v) for v in channel) < 4 * ch_code:
            raise RuntimeError("channel 1 carries no signal to compare")
        worst, at = 0.0, 0
        for i, (m, c) in enumerate(zip(math, channel)):
            # The answer's 5 significant digits (half a unit of the fifth is at
            # most 5e-5 of the value), float rounding, half a code.
            off = abs(m - 2 * c) - (6e-5 * max(abs(m), abs(2 * c)) + 1e-12 + 0.5 * math_code)
            if off > worst:
                worst, at = off, i
        if worst > 0:
            raise RuntimeError("point %d: math %.9g V, twice channel 1 %.9g V" % (at, math[at], 2 * channel[at]))
        print("ok %d" % len(math), flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
