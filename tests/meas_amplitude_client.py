#!/usr/bin/python3
"""The immediate measurement's amplitude, peak-to-peak, RMS and mean of channel
1's sine (0.6 V amplitude at the input, 0.5 V a division, 1 us a division, a
pulse signal) as a remote user reads them over the GPIB port through PyVISA:
- while acquiring: AMPlitude and PK2Pk within 10 % of the sine's 1.2 V, RMS within
  10 % of the sine's with the measured mean;
- with acquisitions stopped, on the record :CURVe? reads: PK2Pk numpy.ptp, MEAN
  the piecewise-linear record's integral numpy.trapz over the record's span, RMS
  the root of the exact integral of its square, sum((a*a + a*b + b*b) / 3) over
  the steps, over the span, each within one code's volts; AMPlitude HIGH - LOW.

Usage: meas_amplitude_client.py PORT
Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import sys
import time

import numpy
from curve_client_lib import open_port, read_record, resolution

SINE_VOLTS = 0.6


def main():
    port = int(sys.argv[1])
    inst = open_port(port)
    try:
        inst.write(":HEADer OFF;:CH1:SCAle 0.5;:HORizontal:MAIn:SCAle 1E-6")
        # The factory signal type is a pulse: its record integrates the line
        # through the samples.
        inst.write(":MEASUrement:IMMed:SOUrce1 CH1")

        def measure(kind):
            inst.write(":MEASUrement:IMMed:TYPe %s" % kind)
            answer = inst.query(":MEASUrement:IMMed:VALue?").strip()
            return float(answer), resolution(answer)

        inst.write(":ACQuire:STOPAfter RUNSTop;:ACQuire:STATE RUN")
        first = int(inst.query(":ACQuire:NUMACq?").strip())
        deadline = time.monotonic() + 60
        while int(inst.query(":ACQuire:NUMACq?").strip()) < first + 2:
            if time.monotonic() > deadline:
                raise RuntimeError("channel 1 does not acquire")
            time.sleep(0.05)
        live = {kind: measure(kind)[0] for kind in ("AMPlitude", "PK2Pk", "MEAN", "RMS")}
        for kind in ("AMPlitude", "PK2Pk"):
            if abs(live[kind] - 2 * SINE_VOLTS) > 0.1 * 2 * SINE_VOLTS:
                raise RuntimeError("%s of the running sine is %.6g V, not 1.2 V within 10 %%" % (kind, live[kind]))
        sine_rms = (SINE_VOLTS ** 2 / 2 + live["MEAN"] ** 2) ** 0.5
        if abs(live["RMS"] - sine_rms) > 0.1 * sine_rms:
            raise RuntimeError("RMS of the running sine is %.6g V, not %.6g V within 10 %%" % (live["RMS"], sine_rms))

        inst.write(":ACQuire:STATE STOP")
        deadline = time.monotonic() + 30
        while inst.query(":ACQuire:STATE?").strip() != "0":
            if time.monotonic() > deadline:
                raise RuntimeError("the acquisitions did not stop")
            time.sleep(0.05)
        r = read_record(inst, "CH1")
        x, code = numpy.array(r["volts"]), abs(r["ymult"])
        span = len(x) - 1
        a, b = x[:-1], x[1:]
        want = {"PK2Pk": float(numpy.ptp(x)), "MEAN": float(numpy.trapz(x)) / span,
                "RMS": float(numpy.sqrt(numpy.sum((a * a + a * b + b * b) / 3.0) / span))}
        report = []
        for kind, value in want.items():
            got, rounding = measure(kind)
            if abs(got - value) > code + rounding:
                raise RuntimeError("%s of the stopped record is %.9g, numpy's %.9g (a code is %.3g V)" %
                                   (kind, got, value, code))
            report.append("%s %.6g" % (kind, got))
        high, rh = measure("HIGH")
        low, rl = measure("LOW")
        amplitude, ra = measure("AMPlitude")
        if abs(amplitude - (high - low)) > ra + rh + rl:
            raise RuntimeError("AMPlitude %.9g is not HIGH - LOW = %.9g" % (amplitude, high - low))
        if abs(amplitude - 2 * SINE_VOLTS) > 0.1 * 2 * SINE_VOLTS:
            raise RuntimeError("AMPlitude of the stopped sine is %.6g V, not 1.2 V within 10 %%" % amplitude)
        report.append("AMPlitude %.6g" % amplitude)
        print("ok running %s; stopped %s" % (", ".join("%s %.4g" % kv for kv in live.items()), ", ".join(report)),
              flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
