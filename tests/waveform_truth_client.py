#!/usr/bin/python3
"""Channel 1's record against the board's input, over a table of settings, as a
remote user reads it: for each row one single sequence, then :WFMOutpre? (the
combined :WFMPre? reads the input preamble's XZERO) and :CURVe? (ASCII, one byte a
point) over the GPIB port's socket through PyVISA; the points are
turned into volts and seconds with the preamble (YMULT, YOFF, YZERO, XINCR, XZERO,
PT_OFF) and compared with the input as it is defined: a sine of 0.6 V amplitude
around 0 V and 1 us period on channel 1, which the trigger (channel 1, rising, 0 V)
puts at its rising zero crossing at t = 0.

Usage: waveform_truth_client.py PORT ROW...
A row is "VOLTS/DIV,POSITION(div),OFFSET(V),SECONDS/DIV,MODE" with MODE one of
SAMple, PEAKdetect, AVErage, HIRes, ENVelope.

The range a record can hold is codes -128 to 127 (25 codes a division): points of
the sine beyond it sit at the range's ends (the converter clips). Checks, with their
tolerances (a code is YMULT; the input's noise is about half a code):
  - the preamble: YMULT is the row's volts/div over 25 (the record was taken at the
    row's gain, and the first single sequence after a change already is);
  - PT_OFF inside the record, within one point of the trigger position the
    instrument reports (:HORizontal:TRIGger:POSition?, percent of the record);
  - no point beyond the sine's peak or the range's ends by more than 3 codes;
  - sample, average and hi-res records whose points fall at different phases of the
    sine: the least-squares fit of a 1 us sine to the points inside the range (off
    its ends by 2 codes): mean within 1.5 codes of 0 V, amplitude within 2 % of
    0.6 V plus half a code (hi-res: 0.6 V x sinc(XINCR / period), a point being the
    mean over its interval), RMS distance of those points from the fit below 2
    codes; no step between neighbours larger than the sine's steepest over one
    XINCR plus 4 codes; where the sine passes the range's ends, the record holds
    points at them (flat tops);
  - with 8 or more points a period, at least 2.5 periods and 0 V a quarter of the
    amplitude inside the range: the mean distance between rising crossings within
    0.5 % of 1 us, and the trigger point t = 0 on the input's rising crossing: the
    fitted sine's rising crossing of its mean nearest t = 0 (the fit averages the
    noise out; a crossing taken between two points moves by a code's noise over the
    sine's step, a sample at 2 ns) within the trigger level's rounding to a whole code
    (0 V between two codes: YMULT over the sine's slope at the crossing, 3.77 V/us,
    for each code it lies off), plus the placement: 0.2 ns where XZERO carries the
    trigger's offset from the sample grid (the interpolator resolves it within its
    3.2 ns clock, to 0.1 ns on its factory calibration), one XINCR for an averaged
    record (its frames merge on the sample grid, XZERO 0), plus four times the
    fitted crossing's own uncertainty from the points' scatter about the fit
    (residual x sqrt(2 / points) over the sine's slope: 0.02 ns at 0.2 V/div, 0.1 ns
    at 1 V/div where a code is 40 mV);
  - points a whole number of periods apart (1 ms/div: one point every 2 periods)
    see the input at one phase: all lie within 4 codes of their median;
  - peak detect and envelope keep each interval's extremes: the record reaches both
    peaks of the sine (or the range's ends) within 3 codes, at every time base, and
    where a pair of points spans a period every point is at a peak.
Prints one line per row with the measured values ("ok ..." or "FAIL ..."); exits 1
when a row failed.
"""
import math
import sys
import time

import pyvisa

AMPLITUDE = 0.6   # volts
PERIOD = 1e-6     # seconds
CODES_PER_DIV = 25
TOP, BOTTOM = 127, -128   # the record's extreme codes (8 bits, two's complement)


class RowFailed(Exception):
    pass


def solve3(m, r):
    """The solution of the 3 x 3 system m x = r (Gaussian elimination)."""
    a = [row[:] + [r[i]] for i, row in enumerate(m)]
    for c in range(3):
        p = max(range(c, 3), key=lambda k: abs(a[k][c]))
        a[c], a[p] = a[p], a[c]
        if abs(a[c][c]) < 1e-12:
            raise RowFailed("the points do not determine a sine (all at one phase?)")
        for k in range(3):
            if k != c:
                f = a[k][c] / a[c][c]
                for j in range(c, 4):
                    a[k][j] -= f * a[c][j]
    return [a[i][3] / a[i][i] for i in range(3)]


def fit(times, volts):
    """Offset, amplitude, the time of the rising crossing of the offset nearest t = 0
    and RMS residual of the best sine of PERIOD."""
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
    # c1 cos(w t) + c2 sin(w t) rises through 0 where w t = -atan2(c1, c2).
    rising = (-math.atan2(c1, c2) / w + PERIOD / 2) % PERIOD - PERIOD / 2
    return c0, math.hypot(c1, c2), rising, residual


def rising_crossings(volts, level, hysteresis):
    """Fractional indices of the rising crossings of level (armed below level - hysteresis)."""
    armed = False
    found = []
    for i, v in enumerate(volts):
        if v < level - hysteresis:
            armed = True
        elif armed and v >= level and i > 0:
            a = volts[i - 1]
            found.append(i - 1 + (level - a) / (v - a) if v != a else float(i))
            armed = False
    return found


def single_sequence(inst):
    inst.write(":ACQuire:STATE RUN")
    deadline = time.monotonic() + 60
    while inst.query(":ACQuire:STATE?").strip() != "0":
        if time.monotonic() > deadline:
            raise RowFailed("the single sequence did not end")
        time.sleep(0.05)


def check_row(inst, row):
    vdiv, position, offset, sdiv, mode = row.split(",")
    inst.write(":CH1:SCAle %s;:CH1:POSition %s;:CH1:OFFSet %s;:HORizontal:MAIn:SCAle %s" %
               (vdiv, position, offset, sdiv))
    inst.write(":ACQuire:MODe %s" % mode)
    single_sequence(inst)
    pre = inst.query(":WFMOutpre?").strip().split(";")
    codes = [int(c) for c in inst.query(":CURVe?").strip().split(",")]
    trigger_at = float(inst.query(":HORizontal:TRIGger:POSition?"))

    # BYT_NR;BIT_NR;ENCDG;BN_FMT;BYT_OR;WFID;NR_PT;PT_FMT;XUNIT;XINCR;XZERO;PT_OFF;
    # YUNIT;YMULT;YOFF;YZERO;...
    nr_pt, xincr, xzero, pt_off = int(pre[6]), float(pre[9]), float(pre[10]), float(pre[11])
    ymult, yoff, yzero = float(pre[13]), float(pre[14]), float(pre[15])
    what = "%s V/div, position %s, offset %s V, %s s/div, %s (XINCR %g s, %d points)" % (
        vdiv, position, offset, sdiv, mode, xincr, nr_pt)
    if abs(ymult - float(vdiv) / CODES_PER_DIV) > 1e-6 * float(vdiv):
        raise RowFailed("%s: YMULT %s, not the row's %g V/div over 25" % (what, pre[13], float(vdiv)))
    if len(codes) != nr_pt:
        raise RowFailed("%s: %d points, the preamble says %d" % (what, len(codes), nr_pt))
    if not 0 <= pt_off < nr_pt or abs(pt_off - nr_pt * trigger_at / 100) > 1:
        raise RowFailed("%s: PT_OFF %g, not the trigger position %g %% of %d points" % (what, pt_off, trigger_at, nr_pt))

    def volts_of(code):
        return (code - yoff) * ymult + yzero

    low, high = volts_of(BOTTOM), volts_of(TOP)
    volts = [volts_of(c) for c in codes]
    times = [xzero + (i - pt_off) * xincr for i in range(nr_pt)]
    # The sine as the record can hold it.
    peak_high, peak_low = min(AMPLITUDE, high), max(-AMPLITUDE, low)
    worst = max(max(v - peak_high, peak_low - v) for v in volts)
    if worst > 3 * ymult:
        raise RowFailed("%s: a point %.1f codes beyond the sine or the range: %s" %
                        (what, worst / ymult, codes[:12]))
    per_period = PERIOD / xincr
    # Points a whole number of periods apart all see the sine at one phase.
    turn = (xincr / PERIOD) % 1.0
    one_phase = xincr >= PERIOD and min(turn, 1.0 - turn) < 0.01
    # A hi-res point is the mean of the input over its interval: a sine's amplitude
    # shrinks by sinc(interval / period).
    expected = AMPLITUDE
    if mode.upper().startswith("HIR"):
        x = math.pi * xincr / PERIOD
        expected = AMPLITUDE * abs(math.sin(x) / x)
    summary = ""
    if mode.upper().startswith(("PEAK", "ENV")):
        top, bottom = max(volts), min(volts)
        if abs(top - peak_high) > 3 * ymult or abs(bottom - peak_low) > 3 * ymult:
            raise RowFailed("%s: extremes %.4f V and %.4f V, not the sine's %.4f V and %.4f V" %
                            (what, top, bottom, peak_high, peak_low))
        if 2 * xincr >= PERIOD:
            # Each pair of points spans a period or more: every point is a peak.
            off = max(min(abs(v - peak_high), abs(v - peak_low)) for v in volts)
            if off > 3 * ymult:
                raise RowFailed("%s: a point %.1f codes off both peaks, each interval holds a whole period" %
                                (what, off / ymult))
        summary = "extremes %.4f V, %.4f V" % (top, bottom)
    elif not one_phase:
        inside = [(t, v) for t, v, c in zip(times, volts, codes) if BOTTOM + 2 < c < TOP - 2]
        if len(inside) < nr_pt / 8:
            raise RowFailed("%s: only %d points inside the range" % (what, len(inside)))
        mean, amplitude, rising, residual = fit([t for t, _ in inside], [v for _, v in inside])
        if abs(mean) > 1.5 * ymult:
            raise RowFailed("%s: mean %.4f V, not 0 V" % (what, mean))
        if abs(amplitude - expected) > 0.02 * expected + 0.5 * ymult:
            raise RowFailed("%s: amplitude %.4f V (%.1f codes), not %.4f V" % (what, amplitude, amplitude / ymult,
                                                                            expected))
        if residual > 2 * ymult:
            raise RowFailed("%s: the points lie %.2f codes (RMS) off a 1 us sine" % (what, residual / ymult))
        steepest = AMPLITUDE * 2 * math.pi / PERIOD * xincr
        step = max(abs(b - a) for a, b in zip(volts, volts[1:]))
        if step > steepest + 4 * ymult:
            raise RowFailed("%s: a step of %.1f codes, the sine moves %.1f at most" %
                            (what, step / ymult, steepest / ymult))
        for end, reached in ((high, AMPLITUDE > high), (low, -AMPLITUDE < low)):
            if reached and not any(abs(v - end) <= ymult / 2 for v in volts):
                raise RowFailed("%s: the sine passes %.3f V but no point sits there (codes %d to %d)" %
                                (what, end, min(codes), max(codes)))
        summary = "mean %.4f V, amplitude %.4f V, residual %.2f codes" % (mean, amplitude, residual / ymult)
        # Crossings of 0 V are seen where 0 V lies well inside the range.
        if per_period >= 8 and nr_pt >= 2.5 * per_period and low + AMPLITUDE / 4 < 0 < high - AMPLITUDE / 4:
            up = rising_crossings(volts, 0.0, AMPLITUDE / 4)
            if len(up) < 2:
                raise RowFailed("%s: %d rising crossings in %.1f periods" % (what, len(up), nr_pt / per_period))
            period = (up[-1] - up[0]) / (len(up) - 1) * xincr
            if abs(period - PERIOD) > 0.005 * PERIOD:
                raise RowFailed("%s: period %.5g s, not 1 us" % (what, period))
            w = 2 * math.pi / PERIOD
            zero_code = yoff - yzero / ymult
            level = abs(zero_code - round(zero_code)) * ymult / (AMPLITUDE * w)
            placement = xincr if mode.upper().startswith(("AVE", "ENV")) else 0.2e-9
            noise = 4 * residual * math.sqrt(2.0 / len(inside)) / (amplitude * w)
            allowed = level + placement + noise
            if abs(rising) > allowed:
                raise RowFailed("%s: the rising crossing at %.3g s (%.2f samples) from the trigger point, "
                                "%.3g s allowed" % (what, rising, rising / xincr, allowed))
            summary += ", period %.5g s, crossing at %.3g s (%.3f samples, %.3g s allowed)" % (
                period, rising, rising / xincr, allowed)
    else:
        ordered = sorted(codes)
        median = ordered[len(ordered) // 2]
        spread = max(abs(c - median) for c in codes)
        if spread > 4:
            raise RowFailed("%s: %.1f points a period, yet points %d codes apart" % (what, per_period, spread))
        summary = "all points within %d codes of %.4f V" % (spread, volts_of(median))
    return "%s: %s" % (what, summary)


def main():
    port, rows = int(sys.argv[1]), sys.argv[2:]
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 60000
    failed = 0
    try:
        inst.write(":HEADer OFF;*CLS;:SELect:CH1 ON;:SELect:CH2 OFF;:SELect:CH3 OFF;:SELect:CH4 OFF")
        inst.write(":TRIGger:A:EDGE:SOUrce CH1;:TRIGger:A:EDGE:SLOpe RISe;:TRIGger:A:LEVel 0")
        inst.write(":ACQuire:STOPAfter SEQuence;:ACQuire:NUMAVg 16;:ACQuire:NUMEnv 16")
        inst.write(":DATa:SOUrce CH1;:DATa:ENCdg ASCIi;:DATa:WIDth 1;:DATa:STARt 1;:DATa:STOP 10000000")
        for row in rows:
            try:
                print("ok " + check_row(inst, row), flush=True)
            except RowFailed as e:
                print("FAIL " + str(e), flush=True)
                failed += 1
    finally:
        inst.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
