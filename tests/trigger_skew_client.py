#!/usr/bin/python3
"""The trigger source's time skew in channel 1's record, as a remote user reads it:
the board's input (a sine of 1 us on every channel, in phase) has no path delays, so
the skew the instrument takes off the trigger position for its source moves the
record against the input by exactly that skew. For each case: single sequences on
an edge trigger (rising, 0 V), :WFMOutpre? and :CURVe? of channel 1 at 0.2 V/div and
1 us/div, and the fitted sine's rising crossing nearest t = 0 (waveform_truth_client's
fit), averaged over SEQUENCES sequences.

The reference is the main event's skew of a source: its path constant (channel 1:
0, channel 2: 17 ps) less the time skew of that channel's gain range (50 mV/div: 0,
0.2 V/div: 205 ps, 1 V/div: 197 ps), plus the edge path's common term. A larger
skew puts the trigger point later on the input: the crossing moves by minus the
difference of the two skews. Each comparison must hold within TOLERANCE.

Usage: trigger_skew_client.py PORT
Prints one line per case and per comparison; exits 1 when a comparison fails.
"""
import sys

import pyvisa

from waveform_truth_client import BOTTOM, TOP, fit, single_sequence

SEQUENCES = 4
TOLERANCE = 70e-12

# Main-event skew of a source by channel and its gain range, without the common term.
PATH = {"CH1": 0.0, "CH2": 1.7e-11}
RANGE_SKEW = {"0.05": 0.0, "0.2": 2.05e-10, "1.0": 1.97e-10}

# name: trigger source, channel 2's volts/div (channel 1 stays at 0.2 V/div)
CASES = {
    "CH1": ("CH1", "0.05"),
    "CH2 at 50 mV/div": ("CH2", "0.05"),
    "CH2 at 1 V/div": ("CH2", "1.0"),
}
COMPARISONS = [("CH1", "CH2 at 50 mV/div"), ("CH2 at 50 mV/div", "CH2 at 1 V/div")]


def skew(case):
    source, ch2 = CASES[case]
    scale = "0.2" if source == "CH1" else ch2
    return PATH[source] - RANGE_SKEW[scale]


def crossing(inst, case):
    source, ch2 = CASES[case]
    inst.write(":TRIGger:A:EDGE:SOUrce %s;:TRIGger:A:EDGE:SLOpe RISe;:TRIGger:A:LEVel 0" % source)
    inst.write(":CH1:SCAle 0.2;:CH2:SCAle %s;:HORizontal:MAIn:SCAle 1E-6" % ch2)
    inst.query("*OPC?")
    found = []
    for _ in range(SEQUENCES):
        single_sequence(inst)
        pre = inst.query(":WFMOutpre?").strip().split(";")
        codes = [int(c) for c in inst.query(":CURVe?").strip().split(",")]
        xincr, xzero, pt_off = float(pre[9]), float(pre[10]), float(pre[11])
        ymult, yoff, yzero = float(pre[13]), float(pre[14]), float(pre[15])
        inside = [(xzero + (i - pt_off) * xincr, (c - yoff) * ymult + yzero)
                  for i, c in enumerate(codes) if BOTTOM + 2 < c < TOP - 2]
        found.append(fit([t for t, _ in inside], [v for _, v in inside])[2])
    return sum(found) / len(found)


def main():
    port = int(sys.argv[1])
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 60000
    failed = 0
    try:
        inst.write(":HEADer OFF;*CLS;:SELect:CH1 ON;:SELect:CH2 OFF;:SELect:CH3 OFF;:SELect:CH4 OFF")
        inst.write(":ACQuire:STOPAfter SEQuence;:ACQuire:MODe SAMple")
        inst.write(":DATa:SOUrce CH1;:DATa:ENCdg ASCIi;:DATa:WIDth 1;:DATa:STARt 1;:DATa:STOP 10000000")
        at = {}
        for case in CASES:
            at[case] = crossing(inst, case)
            print("%s: crossing at %.3f ns" % (case, at[case] * 1e9), flush=True)
        for a, b in COMPARISONS:
            moved = at[b] - at[a]
            expected = -(skew(b) - skew(a))
            verdict = "ok" if abs(moved - expected) <= TOLERANCE else "FAIL"
            failed += verdict == "FAIL"
            print("%s %s -> %s: the crossing moved %.3f ns, the skews say %.3f ns" %
                  (verdict, a, b, moved * 1e9, expected * 1e9), flush=True)
    finally:
        inst.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
