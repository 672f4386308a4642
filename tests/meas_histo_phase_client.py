#!/usr/bin/python3
"""The histogram and two-source measurements a remote user reads over the GPIB
port's socket through PyVISA, on the simulated board's 1 us sine of channel 1:
- the histogram on channel 1 (the whole screen's box) accumulated over a few
  acquisitions, then acquisitions stopped: the immediate measurement of the
  histogram, TYPe HITs, equals the sum of the counts :HIStogram:DATa? answers,
  PEAKHits their largest; WAVEFORMS is a positive whole number;
- channel 1 saved into REF1, acquisitions stopped: PHAse between CH1 and REF1
  within 2 degrees of 0, DELay within one sample interval (the preamble's XINCR)
  of 0 with the low-resolution warning (event 543), and GAIN within 1 % of 1.0
  (GAIN has no keyword of :MEASUrement:IMMed:TYPe; the service port's
  :PARAMeter:ELEMent chooses it as the immediate measurement's type).
The board's channels run sines of different periods, so a record and its saved
copy are the two sources; both sources measured as pulse signals.

Usage: meas_histo_phase_client.py PORT
Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import sys
import time

from curve_client_lib import events, open_port, single_sequence


MEAS_TYPE = 0x00778270   # measMgr_type
MEAS_GAIN = 0x006F0084   # its enumerator MEASgain


def wait_acquisitions(inst, count):
    deadline = time.monotonic() + 60
    while int(float(inst.query(":ACQuire:NUMACq?").strip())) < count:
        if time.monotonic() > deadline:
            raise RuntimeError("fewer than %d acquisitions at the new settings" % count)
        time.sleep(0.05)


def measure(inst, kind):
    inst.write(":MEASUrement:IMMed:TYPe %s" % kind)
    return float(inst.query(":MEASUrement:IMMed:VALue?").strip())


def main():
    inst = open_port(int(sys.argv[1]))
    report = []
    try:
        inst.write(":HEADer OFF;:SELect:CH1 ON;:CH1:SCAle 0.5;:HORizontal:MAIn:SCAle 1E-6;"
                   ":ACQuire:STOPAfter RUNSTop;:ACQuire:STATE RUN")
        inst.query("*OPC?")
        wait_acquisitions(inst, 2)

        # ---- the histogram
        inst.write(":HIStogram:SOUrce CH1;:HIStogram:MODe VERTical;:HIStogram:BOXPcnt 0,0,100,100;"
                   ":HIStogram:STATE ON")
        inst.query("*OPC?")
        # The acquisition count may have passed any figure before the histogram
        # was on: wait for the histogram's own count of waveforms.
        inst.write(":MEASUrement:IMMed:SOUrce1 HIStogram")
        deadline = time.monotonic() + 60
        while measure(inst, "WAVEforms") < 2:
            if time.monotonic() > deadline:
                raise RuntimeError("the histogram took in fewer than 2 waveforms in 60 s")
            time.sleep(0.05)
        inst.write(":ACQuire:STATE STOP")
        inst.query("*OPC?")
        counts = [int(c) for c in inst.query(":HIStogram:DATa?").strip().split(",")]
        if sum(counts) <= 0:
            raise RuntimeError("the histogram counted nothing")
        inst.write(":MEASUrement:IMMed:SOUrce1 HIStogram")
        hits = measure(inst, "HITs")
        if hits != sum(counts):
            raise RuntimeError("HITs of the histogram is %r, its %d counts sum to %d" % (hits, len(counts), sum(counts)))
        peak = measure(inst, "PEAKHits")
        if peak != max(counts):
            raise RuntimeError("PEAKHits of the histogram is %r, its largest count %d" % (peak, max(counts)))
        waveforms = measure(inst, "WAVEforms")
        if not (waveforms >= 1 and waveforms == int(waveforms)):
            raise RuntimeError("WAVEforms of the histogram is %r" % waveforms)
        report.append("histogram HITs %d = the sum of %d counts, PEAKHits %d, WAVEforms %d" %
                      (hits, len(counts), peak, waveforms))
        inst.write(":HIStogram:STATE OFF")
        inst.query("*OPC?")

        # ---- channel 1 against its saved copy
        # A reference is shown once it holds a record, and measured while shown:
        # a first curve of zeros fills it.
        inst.write(":DATa:DESTination REF1;:DATa:STARt 1;:WFMInpre:ENCdg BIN;:WFMInpre:BYT_Or MSB;"
                   ":WFMInpre:PT_Fmt Y;:WFMInpre:XINcr 1E-6;:WFMInpre:NR_Pt 1000;:WFMInpre:BN_Fmt RI;"
                   ":WFMInpre:BYT_Nr 2;:WFMInpre:YMUlt 0.01")
        inst.write_raw(b":CURVe #42000" + bytes(2000) + b"\n")
        inst.query("*OPC?")
        inst.write(":SELect:REF1 ON")
        deadline = time.monotonic() + 30
        while inst.query(":SELect:REF1?").strip() != "1":
            if time.monotonic() > deadline:
                raise RuntimeError("REF1 is not shown")
            time.sleep(0.1)
        single_sequence(inst)
        inst.write(":SAVe:WAVEform CH1,REF1")
        if inst.query("*OPC?").strip() != "1":
            raise RuntimeError("the save into REF1 did not complete")
        inst.write(":DATa:SOUrce CH1")
        xincr = float(inst.query(":WFMOutpre?").strip().split(";")[9])
        inst.write(":MEASUrement:IMMed:SOUrce1 CH1;:MEASUrement:IMMed:SOUrce2 REF1;"
                   ":MEASUrement:IMMed:SOUrce1:SIGType PULse;:MEASUrement:IMMed:SOUrce2:SIGType PULse;"
                   ":MEASUrement:IMMed:REFLevel:METHod PERCent")
        inst.write("*CLS")
        phase, delay = measure(inst, "PHAse"), measure(inst, "DELay")
        # GAIN has no keyword of :MEASUrement:IMMed:TYPe: the service port's
        # parameter command sets the immediate measurement's type (element 0).
        inst.write(":PASSWord MELVOK;:PARAMeter:ELEMent #H%08X,0,#H%08X" % (MEAS_TYPE, MEAS_GAIN))
        chosen = inst.query(":PARAMeter:ELEMent? #H%08X,0" % MEAS_TYPE).strip()
        if int(chosen.split()[-1].replace("#H", "0x"), 0) != MEAS_GAIN:
            raise RuntimeError("the immediate measurement's type is %s, not GAIN" % chosen)
        gain = float(inst.query(":MEASUrement:IMMed:VALue?").strip())
        found = events(inst)
        if not abs(phase) <= 2.0:
            raise RuntimeError("PHAse between CH1 and its copy REF1 is %r degrees, events %s" % (phase, found))
        if not abs(delay) <= xincr:
            raise RuntimeError("DELay between CH1 and REF1 is %r s, the sample interval %r s" % (delay, xincr))
        # Under 6 samples between equally scaled records: the low-resolution warning.
        if not any(e.startswith('543,"Measurement warning, Low resolution') for e in found):
            raise RuntimeError("DELay of 0 raised the events %s, without 543" % found)
        if not abs(gain - 1.0) <= 0.01:
            raise RuntimeError("GAIn between CH1 and REF1 is %r" % gain)
        report.append("CH1/REF1 PHAse %.6g, DELay %.6g (interval %.6g), GAIn %.6g, events %s" %
                      (phase, delay, xincr, gain, found))
        print("ok " + "; ".join(report), flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s (so far: %s)" % (type(e).__name__, e, "; ".join(report)), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
