#!/usr/bin/python3
"""The immediate measurement's top and base and its mid-level crossings of
channel 1 as a remote user reads them over the GPIB port's socket through
PyVISA. After one single sequence (so the record stays as it is) the client
reads channel 1's curve and preamble; then, with the percent reference levels
at 50 % mid and the signal type pulse, for the high-low methods MINMax and HIStogram:
- :MEASUrement:IMMed:TYPe HIGH / LOW: with MINMax numpy's maximum and minimum of
  the record; with HIStogram above / below the record's middle, inside its range;
- PCROss / NCROss: the time of the first rising / falling crossing of
  (HIGH + LOW) / 2 read back, armed once a sample lies beyond the band
  ±0.1 × (HIGH − LOW) on the far side and linearly interpolated between the two
  samples around the level, within 0.01 sample interval.

With "step" (channel 1 made a step from one level to another at the trigger),
both methods give the two levels themselves (HIStogram within one histogram bin
of the record's span), PCROss lies half a sample before the first high sample
and NCROss has no value (9.9E37).

Usage: meas_immed_levels_client.py PORT [sine|step]
Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import sys

import numpy
from curve_client_lib import read_record, open_port, resolution, single_sequence

HYSTERESIS = 0.1   # the environment's factor of (HIGH - LOW)


def first_crossing(units, level, band, rising):
    """The fractional index of the first crossing of level in time order: armed by
    a sample at or beyond level -/+ band, the edge is the first later sample at or
    past the level (a return to the arm side re-arms, which changes nothing here)."""
    s = units if rising else -units
    lvl = level if rising else -level
    armed = False
    for i, v in enumerate(s):
        if v <= lvl - band:
            armed = True
        elif armed and v >= lvl:
            a, b = s[i - 1], v
            # np.interp wants increasing x: the level between the two samples.
            return (i - 1) + float(numpy.interp(lvl, [a, b], [0.0, 1.0])) if b != a else float(i)
    raise RuntimeError("no %s crossing of %.6g in the record" % ("rising" if rising else "falling", level))


def main():
    port = int(sys.argv[1])
    step = len(sys.argv) > 2 and sys.argv[2] == "step"
    inst = open_port(port)
    try:
        single_sequence(inst)
        r = read_record(inst, "CH1")
        units, code = numpy.array(r["volts"]), abs(r["ymult"])
        pre = inst.query(":WFMOutpre?").strip().split(";")
        xincr, xzero, pt_off = float(pre[9]), float(pre[10]), float(pre[11])
        lo, hi = float(numpy.min(units)), float(numpy.max(units))
        if hi == lo:
            raise RuntimeError("channel 1 carries no signal to measure")
        if step and len(numpy.unique(units)) != 2:
            raise RuntimeError("channel 1 is not a step: %d levels" % len(numpy.unique(units)))
        # The crossings are those of a pulse signal, the factory signal type (an
        # eye's vector measurements have none).
        if inst.query(":MEASUrement:IMMed:SOUrce1:SIGType?").strip().upper() != "PULSE":
            raise RuntimeError("the factory signal type is not a pulse")
        inst.write(":MEASUrement:IMMed:SOUrce1 CH1;:MEASUrement:IMMed:REFLevel:METHod PERCent;"
                   ":MEASUrement:IMMed:REFLevel:PERCent:MID1 50")

        def measure(kind):
            inst.write(":MEASUrement:IMMed:TYPe %s" % kind)
            answer = inst.query(":MEASUrement:IMMed:VALue?").strip()
            return float(answer), resolution(answer)

        report = []
        for method in ("MINMax", "HIStogram"):
            inst.write(":MEASUrement:IMMed:METHod %s" % method)
            got = inst.query(":MEASUrement:IMMed:METHod?").strip()
            if not method.upper().startswith(got.upper()[:4]):
                raise RuntimeError("the method %s read back as %s" % (method, got))
            high, rh = measure("HIGH")
            low, rl = measure("LOW")
            if step:
                # 515 bins over the span: a histogram level lies within one.
                binsize = (hi - lo) / 500.0
                tol = (code if method == "MINMax" else binsize)
                if abs(high - hi) > tol + rh or abs(low - lo) > tol + rl:
                    raise RuntimeError("%s on the step: HIGH %.9g LOW %.9g, its levels %.9g and %.9g" %
                                       (method, high, low, hi, lo))
            elif method == "MINMax":
                if abs(high - hi) > code + rh or abs(low - lo) > code + rl:
                    raise RuntimeError("MINMax: HIGH %.9g LOW %.9g, the record's max %.9g min %.9g" %
                                       (high, low, hi, lo))
            else:
                middle = (hi + lo) / 2
                if not (middle < high <= hi + rh and lo - rl <= low < middle):
                    raise RuntimeError("HIStogram: HIGH %.9g LOW %.9g, the record spans %.9g..%.9g" %
                                       (high, low, lo, hi))
            level = (high + low) / 2
            band = HYSTERESIS * (high - low)
            for kind, rising in (("PCROss", True), ("NCROss", False)):
                if step and not rising:
                    t, _ = measure(kind)
                    if t != 9.9e37:
                        raise RuntimeError("%s NCROss of the step is %.9g s, not the answer of no value" %
                                           (method, t))
                    continue
                want = xzero + (first_crossing(units, level, band, rising) - pt_off) * xincr
                t, rt = measure(kind)
                if abs(t - want) > 0.01 * xincr + rt:
                    raise RuntimeError("%s %s of channel 1 is %.9g s, numpy's %.9g s (interval %.3g)" %
                                       (method, kind, t, want, xincr))
                report.append("%s %s %.6g" % (method, kind, t))
            report.append("%s high %.6g low %.6g" % (method, high, low))
        print("ok " + ", ".join(report), flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
