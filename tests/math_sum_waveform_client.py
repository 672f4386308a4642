#!/usr/bin/python3
"""Math 1 = "CH1+CH2" after one single sequence, as a remote user reads it over the
GPIB port's socket through PyVISA. The script has set the simulated inputs: channel
1 a sine of AMP1 volts, channel 2 a pulse train from BASE2 to BASE2 + AMP2 (rise at
START2, high for WIDTH2, edges EDGE2, fractions of the period), both of the same
period, PERIOD seconds.

Checked here:
- the records of CH1, CH2 and MATH1 (:WFMOutpre? and :CURVe?, each turned into
  volts with its own preamble) have one length, and math 1 is CH1 + CH2 at every
  point within the answer's digits and float rounding;
- the simulated input computed here: the sine's phase fitted on channel 1 alone
  (least squares at the known period), channel 2 and math 1 then follow the
  models at that phase within the front end's noise of a level or two of the
  digitizer (rms and worst point);
Writes the maximum and minimum of channel 1's record, max - min of channel 2's and
the maximum of math 1's to EXTREMES, for the immediate measurements and the
snapshot the script takes next.

Usage: math_sum_waveform_client.py PORT AMP1 AMP2 BASE2 START2 WIDTH2 EDGE2 PERIOD EXTREMES
Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import math
import sys

from curve_client_lib import read_record, open_port, single_sequence


def record(inst, source):
    return read_record(inst, source)


def pulse(phase, base, amp, start, width, edge):
    """The board's pulse model over one period (phase in periods)."""
    p = phase - math.floor(phase)
    rise, fall = start, start + width
    if p < rise:
        high = 0.0
    elif p < rise + edge:
        high = (p - rise) / edge
    elif p < fall:
        high = 1.0
    elif p < fall + edge:
        high = 1.0 - (p - fall) / edge
    else:
        high = 0.0
    return base + amp * high


def fit_sine(values, per_sample):
    """Least squares of values ~ a sin(wi) + b cos(wi) + c; returns (amplitude, phase in periods)."""
    w = 2 * math.pi * per_sample
    n = len(values)
    s = [math.sin(w * i) for i in range(n)]
    c = [math.cos(w * i) for i in range(n)]
    # Normal equations of the three unknowns.
    rows = [s, c, [1.0] * n]
    m = [[sum(x * y for x, y in zip(r1, r2)) for r2 in rows] for r1 in rows]
    v = [sum(x * y for x, y in zip(r, values)) for r in rows]
    for k in range(3):
        for j in range(k + 1, 3):
            f = m[j][k] / m[k][k]
            m[j] = [a - f * b for a, b in zip(m[j], m[k])]
            v[j] -= f * v[k]
    x = [0.0] * 3
    for k in (2, 1, 0):
        x[k] = (v[k] - sum(m[k][j] * x[j] for j in range(k + 1, 3))) / m[k][k]
    a, b = x[0], x[1]
    # a sin + b cos = A sin(wi + phi)
    return math.hypot(a, b), math.atan2(b, a) / (2 * math.pi)


def deviation(values, model, code):
    off = [v - m for v, m in zip(values, model)]
    rms = math.sqrt(sum(o * o for o in off) / len(off))
    worst = max(range(len(off)), key=lambda i: abs(off[i]))
    return rms / code, abs(off[worst]) / code, worst


def close(a, b, relative):
    return abs(a - b) <= relative * max(abs(a), abs(b)) + 1e-12


def main():
    port = int(sys.argv[1])
    amp1, amp2, base2, start2, width2, edge2, period = (float(x) for x in sys.argv[2:9])
    extremes = sys.argv[9]
    inst = open_port(port)
    try:
        single_sequence(inst)
        ch1, ch2, m1 = record(inst, "CH1"), record(inst, "CH2"), record(inst, "MATH1")
        v1, v2, vm = ch1["volts"], ch2["volts"], m1["volts"]
        if not v1 or len(v1) != len(v2) or len(vm) != len(v1):
            raise RuntimeError("math 1 has %d points, channel 1 %d, channel 2 %d" % (len(vm), len(v1), len(v2)))

        # Math 1 against the two channels as read.
        worst, at = 0.0, 0
        for i, (m, a, b) in enumerate(zip(vm, v1, v2)):
            s = a + b
            off = abs(m - s) - (6e-5 * max(abs(m), abs(s)) + 1e-12 + 0.5 * m1["code"])
            if off > worst:
                worst, at = off, i
        if worst > 0:
            raise RuntimeError("point %d: math %.9g V, CH1 + CH2 %.9g V" % (at, vm[at], v1[at] + v2[at]))

        # The simulated inputs, at the phase channel 1's sine shows.
        per_sample = ch1["xincr"] / period
        fitted, phase = fit_sine(v1, per_sample)
        if not close(fitted, amp1, 0.03):
            raise RuntimeError("channel 1's sine is %.6g V, the input %.6g V" % (fitted, amp1))
        level = max(ch1["level"], ch2["level"])
        at_phase = [phase + i * per_sample for i in range(len(v1))]
        want1 = [amp1 * math.sin(2 * math.pi * p) for p in at_phase]
        want2 = [pulse(p, base2, amp2, start2, width2, edge2) for p in at_phase]
        report = []
        for name, values, model in (("CH1", v1, want1), ("CH2", v2, want2),
                                    ("MATH1", vm, [a + b for a, b in zip(want1, want2)])):
            rms, worst, where = deviation(values, model, level)
            report.append("%s rms %.2f worst %.2f levels" % (name, rms, worst))
            # The simulated front end's noise: a level or two.
            if rms > 1.5 or worst > 5.0:
                raise RuntimeError("%s differs from the simulated input: rms %.2f levels, %.2f at point %d "
                                   "(%.6g V, the input %.6g V)" % (name, rms, worst, where, values[where], model[where]))

        # The immediate measurement through the remote query answers the result of
        # its own start: peak-to-peak of channel 2, then the maximum of math 1.
        for kind, source, want in (("PK2Pk", "CH2", max(v2) - min(v2)), ("MAXimum", "MATH1", max(vm))):
            got = float(inst.query(":MEASUrement:IMMed:TYPe %s;:MEASUrement:IMMed:SOUrce1 %s;"
                                   ":MEASUrement:IMMed:VALue?" % (kind, source)).strip())
            if not close(got, want, 2e-4):
                raise RuntimeError(":MEASUrement:IMMed:VALue? of %s %s answered %.9g, the record's %.9g"
                                   % (kind, source, got, want))
            report.append("IMMed %s %s %.6g" % (kind, source, got))

        with open(extremes, "w") as f:
            f.write("%.9g %.9g %.9g %.9g\n" % (max(v1), min(v1), max(v2) - min(v2), max(vm)))
        print("ok %d points, %s" % (len(vm), ", ".join(report)), flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
