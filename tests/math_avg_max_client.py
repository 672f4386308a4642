#!/usr/bin/python3
"""AVG, MAX, MIN and FILTER of channel 1 on the booted instrument, as a remote
user reads them over the GPIB port's socket through PyVISA: math 1 is
"AVG(CH1)" of 4, math 2 "MAX(CH1)", math 3 "FILTER(CH1)" (centred, the rise
time of two boxcars of WIDTH samples, set here from channel 1's sample interval)
and math 4 "MIN(CH1)". Records are read in volts from their own preambles.

Every start of the acquisition clears accumulations, so after each of three
single sequences math 1, 2 and 4 equal that sequence's channel 1 and math 3 the
centred boxcar of width W applied twice to it (away from the record's ends,
where the pre-charge points take part), within float rounding and the answer's
digits; channel 1 must differ between sequences. Then, acquiring continuously,
math 2 never falls and math 4 never rises at any point, and both do move;
stopped, channel 1 lies between math 4 and math 2 at every point and math 1
is not channel 1's last record.

Usage: math_avg_max_client.py PORT WIDTH
Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import sys
import time

import pyvisa
from curve_client_lib import read_record


def record(inst, source):
    r = read_record(inst, source)
    return r["volts"], r["code"], r["xincr"]


def boxcar(values, h):
    """The centred mean over [i - h, i + h] clipped to the record."""
    n = len(values)
    sums = [0.0]
    for v in values:
        sums.append(sums[-1] + v)
    return [(sums[min(n, i + h + 1)] - sums[max(0, i - h)]) / (min(n, i + h + 1) - max(0, i - h)) for i in range(n)]


def mismatch(got, want, code, lo=0, hi=None):
    """The first index where got is off want by more than digits, rounding and half a code."""
    hi = len(want) if hi is None else hi
    for i in range(lo, hi):
        if abs(got[i] - want[i]) > 6e-5 * max(abs(got[i]), abs(want[i])) + 1e-9 + 0.5 * code:
            return i
    return None


def sequence(inst, k):
    inst.write(":ACQuire:STOPAfter SEQuence;:ACQuire:STATE RUN")
    wait_stopped(inst, "sequence %d" % k)


def wait_stopped(inst, what):
    deadline = time.monotonic() + 60
    while inst.query(":ACQuire:STATE?").strip() != "0":
        if time.monotonic() > deadline:
            raise RuntimeError("%s did not end" % what)
        time.sleep(0.05)


def expect(inst, name, want, lo, hi, what):
    """Reads name until it is want over [lo, hi) (bounded: the executor may not have run yet)."""
    deadline = time.monotonic() + 20
    while True:
        got, code, _ = record(inst, name)
        at = None if len(got) != len(want) else mismatch(got, want, code, lo, hi)
        if len(got) == len(want) and at is None:
            return
        if time.monotonic() > deadline:
            if len(got) != len(want):
                raise RuntimeError("%s: %s has %d points, channel 1 %d" % (what, name, len(got), len(want)))
            raise RuntimeError("%s, %s point %d: %.9g V, expected %.9g V" % (what, name, at, got[at], want[at]))
        time.sleep(0.1)


def main():
    port, width = int(sys.argv[1]), int(sys.argv[2])
    h = width // 2
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 60000
    try:
        # The rise time of W samples of channel 1: two boxcars of width W.
        inst.write(":HEADer OFF;:DATa:SOUrce CH1")
        xincr = float(inst.query(":WFMOutpre?").strip().split(";")[9])
        inst.write(":MATH3:FILTer:MODe CENTered;:MATH3:FILTer:RISetime %r" % (width * xincr * 1.10557))
        # Every start of the acquisition starts AVG, MIN and MAX again: after a
        # single sequence each is that sequence's channel 1.
        previous, varied = None, False
        for k in range(1, 4):
            sequence(inst, k)
            channel, ch_code, _ = record(inst, "CH1")
            if not channel or max(abs(v) for v in channel) < 4 * ch_code:
                raise RuntimeError("channel 1 carries no signal to compare")
            if previous is not None:
                varied = varied or any(abs(a - c) > ch_code for a, c in zip(previous, channel))
            previous = channel
            what = "sequence %d" % k
            for name in ("MATH1", "MATH2", "MATH4"):
                expect(inst, name, channel, 0, None, what)
            expect(inst, "MATH3", boxcar(boxcar(channel, h), h), 2 * h, len(channel) - 2 * h, what)
        if not varied:
            raise RuntimeError("channel 1 was the same in every sequence")
        # Running: the envelopes only grow, point by point, and do grow.
        inst.write(":ACQuire:STOPAfter RUNSTop;:ACQuire:STATE RUN")
        first, code, _ = record(inst, "MATH2")
        low, _, _ = record(inst, "MATH4")
        grown = False
        deadline = time.monotonic() + 30
        while not grown:
            if time.monotonic() > deadline:
                raise RuntimeError("the maximum and minimum did not grow while acquiring")
            time.sleep(0.2)
            later, _, _ = record(inst, "MATH2")
            lower, _, _ = record(inst, "MATH4")
            for i, (a, b) in enumerate(zip(first, later)):
                if b < a - 1e-6 * abs(a) - 1e-12:
                    raise RuntimeError("MAX point %d fell from %.9g V to %.9g V" % (i, a, b))
            for i, (a, b) in enumerate(zip(low, lower)):
                if b > a + 1e-6 * abs(a) + 1e-12:
                    raise RuntimeError("MIN point %d rose from %.9g V to %.9g V" % (i, a, b))
            grown = any(b > a + 0.5 * ch_code for a, b in zip(first, later)) and \
                any(b < a - 0.5 * ch_code for a, b in zip(low, lower))
            first, low = later, lower
        inst.write(":ACQuire:STATE STOP")
        wait_stopped(inst, "the run")
        # Stopped: each executor folds the last acquisition in (waited for,
        # bounded), so channel 1 lies within the envelope; the mean of 4 is no
        # copy of the last record. (The executors may each skip other
        # acquisitions, so the mean is not bounded by the envelope.)
        channel, ch_code, _ = record(inst, "CH1")
        deadline = time.monotonic() + 20
        while True:
            high, _, _ = record(inst, "MATH2")
            low, _, _ = record(inst, "MATH4")
            # Within the answer's digits.
            out = [i for i, c in enumerate(channel)
                   if not low[i] - 6e-5 * abs(low[i]) - 1e-9 <= c <= high[i] + 6e-5 * abs(high[i]) + 1e-9]
            if not out:
                break
            if time.monotonic() > deadline:
                i = out[0]
                raise RuntimeError("CH1 point %d %.9g V outside MIN %.9g V .. MAX %.9g V" % (i, channel[i], low[i], high[i]))
            time.sleep(0.1)
        avg, _, _ = record(inst, "MATH1")
        if not any(abs(a - c) > 0.5 * ch_code for a, c in zip(avg, channel)):
            raise RuntimeError("AVG is the last acquisition's channel 1")
        print("ok %d points, 3 sequences and a growing envelope" % len(previous), flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
