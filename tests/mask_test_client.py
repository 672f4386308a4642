#!/usr/bin/python3
"""The mask test as a controller program drives it through PyVISA (pyvisa-py back
end), one step a call.

Usage: mask_test_client.py PORT STEP
  whole   one segment over the whole screen; a single sequence of channel 1 saved
          twice into REF1 (shown first, so that the save fills it), counted on
          REF1: after each save the hits of the mask and of segment 1 equal REF1's
          samples with a value on the 500 columns, counted here from its preamble
          and points. Prints "hits N", "top VOLTS" (the highest sample) and
          "div VOLTS" (channel 1's scale).
  above   one segment a division and more above channel 1's highest sample (read from
          a single sequence at 1 V/div); the record
          saved into REF1 counts no hit there. Prints "top VOLTS" and "bottom VOLTS"
          (the segment's lower edge)
  test EXPECT  channel 1 as the source, 20 waveforms a test, threshold 3: the test
          ends with EXPECT (FAILED or PASSED) and acquisitions stopped; prints
          "waveforms N", "failures N", "violations N", "tests N", "hits N"
Exits 0, else prints what went wrong and exits 1.
"""
import struct
import sys
import time

from curve_client_lib import read_record, run_step, single_sequence

BEYOND = 1000000
COLUMNS = 500
DIVISIONS = 10


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def events(inst):
    inst.query("*ESR?")
    codes = []
    while True:
        code = int(inst.query(":EVMsg?").split(",")[0])
        if code == 0:
            return codes
        codes.append(code)


def wait_for(inst, query, accept, what, seconds=60):
    deadline = time.monotonic() + seconds
    while True:
        answer = inst.query(query).strip()
        if accept(answer):
            return answer
        check(time.monotonic() < deadline, "%s: %s answered %s" % (what, query, answer))
        time.sleep(0.1)


def segment(inst, points):
    inst.write(":MASK:STANdard USERMask;:MASK:SEG1:POINTS " + ",".join("%.6g" % p for p in points))
    check(inst.query("*OPC?").strip() == "1", "the segment was not taken")


def preamble(inst, source):
    inst.write(":DATa:SOUrce %s" % source)
    return inst.query(":WFMOutpre?").strip().split(";")


def on_screen(ref, pre):
    """REF1's samples inside the whole-screen segment (which reaches beyond every edge):
    those on the 500 columns (each sample's time from the record's start against ten
    divisions of the reference's time base, from its identification string
    "... 1000.0ns/div ...") that hold a value: not the codes at either end of the range
    (beyond it, clipped) nor the null code."""
    xincr, ymult, yoff, yzero = float(pre[9]), float(pre[13]), float(pre[14]), float(pre[15])
    per_div = [f for f in pre[5].strip('"').split(", ") if f.endswith("s/div")][-1][:-len("/div")]
    units = {"ps": 1e-12, "ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    unit = next(u for u in sorted(units, key=len, reverse=True) if per_div.endswith(u))
    width = float(per_div[:-len(unit)]) * units[unit] * DIVISIONS
    codes = [round((v - yzero) / ymult + yoff) for v in ref["volts"]]
    return sum(1 for k, c in enumerate(codes) if 0 <= int(k * xincr / width * COLUMNS) < COLUMNS and -32767 < c < 32767)


def hits(inst):
    return int(inst.query(":MASK:COUNt:HITS?")), int(inst.query(":MASK:COUNt:SEG1:HITS?"))


def whole(inst):
    inst.write(":HEADer OFF;*CLS;:SELect:CH1 ON;:MASK:COUNt:STATE OFF;:MASK:TESt:STATE OFF")
    # REF1 is filled by the save only while it is shown: a first curve shows it.
    zeros = struct.pack(">1000h", *([0] * 1000))
    inst.write(":DATa:DESTination REF1;:DATa:STARt 1;:WFMInpre:ENCdg BIN;:WFMInpre:BYT_Or MSB;:WFMInpre:PT_Fmt Y;"
               ":WFMInpre:XINcr 1E-6;:WFMInpre:NR_Pt 1000;:WFMInpre:BN_Fmt RI;:WFMInpre:BYT_Nr 2;:WFMInpre:YMUlt 0.01")
    inst.write_raw(b":CURVe #42000" + zeros + b"\n")
    check(inst.query("*OPC?").strip() == "1", "the first curve into REF1 did not complete")
    inst.write(":SELect:REF1 ON")
    wait_for(inst, ":SELect:REF1?", lambda a: a == "1", "REF1 is not shown")
    # The user mask (its selection sets the instrument up) before the record is taken.
    segment(inst, [-BEYOND, BEYOND, BEYOND, BEYOND, BEYOND, -BEYOND, -BEYOND, -BEYOND])
    # The user mask's time base is slow: some periods of the input a screen instead.
    # Its vertical scale is channel 1's when the editor made it (0.1 V/div at
    # power-up): 1 V/div keeps the whole record on the screen.
    inst.write(":HORizontal:MAIn:SCAle 1E-6;:CH1:SCAle 1")
    # Without highlighting, a test or autofit the display applies no trace to the mask.
    inst.write(":MASK:SOUrce REF1;:MASK:DISplay ON;:MASK:HIGHLIGHTHits ON;:MASK:COUNt:STATE ON")
    check(inst.query("*OPC?").strip() == "1", "the count settings were not taken")
    single_sequence(inst)
    channel = read_record(inst, "CH1")
    # Saved twice: the new data is applied to the mask each time, from zero.
    for save in (1, 2):
        inst.write(":SAVe:WAVEform CH1,REF1")
        check(inst.query("*OPC?").strip() == "1", "the save into REF1 did not complete")
        check(events(inst) == [], "the save into REF1 raised events")
        ref = read_record(inst, "REF1", False)
        check(len(ref["volts"]) == len(channel["volts"]), "REF1 holds %d points, CH1 %d" %
              (len(ref["volts"]), len(channel["volts"])))
        # Compared on the screen, in divisions (each at its own scale and position).
        ref_scale, ch_scale = float(inst.query(":REF1:SCAle?")), float(inst.query(":CH1:SCAle?"))
        ref_pos, ch_pos = float(inst.query(":REF1:POSition?")), float(inst.query(":CH1:POSition?"))
        worst = max(abs((r / ref_scale + ref_pos) - (c / ch_scale + ch_pos))
                    for r, c in zip(ref["volts"], channel["volts"]) if abs(c / ch_scale + ch_pos) < 5)
        check(worst <= channel["level"] / ch_scale + ref["code"] / ref_scale + 1e-9,
              "REF1 does not show channel 1's record: %g divisions apart" % worst)
        expected = on_screen(ref, preamble(inst, "REF1"))
        check(expected > 0, "no sample of REF1 on the screen")
        deadline = time.monotonic() + 60
        while hits(inst) != (expected, expected):
            check(time.monotonic() < deadline, "save %d: REF1 counted %s hits, not %d (its samples on the screen)" %
                  (save, hits(inst), expected))
            time.sleep(0.2)
        time.sleep(1.0)
        check(hits(inst) == (expected, expected), "REF1's count grew past one record: %s" % (hits(inst),))
    print("hits %d" % expected)
    print("top %.6g" % max(channel["volts"]))
    print("div %s" % inst.query(":CH1:SCAle?").strip())


def above(inst):
    # At 1 V/div the input's sine spans about a division and a
    # half, so a segment above it stays on the screen.
    inst.write(":MASK:TESt:STATE OFF;:MASK:COUNt:STATE OFF;:SELect:REF1 OFF;:MASK:SOUrce CH1;"
               ":CH1:SCAle 1;:CH1:POSition 0;:CH1:OFFSet 0")
    check(inst.query("*OPC?").strip() == "1", "the channel settings were not taken")
    single_sequence(inst)
    record = read_record(inst, "CH1")
    scale = float(inst.query(":CH1:SCAle?"))
    top = max(record["volts"])
    bottom = top + scale
    check(bottom + scale < DIVISIONS / 2 * scale, "channel 1 reaches %g V at %g V/div: no room above it" % (top, scale))
    segment(inst, [-BEYOND, bottom, -BEYOND, BEYOND, BEYOND, BEYOND, BEYOND, bottom])
    # The record saved into REF1 (shown) and counted there: nothing inside.
    inst.write(":SELect:REF1 ON;:SAVe:WAVEform CH1,REF1")
    check(inst.query("*OPC?").strip() == "1", "the save into REF1 did not complete")
    inst.write(":MASK:SOUrce REF1;:MASK:COUNt:STATE ON")
    check(inst.query("*OPC?").strip() == "1", "the count settings were not taken")
    time.sleep(1.5)
    check(hits(inst) == (0, 0), "REF1 counted %s hits in a segment above it" % (hits(inst),))
    print("top %.6g" % top)
    print("bottom %.6g" % bottom)


def test(inst, expect):
    inst.write(":MASK:SOUrce CH1;:SELect:REF1 OFF;:MASK:COUNt:STATE ON;:ACQuire:STOPAfter RUNSTop;"
               ":ACQuire:STATE RUN")
    inst.write(":MASK:TESt:WAVEform 20;:MASK:TESt:THReshold 3;:MASK:TESt:DELay 0;:MASK:TESt:REPeat OFF;"
               ":MASK:TESt:STATE ON")
    check(inst.query("*OPC?").strip() == "1", "the test settings were not taken")
    def counts():
        return ", ".join("%s %s" % (name, inst.query(":MASK:COUNt:%s?" % name).strip())
                         for name in ("WAVEFORMS", "FAILURES", "VIOLATIONS", "HITS")) + \
            ", acquisitions %s" % inst.query(":ACQuire:NUMACq?").strip()
    try:
        status = wait_for(inst, ":MASK:TESt:STATUS?", lambda a: a in ("PASSED", "FAILED"), "the test did not end", 120)
    except AssertionError as e:
        raise AssertionError("%s (%s)" % (e, counts()))
    counts = counts()
    check(status == expect, "the test ended %s, not %s (%s)" % (status, expect, counts))
    wait_for(inst, ":ACQuire:STATE?", lambda a: a == "0", "acquisitions did not stop at the end of the test")
    for name in ("WAVEFORMS", "FAILURES", "VIOLATIONS", "TESTS", "HITS"):
        print("%s %s" % (name.lower(), inst.query(":MASK:COUNt:%s?" % name).strip()))
    inst.write(":MASK:TESt:STATE OFF")


if __name__ == "__main__":
    sys.exit(run_step({"whole": whole, "above": above, "test": test}, sys.argv))
