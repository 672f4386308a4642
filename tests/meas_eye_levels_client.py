#!/usr/bin/python3
"""The eye levels of channel 1's pixel map as a remote user reads them over the
GPIB port through PyVISA, the source's signal type a pulse:
- PTOP lies above PBASe, and both inside the vertical span of the map's lit rows
  (the shell's line "mathmeasDbgPixmapRows: slot 1 rows LOW HIGH scale S offset
  O": row r, 0 at the bottom, shows O + S * (199 - r)), widened by a row;
- EXTINCTRATIO answers no value (9.9E37) with event 2229 ("Negative Clipping")
  when PBASe lies more than a row below zero;
- EYEHeight, not offered for a pulse's pixel map, answers no value with event
  2225 ("No waveform to measure").

Usage: meas_eye_levels_client.py PORT ROWS-LINE
Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import re
import sys

from curve_client_lib import events, open_port

NO_VALUE = 9.9e37


def main():
    port = int(sys.argv[1])
    m = re.search(r"rows (-?\d+) (-?\d+) scale (\S+) offset (\S+)", sys.argv[2])
    low, high, scale, offset = int(m.group(1)), int(m.group(2)), float(m.group(3)), float(m.group(4))
    value = lambda r: offset + scale * (199 - r)
    row = abs(scale)
    bottom, top = sorted((value(low), value(high)))
    inst = open_port(port)
    try:
        inst.write(":HEADer OFF;:MEASUrement:IMMed:SOUrce1 CH1;:MEASUrement:IMMed:SOUrce1:SIGType PULse")
        inst.query("*OPC?")

        def measure(kind):
            inst.write("*CLS;:MEASUrement:IMMed:TYPe %s" % kind)
            return float(inst.query(":MEASUrement:IMMed:VALue?").strip())

        ptop = measure("PTOP")
        topEvents = events(inst)
        pbase = measure("PBASe")
        baseEvents = events(inst)
        report = ["lit rows %d..%d (%.4g..%.4g)" % (low, high, bottom, top), "PTOP %.6g" % ptop,
                  "PBASe %.6g" % pbase]
        if not (bottom - row <= pbase < ptop <= top + row):
            raise RuntimeError("PTOP %.6g (events %s) and PBASe %.6g (events %s) are not ordered inside the "
                               "lit span %.6g..%.6g" % (ptop, topEvents, pbase, baseEvents, bottom, top))
        ratio = measure("EXTINCTRATIO")
        seen = events(inst)
        if pbase < -row:
            if ratio != NO_VALUE or not any(e.startswith('2229,') for e in seen):
                raise RuntimeError("EXTINCTRATIO with PBASe %.6g is %s with events %s, not 9.9E37 and 2229"
                                   % (pbase, ratio, seen))
        elif not ratio >= 1.0:
            raise RuntimeError("EXTINCTRATIO with PBASe %.6g is %s" % (pbase, ratio))
        report.append("EXTINCTRATIO %s %s" % (ratio, "; ".join(seen)))
        height = measure("EYEHeight")
        seen = events(inst)
        if height != NO_VALUE or not any(e.startswith('2225,') for e in seen):
            raise RuntimeError("EYEHeight of a pulse's map is %s with events %s, not 9.9E37 and 2225"
                               % (height, seen))
        report.append("EYEHeight %s %s" % (height, "; ".join(seen)))
        print("ok " + ", ".join(report), flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
