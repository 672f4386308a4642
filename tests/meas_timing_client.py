#!/usr/bin/python3
"""The immediate measurement's period and frequency of channel 1 as a remote user
reads them over the GPIB port's socket through PyVISA, on the simulated board's
sine of 1 us at 0.5 V a division and 1 us a division, signal type pulse:
- while acquiring (after a single sequence at these settings, two acquisitions
  counted): FREQuency 1 MHz and PERIod 1 us, each within 1 %;
- with acquisitions stopped after one single sequence: PERIod and FREQuency equal
  numpy's on the :CURVe? record within 0.5 %: HIGH and LOW read from the instrument,
  the mid level between them, the first mid crossing of either slope armed beyond
  the band +-0.1 x (HIGH - LOW), the next crossing of the other slope from there
  and the next of the first slope after it, each interpolated linearly between the
  two samples around the level; the period is the first to the third;
- with the measurement gated by the vertical cursors to 0.4 us around one of those
  crossings: PERIod answers no value (9.9E37) and :EVMsg? the event 2202,
  "Measurement error, No period found".

Usage: meas_timing_client.py PORT
Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import sys
import time

import numpy
from curve_client_lib import read_record, open_port, single_sequence

HYSTERESIS = 0.1   # the environment's factor of (HIGH - LOW)


def crossings(units, level, band):
    """The three mid crossings the period is built on: (position, slope) each."""
    def walk(start, slope):
        armed = False
        for i in range(start, len(units)):
            v = units[i]
            rising = v <= level - band
            falling = v >= level + band
            if slope == "?" and (rising or falling):
                slope = "+" if rising else "-"
            s = 1.0 if slope == "+" else -1.0
            if slope != "?" and s * v <= s * level - band:
                armed = True
            elif armed and s * v >= s * level:
                a, b = units[i - 1], v
                return (i - 1) + (level - a) / (b - a), slope
        raise RuntimeError("no further crossing of %.6g after sample %d" % (level, start))

    first = walk(0, "?")
    second = walk(int(first[0]), "-" if first[1] == "+" else "+")
    third = walk(int(second[0]), first[1])
    return first, second, third


def main():
    port = int(sys.argv[1])
    inst = open_port(port)
    try:
        inst.write(":HEADer OFF;:CH1:SCAle 0.5;:HORizontal:MAIn:SCAle 1E-6;"
                   ":MEASUrement:IMMed:SOUrce1 CH1;:MEASUrement:IMMed:SOUrce1:SIGType PULse;"
                   ":MEASUrement:IMMed:REFLevel:METHod PERCent")
        inst.query("*OPC?")
        # Right after the settings :NUMACq? can still answer the old settings' count
        # (the count restarts only at the preview of the new ones, and the query reads
        # the count last sent up), while the channel holds no record at them yet: a
        # measurement then has no value. A single sequence leaves a whole record at
        # the settings and the count at 1, so 2 is an acquisition of the run, and
        # every record since is at them.
        single_sequence(inst)
        inst.write(":ACQuire:STOPAfter RUNSTop;:ACQuire:STATE RUN")
        deadline = time.monotonic() + 60
        while int(float(inst.query(":ACQuire:NUMACq?").strip())) < 2:
            if time.monotonic() > deadline:
                raise RuntimeError("no acquisition of the run")
            time.sleep(0.05)

        def measure(kind):
            inst.write(":MEASUrement:IMMed:TYPe %s" % kind)
            return float(inst.query(":MEASUrement:IMMed:VALue?").strip())

        report = []
        live = {"FREQuency": 1e6, "PERIod": 1e-6}
        for kind, want in live.items():
            got = measure(kind)
            if abs(got - want) > 0.01 * want:
                raise RuntimeError("%s of the running sine is %.6g, not %.6g within 1 %%" % (kind, got, want))
            report.append("live %s %.6g" % (kind, got))

        single_sequence(inst)
        inst.write(":ACQuire:STATE STOP")
        r = read_record(inst, "CH1")
        units = numpy.array(r["volts"])
        pre = inst.query(":WFMOutpre?").strip().split(";")
        xincr, xzero, pt_off = float(pre[9]), float(pre[10]), float(pre[11])
        high, low = measure("HIGH"), measure("LOW")
        if not high > low:
            raise RuntimeError("HIGH %.6g is not above LOW %.6g" % (high, low))
        first, second, third = crossings(units, (high + low) / 2, HYSTERESIS * (high - low))
        period = (third[0] - first[0]) * xincr
        for kind, want in (("PERiod", period), ("FREQuency", 1.0 / period)):
            got = measure(kind)
            if abs(got - want) > 0.005 * want:
                raise RuntimeError("%s of the stopped record is %.9g, numpy's %.9g" % (kind, got, want))
            report.append("stopped %s %.6g (numpy %.6g)" % (kind, got, want))

        # The gate: 0.2 us either side of the second crossing holds it alone.
        at = xzero + (second[0] - pt_off) * xincr
        inst.write("*CLS;:CURSor:FUNCtion VBArs;:CURSor:VBArs:POSITION1 %.9g;:CURSor:VBArs:POSITION2 %.9g;"
                   ":MEASUrement:GATing CURSor" % (at - 0.2e-6, at + 0.2e-6))
        inst.query("*OPC?")
        inst.write(":MEASUrement:IMMed:TYPe PERiod")
        answer = inst.query(":MEASUrement:IMMed:VALue?").strip()
        if float(answer) != 9.9e37:
            raise RuntimeError("PERIod gated to one crossing is %s, not the answer of no value" % answer)
        # The event status register hands its events to the queue once read.
        inst.query("*ESR?")
        events = []
        while True:
            event = inst.query(":EVMsg?").strip()
            if int(event.split(",")[0]) in (0, 1):
                break
            events.append(event)
        if not any(e.startswith('2202,"Measurement error, No period found') for e in events):
            raise RuntimeError("the events after the gated period are %s, without 2202" % events)
        report.append("gated PERIod %s, %s" % (answer, "; ".join(events)))
        inst.write(":MEASUrement:GATing OFF")
        print("ok " + "; ".join(report), flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
