#!/usr/bin/python3
"""The immediate measurement's extremes of channel 1 as a remote user reads them
over the GPIB port's socket through PyVISA. After one single sequence (so the
record stays as it is) the client reads channel 1's curve with :WFMOutpre? and
:CURVe? and turns its codes into units with the preamble; then
:MEASUrement:IMMed:VALue? of the types MAXimum, MINImum and PK2Pk must equal
numpy.max, numpy.min and their difference of that record within one code's
vertical units (and the rounding of the answer's printed digits).

Usage: meas_immed_extremes_client.py PORT
Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import sys

import numpy
from curve_client_lib import read_record, open_port, resolution, single_sequence


def record(inst, source):
    r = read_record(inst, source)
    return numpy.array(r["volts"]), abs(r["ymult"])


def main():
    port = int(sys.argv[1])
    inst = open_port(port)
    try:
        single_sequence(inst)
        units, code = record(inst, "CH1")
        if numpy.max(units) == numpy.min(units):
            raise RuntimeError("channel 1 carries no signal to measure")
        expected = {"MAXimum": numpy.max(units), "MINImum": numpy.min(units),
                    "PK2Pk": numpy.max(units) - numpy.min(units)}
        inst.write(":MEASUrement:IMMed:SOUrce1 CH1")
        got = {}
        for kind, want in expected.items():
            inst.write(":MEASUrement:IMMed:TYPe %s" % kind)
            # One query: it answers the measurement its own start took, never the
            # type before or no value.
            answer = inst.query(":MEASUrement:IMMed:VALue?").strip()
            got[kind] = float(answer)
            if abs(got[kind] - want) > code + resolution(answer):
                raise RuntimeError("%s of channel 1 is %s, the record's %.9g (one code %.3g)" %
                                   (kind, answer, want, code))
        print("ok max %.6g min %.6g pk2pk %.6g" % (got["MAXimum"], got["MINImum"], got["PK2Pk"]), flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
