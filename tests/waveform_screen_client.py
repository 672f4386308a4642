#!/usr/bin/python3
"""Channel 1's trace on the screen against its record, as a remote user reads it.

Usage:
  waveform_screen_client.py acquire PORT DIR
      Over the GPIB port (PyVISA): channel 1 alone at 200 mV/div, position and offset
      0, 10 us/div, sample mode, vectors, no persistence, the trigger on channel 1's
      rising 0 V crossing; one single sequence; :WFMPre? and :CURVe? (ASCII, one byte
      a point) into DIR/preamble.txt and DIR/curve.txt.
  waveform_screen_client.py check PNG DIR TRACE_RGB MARKER_RGB
      The screen picture PNG against the record in DIR. TRACE_RGB is the list of
      channel 1's trace colours (palette indexes 1-15) and MARKER_RGB its marker's
      colour (text colour 1), each "r,g,b" and separated by spaces.

The expected rows come from the record and the preamble alone: a point's volts
(YMULT, YOFF, YZERO) over the volts/div are divisions above 0 V (position and
offset 0); the graticule, found on the screen, gives the rows: its frame's top and
bottom rows are 8 divisions apart (checked to be rows 42 and 442), 0 V is their
middle. The record's 10 divisions of time (XINCR, NR_PT, the time base) fill the
graticule's 500 columns from its left edge, so each column holds NR_PT / 500
consecutive points. Checks:
  - the ground marker (channel 1's marker colour left of the graticule) is centred
    on the row of 0 V within one row;
  - in each column the trace's rows (the topmost and bottommost pixel of channel
    1's colours) span the rows of the column's points and of the previous column's
    last point (the vector joining them) within one row either way; a pixel the
    text planes (graticule, markers) cover counts as possibly trace, and a column
    without trace pixels fails unless they cover all its rows (the frame's left
    edge, column 24, does: such columns are listed);
  - neighbouring columns' spans touch (one unbroken trace);
  - the trace's top and bottom (the median of each period's) are 3 divisions
    (0.6 V at 0.2 V/div) above and below the marker's row within two rows.
Prints the measured agreement; exits 1 when a check failed.
"""
import sys
import time

import pyvisa

VOLTS_PER_DIV = 0.2
SECONDS_PER_DIV = 10e-6
AMPLITUDE = 0.6            # volts, the simulated input on channel 1
PERIOD = 1e-6              # seconds
COLUMNS, DIVISIONS_ACROSS, DIVISIONS_UP = 500, 10, 8
LEFT_MARGIN = 24           # the markers' columns 0-23, left of the graticule


def acquire(port, folder):
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 60000
    try:
        inst.write(":HEADer OFF;*CLS;:SELect:CH1 ON;:SELect:CH2 OFF;:SELect:CH3 OFF;:SELect:CH4 OFF")
        inst.write(":TRIGger:A:EDGE:SOUrce CH1;:TRIGger:A:EDGE:SLOpe RISe;:TRIGger:A:LEVel 0")
        inst.write(":DISplay:FORMat YT;:DISplay:STYle VECtors;:DISplay:PERSistence OFF;:DISplay:GRAticule FULl")
        inst.write(":ACQuire:STOPAfter SEQuence;:ACQuire:MODe SAMple")
        inst.write(":DATa:SOUrce CH1;:DATa:ENCdg ASCIi;:DATa:WIDth 1;:DATa:STARt 1;:DATa:STOP 10000000")
        inst.write(":CH1:SCAle %g;:CH1:POSition 0;:CH1:OFFSet 0;:HORizontal:MAIn:SCAle %g" %
                   (VOLTS_PER_DIV, SECONDS_PER_DIV))
        inst.write(":ACQuire:STATE RUN")
        deadline = time.monotonic() + 60
        while inst.query(":ACQuire:STATE?").strip() != "0":
            if time.monotonic() > deadline:
                print("FAIL: the single sequence did not end")
                return 1
            time.sleep(0.05)
        with open(folder + "/preamble.txt", "w") as f:
            f.write(inst.query(":WFMPre?").strip() + "\n")
        with open(folder + "/curve.txt", "w") as f:
            f.write(inst.query(":CURVe?").strip() + "\n")
    finally:
        inst.close()
    return 0


def colours(text):
    return {tuple(int(v) for v in c.split(",")) for c in text.split()}


def check(png, folder, trace_text, marker_text):
    from PIL import Image

    with open(folder + "/preamble.txt") as f:
        pre = f.read().strip().split(";")
    with open(folder + "/curve.txt") as f:
        codes = [int(c) for c in f.read().strip().split(",")]
    # BYT_NR;BIT_NR;ENCDG;BN_FMT;BYT_OR;WFID;NR_PT;PT_FMT;XUNIT;XINCR;XZERO;PT_OFF;
    # YUNIT;YMULT;YOFF;YZERO;...
    nr_pt, xincr = int(pre[6]), float(pre[9])
    ymult, yoff, yzero = float(pre[13]), float(pre[14]), float(pre[15])
    failures = []
    if len(codes) != nr_pt:
        failures.append("%d points, the preamble says %d" % (len(codes), nr_pt))
    if abs(nr_pt * xincr - DIVISIONS_ACROSS * SECONDS_PER_DIV) > 1e-3 * DIVISIONS_ACROSS * SECONDS_PER_DIV \
            or nr_pt % COLUMNS:
        failures.append("the record (%d points of %g s) is not 10 divisions in whole points a column" %
                        (nr_pt, xincr))
    if failures:
        return failures, ""
    per_column = nr_pt // COLUMNS

    trace, marker = colours(trace_text), colours(marker_text)
    background = (0, 0, 0)
    trace.discard(background)
    if not trace or not marker or trace & marker:
        return ["channel 1's trace colours %s and marker colour %s cannot be told apart" %
                (sorted(trace), sorted(marker))], ""
    im = Image.open(png).convert("RGB")
    width, height = im.size
    px = im.load()

    # The graticule: its frame is the longest run of one colour along a row, at the
    # top and at the bottom of the waveform window.
    def longest_run(y):
        best, run, last = 0, 0, None
        for x in range(width):
            p = px[x, y]
            run = run + 1 if p == last else 1
            last = p
            if p != background and p not in trace:
                best = max(best, run)
        return best

    frame_rows = [y for y in range(height) if longest_run(y) >= COLUMNS]
    if len(frame_rows) < 2:
        return ["no graticule frame on the screen (rows %s)" % frame_rows], ""
    top, bottom = frame_rows[0], frame_rows[-1]
    rows_per_div = (bottom - top) / DIVISIONS_UP
    centre = (top + bottom) / 2
    frame_colour = px[width // 2, top]
    left = next(x for x in range(width) if px[x, top] == frame_colour)
    right = max(x for x in range(width) if px[x, top] == frame_colour)
    # 50 rows and columns a division, the waveform window's 500 columns from column 24.
    if (top, bottom, left, right) != (42, 442, 24, 524):
        failures.append("the graticule's frame spans rows %d-%d and columns %d-%d, not rows 42-442 and "
                        "columns 24-524" % (top, bottom, left, right))

    def expected_row(code):
        volts = (code - yoff) * ymult + yzero
        return centre - volts / VOLTS_PER_DIV * rows_per_div   # position and offset 0

    # The ground marker: channel 1's marker colour in the left margin.
    marker_rows = [y for y in range(top, bottom + 1) for x in range(LEFT_MARGIN) if px[x, y] in marker]
    if not marker_rows:
        return ["no ground marker of channel 1 left of the graticule"], ""
    marker_row = (min(marker_rows) + max(marker_rows)) / 2
    if abs(marker_row - centre) > 1:
        failures.append("the ground marker is centred on row %g (rows %d-%d), 0 V is row %g" %
                        (marker_row, min(marker_rows), max(marker_rows), centre))

    # Per column: the trace's rows seen, and how far hidden pixels may extend them.
    seen, shown_spans, hidden, worst, worst_at = [], [], [], 0.0, None
    for k in range(COLUMNS):
        x = left + k
        rows = [y for y in range(top, bottom + 1) if px[x, y] in trace]
        first = codes[k * per_column:(k + 1) * per_column]
        wanted = [expected_row(c) for c in first]
        if k > 0:
            wanted.append(expected_row(codes[k * per_column - 1]))
        low, high = min(wanted), max(wanted)   # the rows' numbers: low is the top
        if not rows:
            # Only where something drawn over the trace covers the whole span.
            if all(px[x, y] not in trace and px[x, y] != background for y in range(int(low), int(high) + 1)):
                hidden.append(x)
            else:
                failures.append("column %d shows no trace (rows %.1f-%.1f expected)" % (x, low, high))
            seen.append(None)
            continue
        shown_top, shown_bottom = min(rows), max(rows)
        reach_top, reach_bottom = shown_top, shown_bottom
        while reach_top > top and px[x, reach_top - 1] not in trace and px[x, reach_top - 1] != background:
            reach_top -= 1
        while reach_bottom < bottom and px[x, reach_bottom + 1] not in trace and \
                px[x, reach_bottom + 1] != background:
            reach_bottom += 1
        # The shown span lies inside the expected one, the expected inside what may be there.
        off = round(max(low - shown_top, shown_bottom - high, reach_top - low, high - reach_bottom, 0), 6)
        if off > worst:
            worst, worst_at = off, (x, shown_top, shown_bottom, low, high)
        if off > 1:
            failures.append("column %d: trace rows %d-%d, the record's points give rows %.1f-%.1f" %
                            (x, shown_top, shown_bottom, low, high))
        seen.append((reach_top, reach_bottom))
        shown_spans.append((k, shown_top, shown_bottom))

    breaks = [left + k for k in range(1, COLUMNS) if seen[k] and seen[k - 1] and
              (seen[k][0] > seen[k - 1][1] + 1 or seen[k - 1][0] > seen[k][1] + 1)]
    if breaks:
        failures.append("the trace breaks between columns %s" % breaks[:10])

    # The sine's top and bottom: the median over its periods of each period's
    # extremes (a single point's noise moves the extreme of all by a code or two).
    per_period = PERIOD / (SECONDS_PER_DIV * DIVISIONS_ACROSS / COLUMNS)
    tops, bottoms = [], []
    for p in range(int(COLUMNS / per_period)):
        inside = [s for s in shown_spans if p * per_period <= s[0] < (p + 1) * per_period]
        if inside:
            tops.append(min(s[1] for s in inside))
            bottoms.append(max(s[2] for s in inside))
    if not tops:
        return failures + ["no trace on the screen"], ""
    crest, trough = sorted(tops)[len(tops) // 2], sorted(bottoms)[len(bottoms) // 2]
    swing = AMPLITUDE / VOLTS_PER_DIV * rows_per_div
    if abs(crest - (marker_row - swing)) > 2 + 1e-9 or abs(trough - (marker_row + swing)) > 2 + 1e-9:
        failures.append("the sine's periods reach rows %d and %d (median), %g rows either side of the marker's "
                        "row %g would be %g and %g" % (crest, trough, swing, marker_row, marker_row - swing,
                                                        marker_row + swing))
    summary = ("graticule rows %d-%d (centre %g, %g rows a division), %d points a column; marker row %g; "
               "worst column deviation %.2f rows%s; columns hidden under the graticule: %s; sine rows %d-%d "
               "(periods' median), %d-%d (all)" %
               (top, bottom, centre, rows_per_div, per_column, marker_row, worst,
                " (column %d: shown %d-%d, expected %.1f-%.1f)" % worst_at if worst_at else "",
                hidden or "none", crest, trough, min(s[1] for s in shown_spans), max(s[2] for s in shown_spans)))
    return failures, summary


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "acquire":
        return acquire(int(sys.argv[2]), sys.argv[3])
    if len(sys.argv) == 6 and sys.argv[1] == "check":
        failures, summary = check(*sys.argv[2:6])
        for f in failures[:20]:
            print("FAIL " + f)
        if len(failures) > 20:
            print("FAIL ... %d failures in all" % len(failures))
        print(("ok " if not failures else "measured: ") + summary)
        return 1 if failures else 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
