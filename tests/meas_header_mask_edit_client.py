#!/usr/bin/python3
"""A measurement slot's statistics and a standard mask copied into the user mask,
as a remote user drives them over the GPIB port's socket through PyVISA, on the
simulated board's 1 us sine on channel 1:
- MEAS1 measuring FREQuency with statistics ALL: after a few acquisitions its
  COUNt grows and its MEAN? lies within 1 % of 1 MHz;
- after :MASK:STANdard OC3 and :MASK:COPy:USER, :MASK:USER:SEG1:POINTS? holds the
  standard's first segment in seconds and volts: computed here from the OC3 row
  of the standard-mask table in the source tree (its vertices, time per division
  and own vertical scale, none for an optical eye: the source's is taken) and
  the scales read back (the
  finite height over six divisions of the mask's vertical scale about the centre
  line, the finite width over ten of its horizontal scale about the screen
  centre, the regions beyond the edges at the screen edges), to float precision
  of the engineering text.

Usage: meas_header_mask_edit_client.py PORT STANDARD_MASKS_CPP
Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import re
import sys
import time

from curve_client_lib import open_port

BEYOND = 1000000.0


def oc3_row(path):
    """The OC3 row of the table's source: its segments as lists of (x, y), its
    time per division and its own vertical scale (0 for none)."""
    text = open(path).read()
    text = text.replace("kInf", repr(BEYOND))
    arrays = {}
    for name, body in re.findall(r"const float (\w+)\[\] = \{([^}]*)\};", text):
        arrays[name] = [float(v.strip().rstrip("f")) for v in body.split(",")]
    row = re.search(r'\{[^{}\n]*"OC3"[^\n]*\{([^}]*)\}\}', text)
    if row is None:
        raise RuntimeError("no OC3 row in %s" % path)
    segments = []
    for name in (n.strip() for n in row.group(1).split(",")):
        a = arrays[name]
        n = int(a[0])
        segments.append([(a[2 + 2 * k], a[3 + 2 * k]) for k in range(n)])
    # label, bit rate, s/div, vertical basis, offset, timing, vertical kind,
    # reference level, horizontal reference, amplitude, ...
    fields = [f.strip().rstrip("f") for f in row.group(0).split('"OC3",')[1].split(",")]
    tdiv, basis, kind, amplitude = float(fields[1]), float(fields[2]), int(fields[5]), float(fields[8])
    if kind in (1, 3):
        vscale = basis * 4.0 / 3.0
    else:
        vscale = amplitude / 5.0 if amplitude != 0.0 else 0.0
    return segments, tdiv, vscale


def number(inst, query):
    return float(inst.query(query).strip())


def wait_for(predicate, what, seconds=60):
    deadline = time.monotonic() + seconds
    while not predicate():
        if time.monotonic() > deadline:
            raise RuntimeError(what)
        time.sleep(0.1)


def statistics(inst, report):
    inst.write(":CH1:SCAle 0.5;:HORizontal:MAIn:SCAle 1E-6;:ACQuire:STOPAfter RUNSTop;:ACQuire:STATE RUN")
    inst.write(":MEASUrement:MEAS1:SOUrce1 CH1;:MEASUrement:MEAS1:SOUrce1:SIGType PULse;"
               ":MEASUrement:MEAS1:TYPe FREQuency;:MEASUrement:MEAS1:STATE ON;:MEASUrement:STATIstics:MODe ALL")
    inst.query("*OPC?")
    wait_for(lambda: number(inst, ":MEASUrement:MEAS1:COUNt?") >= 3, "MEAS1 counted fewer than 3 results")
    mean = number(inst, ":MEASUrement:MEAS1:MEAN?")
    count = number(inst, ":MEASUrement:MEAS1:COUNt?")
    if abs(mean - 1e6) > 0.01 * 1e6:
        raise RuntimeError("MEAS1 mean is %.6g over %d results, not 1 MHz within 1 %%" % (mean, count))
    lo, hi = number(inst, ":MEASUrement:MEAS1:MINImum?"), number(inst, ":MEASUrement:MEAS1:MAXimum?")
    if not lo <= mean <= hi:
        raise RuntimeError("MEAS1 mean %.6g lies outside its minimum %.6g and maximum %.6g" % (mean, lo, hi))
    report.append("MEAS1 mean %.6g over %d" % (mean, count))


def mask_copy(inst, table, report):
    inst.write(":ACQuire:STATE STOP;:MASK:SOUrce CH1;:MASK:STANdard OC3")
    inst.query("*OPC?")
    inst.write(":MASK:COPy:USER")
    inst.query("*OPC?")
    got = [float(v) for v in inst.query(":MASK:USER:SEG1:POINTS?").strip().split(",")]
    vs, vp, vo = (number(inst, ":CH1:%s?" % k) for k in ("SCAle", "POSition", "OFFSet"))
    inst.write(":PASSWord MELVOK")
    hs = number(inst, ":PARAMeter? #H9E4260")   # the time per division in effect
    href = number(inst, ":HORizontal:MAIn:POSition?") / 100.0
    if number(inst, ":HORizontal:DELay:MODe?") != 0:
        raise RuntimeError("the delay mode is on")
    segments, mask_h, mask_v = oc3_row(table)
    if abs(number(inst, ":MASK:MASKPRE:HSCAle?") - mask_h) > 1e-4 * mask_h:
        raise RuntimeError("the mask's time per division is not the table's %.6g" % mask_h)
    xs = [x for s in segments for x, _ in s if abs(x) < BEYOND]
    ys = [y for s in segments for _, y in s if abs(y) < BEYOND]
    h = 3.0 * (mask_v if mask_v != 0.0 else vs)
    y_scale = 2.0 * h / (max(ys) - min(ys))
    y_offset = vo - vp * vs + h - max(ys) * y_scale
    a = 5.0 * mask_h
    t0 = (0.5 - href) * 10.0 * hs
    x_scale = 2.0 * a / (max(xs) - min(xs))
    x_offset = t0 - a - min(xs) * x_scale

    def convert(v, scale, offset, low, high):
        if v >= BEYOND:
            return high
        if v <= -BEYOND:
            return low
        return v * scale + offset

    want = []
    for x, y in segments[0]:
        want.append(convert(x, x_scale, x_offset, t0 - 5.0 * hs, t0 + 5.0 * hs))
        want.append(convert(y, y_scale, y_offset, (-4.0 - vp) * vs + vo, (4.0 - vp) * vs + vo))
    if len(got) != len(want):
        raise RuntimeError("SEG1 has %d numbers, the standard's segment %d: %s" % (len(got), len(want), got))
    # Engineering text of four decimals: five significant digits at least.
    for i, (g, w) in enumerate(zip(got, want)):
        span = hs if i % 2 == 0 else vs
        if abs(g - w) > 1e-4 * abs(w) + 1e-6 * span:
            raise RuntimeError("SEG1 number %d is %.7g, not %.7g (all: %s, wanted %s)" % (i, g, w, got, want))
    report.append("SEG1 %s" % ",".join("%.5g" % g for g in got))


def main():
    port, table = int(sys.argv[1]), sys.argv[2]
    inst = open_port(port)
    report = []
    try:
        inst.write(":HEADer OFF")
        statistics(inst, report)
        mask_copy(inst, table, report)
    except Exception as error:  # the failure and what had passed
        print("FAIL %s (%s)" % (error, "; ".join(report)))
        return 1
    finally:
        inst.close()
    print("ok " + "; ".join(report))
    return 0


if __name__ == "__main__":
    sys.exit(main())
