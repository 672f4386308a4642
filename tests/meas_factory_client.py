#!/usr/bin/python3
"""The factory instrument's immediate measurements of channel 1 as a remote user
takes them over the GPIB port's socket through PyVISA: nothing set but what the
user asks for (channel 1 on, 200 mV a division, 2 us a division, the immediate
measurement's source channel 1), so the signal type, reference levels, method,
gate and direction are the factory's. The simulated board's input on channel 1
is a sine of 0.6 V amplitude and 1 us period.

After one single sequence (so the record stays as it is) the client reads the
record with :CURVe? and the preamble's scale factors, the instrument's HIGH and
LOW, then for FREQuency, PERIod, RISe, FALL, PWIdth, NWIdth, PK2Pk, AMPlitude,
MEAN and RMS:
- the value equals numpy's on that record within the instrument's resolution:
  the crossings of the 10 %, 50 % and 90 % reference levels of HIGH and LOW,
  armed beyond the hysteresis band (0.1 of HIGH - LOW; the two references for a
  rise or fall) and interpolated linearly between the two samples around the
  level, the first edge of the record; the amplitude against numpy's most
  frequent levels above and below the middle, the mean and RMS over the record;
- the value equals the simulated input's within what sampling and the noise
  leave: 1 MHz, 1 us, 1.2 V, 0 V and 0.424 V of the sine itself; rise, fall
  and the widths of the sine at the instrument's levels (0.295 us and half a
  period at the sine's own);
- the reference levels answer 90 %, 50 % and 10 %;
- :MEASUrement:IMMed:UNIts? answers the units of the type ("Hz", "s", "V");
- the event queue holds no measurement event (the event status register hands
  its events to the queue once read).

Usage: meas_factory_client.py PORT
Prints "ok ..." with each value against numpy's and the input's, or "FAIL ..."
and exits 1.
"""
import math
import sys

import numpy
from curve_client_lib import events, open_port, read_record, resolution, single_sequence

HYSTERESIS = 0.1          # the environment's band, a fraction of HIGH - LOW
AMPLITUDE, PERIOD = 0.6, 1e-6   # the board's factory input on channel 1
RISE = PERIOD * (math.asin(0.8) - math.asin(-0.8)) / (2 * math.pi)   # 10-90 % of a sine


def histogram_levels(units, code):
    """Top and base as the histogram method finds them: the most frequent level
    above and below the middle of the record's extremes (bins of one code)."""
    lo, hi = float(numpy.min(units)), float(numpy.max(units))
    mid = (lo + hi) / 2
    step = code if code > 0 else (hi - lo) / 500.0
    bins = numpy.round((units - lo) / step).astype(int)

    def mode(mask):
        values, counts = numpy.unique(bins[mask], return_counts=True)
        return lo + values[numpy.argmax(counts)] * step

    return mode(units > mid), mode(units < mid)


def edge(units, start, level, band, rising):
    """The fractional index of the first crossing of `level` from `start` on,
    in time order, armed by a sample at or beyond level -/+ band."""
    s = units if rising else -units
    lvl = level if rising else -level
    armed = False
    for i in range(start, len(s)):
        v = s[i]
        if v <= lvl - band:
            armed = True
        elif armed and v >= lvl:
            a, b = s[i - 1], v
            return (i - 1) + (lvl - a) / (b - a) if b != a else float(i)
    raise RuntimeError("no %s crossing of %.6g after sample %d" % ("rising" if rising else "falling", level, start))


def references(units, code, xincr, high, low):
    """numpy's value of each measured type on the record, the crossings taken at
    the reference levels of the instrument's HIGH and LOW (its histogram's bins
    do not fall on the digitizer's levels, which numpy's would)."""
    amp = high - low
    mid, band = low + 0.5 * amp, HYSTERESIS * amp
    href, lref = low + 0.9 * amp, low + 0.1 * amp
    # The first mid crossing of either slope, then the next two.
    r, f = edge(units, 0, mid, band, True), edge(units, 0, mid, band, False)
    first, slope = (r, True) if r < f else (f, False)
    second = edge(units, int(first), mid, band, not slope)
    third = edge(units, int(second), mid, band, slope)
    period = (third - first) * xincr
    rising_at, falling_at = (first, second) if slope else (second, first)
    pwidth = (edge(units, int(rising_at), mid, band, False) - rising_at) * xincr
    nwidth = (edge(units, int(falling_at), mid, band, True) - falling_at) * xincr
    # A rise runs from the low reference to the high one, the band being the two.
    rise = crossing_span(units, lref, href, True) * xincr
    fall = crossing_span(units, href, lref, False) * xincr
    np_high, np_low = histogram_levels(units, code)
    return {
        "FREQuency": 1.0 / period, "PERIod": period, "RISe": rise, "FALL": fall,
        "PWIdth": pwidth, "NWIdth": nwidth,
        "PK2Pk": float(numpy.max(units) - numpy.min(units)), "AMPlitude": np_high - np_low,
        "MEAN": float(numpy.mean(units)), "RMS": float(numpy.sqrt(numpy.mean(units * units))),
    }, (np_high, np_low)


def crossing_span(units, start_level, end_level, rising):
    """The first complete edge from start_level to end_level: armed at or beyond
    start_level, its start is the last crossing of start_level before the first
    sample at or past end_level; both interpolated. Returns the span in samples."""
    s = units if rising else -units
    a_lvl = start_level if rising else -start_level
    b_lvl = end_level if rising else -end_level
    armed, start = False, None
    for i in range(len(s)):
        v = s[i]
        if v <= a_lvl:
            armed, start = True, None
        elif armed and start is None:
            x0, x1 = s[i - 1], v
            start = (i - 1) + (a_lvl - x0) / (x1 - x0)
        if armed and start is not None and v >= b_lvl:
            x0, x1 = s[i - 1], v
            end = (i - 1) + (b_lvl - x0) / (x1 - x0)
            return end - start
    raise RuntimeError("no complete %s edge between %.6g and %.6g" % ("rising" if rising else "falling",
                                                                       start_level, end_level))


def main():
    port = int(sys.argv[1])
    inst = open_port(port)
    try:
        inst.write(":HEADer OFF;*CLS;:SELect:CH1 ON;:CH1:SCAle 0.2;:HORizontal:MAIn:SCAle 2E-6;"
                   ":MEASUrement:IMMed:SOUrce1 CH1")
        inst.query("*OPC?")
        single_sequence(inst)
        r = read_record(inst, "CH1")
        units = numpy.array(r["volts"])
        code, xincr = abs(r["level"]), r["xincr"]
        if float(numpy.max(units) - numpy.min(units)) < 0.5:
            raise RuntimeError("channel 1 carries no sine of 1.2 V: %.6g..%.6g" %
                               (numpy.min(units), numpy.max(units)))
        def measure(kind):
            inst.write(":MEASUrement:IMMed:TYPe %s" % kind)
            return inst.query(":MEASUrement:IMMed:VALue?").strip()

        # The factory reference levels: 90 %, 50 % and 10 % of HIGH - LOW.
        for level, want_pct in (("HIGH", 90.0), ("MID1", 50.0), ("LOW", 10.0)):
            got_pct = float(inst.query(":MEASUrement:IMMed:REFLevel:PERCent:%s?" % level).strip())
            if got_pct != want_pct:
                raise RuntimeError("the factory %s reference is %g %%, not %g %%" % (level, got_pct, want_pct))
        high, low = float(measure("HIGH")), float(measure("LOW"))
        want, (np_high, np_low) = references(units, code, xincr, high, low)
        span = float(numpy.max(units) - numpy.min(units))
        binsize = span / 500.0    # the histogram's bins: about 500 over the record's span
        # The input's values: frequency, period, peak-to-peak, amplitude, mean and
        # RMS of the sine itself; rise, fall and the widths of the sine at the
        # instrument's reference levels (its histogram's top and base of a noisy
        # sine lie a level or two inside the peaks, which the amplitude's check
        # bounds). A crossing may move by a digitizer level of noise over the slope
        # there (the edge search re-arms on the last sample beyond the band), and a
        # quarter of a sample interval.
        amp = high - low
        def at(level, rising=True):
            t = math.asin(max(-1.0, min(1.0, level / AMPLITUDE))) * PERIOD / (2 * math.pi)
            return t if rising else PERIOD / 2 - t
        mid, href, lref = low + 0.5 * amp, low + 0.9 * amp, low + 0.1 * amp
        slope_mid = 2 * math.pi * AMPLITUDE / PERIOD
        slope_ref = slope_mid * math.sqrt(max(0.0, 1 - (href / AMPLITUDE) ** 2))
        cross_mid = code / slope_mid + 0.25 * xincr
        cross_ref = code / slope_ref + 0.25 * xincr
        rise = at(href) - at(lref)
        level_tol = binsize + code / 2
        sim = {
            "FREQuency": (1.0 / PERIOD, 0.005 / PERIOD), "PERIod": (PERIOD, 0.005 * PERIOD),
            "RISe": (rise, 2 * cross_ref), "FALL": (rise, 2 * cross_ref),
            "PWIdth": (at(mid, False) - at(mid), 2 * cross_mid),
            "NWIdth": (PERIOD - (at(mid, False) - at(mid)), 2 * cross_mid),
            "PK2Pk": (2 * AMPLITUDE, 4 * code), "AMPlitude": (2 * AMPLITUDE, 2 * level_tol + 2 * code),
            "MEAN": (0.0, code / 2), "RMS": (AMPLITUDE / math.sqrt(2), code / 2),
        }
        units_of = {"FREQuency": "Hz", "PERIod": "s", "RISe": "s", "FALL": "s", "PWIdth": "s", "NWIdth": "s",
                    "PK2Pk": "V", "AMPlitude": "V", "MEAN": "V", "RMS": "V"}

        # numpy's on the record against the instrument's: a time within 0.05 of a
        # sample interval (the edge search compares integer codes, the
        # interpolation does not), peak-to-peak within a tenth of a level, the
        # amplitude within two histogram bins of numpy's most frequent levels, the
        # mean and RMS (an integral over the record) within a tenth of a level.
        def numpy_tol(kind, value):
            if units_of[kind] == "s":
                return 0.05 * xincr * (2 if kind in ("RISe", "FALL") else 1)
            if kind == "FREQuency":
                return value * value * 0.05 * xincr
            if kind == "AMPlitude":
                return 2 * binsize
            return 0.1 * code
        report, failures = [], []
        for kind in ("FREQuency", "PERIod", "RISe", "FALL", "PWIdth", "NWIdth", "PK2Pk", "AMPlitude", "MEAN", "RMS"):
            answer = measure(kind)
            got, res = float(answer), resolution(answer)
            unit = inst.query(":MEASUrement:IMMed:UNIts?").strip().strip('"')
            ref = want[kind]
            exp, tol = sim[kind]
            line = "%s %s (numpy %.6g, input %.6g) %s" % (kind, answer, ref, exp, unit)
            report.append(line)
            if got == 9.9e37 or abs(got - ref) > numpy_tol(kind, ref) + res:
                failures.append("%s is %s, numpy's %.6g on the record" % (kind, answer, ref))
            if abs(got - exp) > tol + res:
                failures.append("%s is %s, the input's %.6g within %.3g" % (kind, answer, exp, tol))
            if unit != units_of[kind]:
                failures.append('%s answers the units "%s", not "%s"' % (kind, unit, units_of[kind]))
        queued = events(inst)
        measuring = [e for e in queued if e.split(",")[0].strip() in
                     [str(n) for n in list(range(540, 550)) + list(range(2200, 2232))]]
        if measuring:
            failures.append("measurement events queued: %s" % "; ".join(measuring))
        if failures:
            print("FAIL " + "; ".join(failures) + " | " + ", ".join(report), flush=True)
            return 1
        print("ok " + ", ".join(report) + " | HIGH %.6g LOW %.6g (numpy %.6g %.6g), sample interval %.3g s;"
              " the sine's 10-90 %% rise %.4g s" % (high, low, np_high, np_low, xincr, RISE), flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
