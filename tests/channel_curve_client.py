#!/usr/bin/python3
"""Channel 1's record as a remote user reads it: single sequences at the given
settings until one's record is of the requested volts per division (the first after
a change of the scale can still run at the old gain, at most 5 are taken), then
:WFMPre? and :CURVe? (ASCII, one byte a point) over the GPIB port's socket
through PyVISA, the points turned into volts and seconds with the preamble's
YMULT/YOFF/YZERO and XINCR/XZERO/PT_OFF, and compared with the board's input as it is
defined: a sine of 0.6 V amplitude around 0 V and 1 us period on channel 1.

Usage: channel_curve_client.py PORT VOLTS_PER_DIV SECONDS_PER_DIV
Checks (the tolerances say why):
  - no point beyond the sine's peak by more than the noise (a record that wraps at
    the converter's middle code reaches the ends of the range);
  - the least-squares fit of a 1 us sine (offset, cosine and sine terms): its mean
    within 1.5 codes of 0 V, its amplitude within 2 % of 0.6 V plus half a code
    (quantization), the points' RMS distance from it below 2 codes (the input noise
    is half a code; a record of another period or out of time order is far off);
  - when the record holds at least two periods, the mean distance between rising
    crossings of the middle (with a hysteresis of a quarter of the amplitude) within
    0.5 % of 1 us;
  - the time axis of the trigger (channel 1, rising edge, 0 V): PT_OFF inside the
    record, within one point of the horizontal position the instrument reports
    (:HORizontal:TRIGger:POSition?, percent of the record), and the fitted sine's
    rising zero crossing nearest t = 0 within 1.5 sample intervals of it: the
    trigger sample is the one at or next to the crossing, and the fit's own error
    stays well below half an interval (a record placed about another trigger
    point, or old points at its end, is off by many).
Prints one "ok ..." line with the measured values and exits 0, else prints what was
wrong and exits 1.
"""
import math
import sys
import time

import pyvisa

AMPLITUDE = 0.6   # volts
PERIOD = 1e-6     # seconds
SEQUENCES = 5


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def solve3(m, r):
    """The solution of the 3 x 3 system m x = r (Gaussian elimination)."""
    a = [row[:] + [r[i]] for i, row in enumerate(m)]
    for c in range(3):
        p = max(range(c, 3), key=lambda k: abs(a[k][c]))
        a[c], a[p] = a[p], a[c]
        for k in range(3):
            if k != c:
                f = a[k][c] / a[c][c]
                for j in range(c, 4):
                    a[k][j] -= f * a[c][j]
    return [a[i][3] / a[i][i] for i in range(3)]


def fit(times, volts):
    """Offset, amplitude and RMS residual of the best sine of PERIOD."""
    w = 2 * math.pi / PERIOD
    m = [[0.0] * 3 for _ in range(3)]
    r = [0.0] * 3
    for t, v in zip(times, volts):
        b = (1.0, math.cos(w * t), math.sin(w * t))
        for i in range(3):
            r[i] += b[i] * v
            for j in range(3):
                m[i][j] += b[i] * b[j]
    c0, c1, c2 = solve3(m, r)
    residual = math.sqrt(sum((v - c0 - c1 * math.cos(w * t) - c2 * math.sin(w * t)) ** 2
                             for t, v in zip(times, volts)) / len(volts))
    return c0, math.hypot(c1, c2), residual, math.atan2(c1, c2)


def period(volts, xincr, mean, hysteresis):
    """Mean time between rising crossings of the mean; None with fewer than two."""
    up = volts[0] > mean
    crossings = []
    for i, v in enumerate(volts):
        if not up and v > mean + hysteresis:
            up = True
            crossings.append(i)
        elif up and v < mean - hysteresis:
            up = False
    if len(crossings) < 2:
        return None
    return (crossings[-1] - crossings[0]) / (len(crossings) - 1) * xincr


def main():
    port, vdiv, sdiv = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 30000
    try:
        inst.write(":HEADer OFF;*CLS;:SELect:CH1 ON;:SELect:CH2 OFF;:SELect:CH3 OFF;:SELect:CH4 OFF")
        inst.write(":CH1:SCAle %s;:CH1:POSition 0;:CH1:OFFSet 0;:HORizontal:MAIn:SCAle %s" % (vdiv, sdiv))
        inst.write(":TRIGger:A:EDGE:SOUrce CH1;:TRIGger:A:EDGE:SLOpe RISe;:TRIGger:A:LEVel 0")
        inst.write(":ACQuire:MODe SAMple;:ACQuire:STOPAfter SEQuence")
        inst.write(":DATa:SOUrce CH1;:DATa:ENCdg ASCIi;:DATa:WIDth 1;:DATa:STARt 1;:DATa:STOP 10000000")
        # The first single sequence after a change of volts per division can still
        # run at the old gain (its record says so: YMULT is the old division's); the
        # record wanted is the first whose YMULT is the new division's 25th.
        for sequences in range(1, SEQUENCES + 1):
            inst.write(":ACQuire:STATE RUN")
            deadline = time.monotonic() + 30
            while inst.query(":ACQuire:STATE?").strip() != "0":
                if time.monotonic() > deadline:
                    fail("the single sequence did not end")
                time.sleep(0.05)
            pre = inst.query(":WFMPre?").strip().split(";")
            if abs(float(pre[13]) - float(vdiv) / 25) <= 1e-6 * float(vdiv):
                break
        else:
            fail("%d single sequences at %s V/div all gave records of YMULT %s" % (SEQUENCES, vdiv, pre[13]))
        codes = [int(c) for c in inst.query(":CURVe?").strip().split(",")]
        position = float(inst.query(":HORizontal:TRIGger:POSition?"))
    finally:
        inst.close()

    # BYT_NR;BIT_NR;ENCDG;BN_FMT;BYT_OR;WFID;NR_PT;PT_FMT;XUNIT;XINCR;XZERO;PT_OFF;
    # YUNIT;YMULT;YOFF;YZERO;...
    nr_pt, xincr, xzero, pt_off = int(pre[6]), float(pre[9]), float(pre[10]), float(pre[11])
    ymult, yoff, yzero = float(pre[13]), float(pre[14]), float(pre[15])
    if len(codes) != nr_pt:
        fail("%d points, the preamble says %d" % (len(codes), nr_pt))
    volts = [(c - yoff) * ymult + yzero for c in codes]
    times = [xzero + (i - pt_off) * xincr for i in range(len(codes))]
    what = "%s V/div, %s s/div (XINCR %g s, %d points)" % (vdiv, sdiv, xincr, nr_pt)

    peak = max(abs(v) for v in volts)
    if peak > AMPLITUDE + 3 * ymult:
        fail("%s: a point at %.3f V, beyond the 0.6 V sine: %s" % (what, peak, codes[:12]))
    mean, amplitude, residual, phase = fit(times, volts)
    if abs(mean) > 1.5 * ymult:
        fail("%s: mean %.4f V, not 0 V" % (what, mean))
    if abs(amplitude - AMPLITUDE) > 0.02 * AMPLITUDE + 0.5 * ymult:
        fail("%s: amplitude %.4f V (%.1f codes of %g V), not 0.6 V" % (what, amplitude, amplitude / ymult, ymult))
    if residual > 2 * ymult:
        fail("%s: the points lie %.2f codes (RMS) off a 1 us sine" % (what, residual / ymult))
    measured = period(volts, xincr, mean, AMPLITUDE / 4)
    if len(codes) * xincr >= 2 * PERIOD:
        if measured is None or abs(measured - PERIOD) > 0.005 * PERIOD:
            fail("%s: period %s, not 1 us" % (what, measured))
    if not 0 <= pt_off < nr_pt or abs(pt_off - nr_pt * position / 100) > 1:
        fail("%s: PT_OFF %g, not the trigger position %g %% of %d points" % (what, pt_off, position, nr_pt))
    # The fitted sine is A sin(w t + phase): its rising zero crossing nearest t = 0.
    rising = -phase / (2 * math.pi) * PERIOD
    if abs(rising) > 1.5 * xincr:
        fail("%s: the rising zero crossing nearest the trigger is at %.4g s, not within %g s of 0" %
             (what, rising, 1.5 * xincr))
    print("ok %s, single sequence %d: mean %.4f V, amplitude %.4f V, residual %.2f codes, period %s, "
          "PT_OFF %g at %g %%, rising zero crossing at %.3g s" %
          (what, sequences, mean, amplitude, residual / ymult, "%.4g s" % measured if measured else "-",
           pt_off, position, rising))
    return 0


if __name__ == "__main__":
    sys.exit(main())
