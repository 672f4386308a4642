#!/usr/bin/python3
"""Curves into a reference through PyVISA (pyvisa-py back end), as a controller
program would, and the reference's curve read back.

Usage: ref_wfm_activation_client.py PORT STEP REF [ARGS]
  send REF FORM NAME OUT  the curve NAME ("first", "second" or "third", 1000 points)
                          into REF (REF1-REF4) in the form FORM: "int" 2-byte
                          signed integers, "float" 4-byte floating point, most
                          significant byte first; then REF on. The bytes sent go
                          to OUT
  unstored REF FORM NAME  the curve into REF, waiting only for the command to end
                          (its file cannot be written: the error is the instrument's)
  off-on REF              REF off, then on again
  read REF FORM OUT [N]   REF's first N points (the whole record without N) by
                          :DATa:SOUrce REF;:CURVe? in FORM, the block's data bytes
                          as they came, into OUT
Exits 0, else prints what went wrong and exits 1.
"""
import struct
import sys
import time

import pyvisa

PREAMBLE = (":WFMInpre:ENCdg BIN;:WFMInpre:BYT_Or MSB;:WFMInpre:PT_Fmt Y;:WFMInpre:XINcr 1E-6;"
            ":WFMInpre:NR_Pt 1000")
POINTS = 1000
# Per form: the input preamble's own part, the output encoding and width, the
# struct code of a point.
FORMS = {
    "int": (":WFMInpre:BN_Fmt RI;:WFMInpre:BYT_Nr 2;:WFMInpre:YMUlt 0.01", "RIBinary", 2, "h"),
    "float": (":WFMInpre:BN_Fmt FP;:WFMInpre:BYT_Nr 4;:WFMInpre:YMUlt 1", "FPBinary", 4, "f"),
}


def values(form, name):
    step = {"first": 37, "second": 53, "third": 71}[name]
    shift = {"first": 0, "second": 300, "third": -500}[name]
    ints = [((k * step) % 2000) - 1000 + shift for k in range(POINTS)]
    return ints if form == "int" else [v / 64.0 for v in ints]


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def events(inst):
    """The queued event codes, oldest first."""
    codes = []
    while True:
        code = int(inst.query(":EVMsg?").split(",")[0])
        if code == 0:
            return codes
        codes.append(code)


def shown(inst, ref, on):
    deadline = time.monotonic() + 30
    while inst.query(":SELect:%s?" % ref).strip() != ("1" if on else "0"):
        check(time.monotonic() < deadline, "%s did not turn %s" % (ref, "on" if on else "off"))


def send_curve(inst, ref, form, name):
    data = struct.pack(">%d%s" % (POINTS, FORMS[form][3]), *values(form, name))
    inst.write(":DATa:DESTination %s;:DATa:STARt 1;%s;%s" % (ref, PREAMBLE, FORMS[form][0]))
    inst.write_raw(b":CURVe #%d%d" % (len(str(len(data))), len(data)) + data + b"\n")
    check(inst.query("*OPC?").strip() == "1", "the curve %s into %s did not complete" % (name, ref))
    return data


def send(inst, ref, form, name, out):
    data = send_curve(inst, ref, form, name)
    check(events(inst) == [], "the curve %s into %s raised events" % (name, ref))
    inst.write(":SELect:%s ON" % ref)
    shown(inst, ref, True)
    check(events(inst) == [], "%s on raised events" % ref)
    with open(out, "wb") as f:
        f.write(data)


def off_on(inst, ref):
    inst.write(":SELect:%s OFF" % ref)
    shown(inst, ref, False)
    inst.write(":SELect:%s ON" % ref)
    shown(inst, ref, True)
    check(events(inst) == [], "%s off and on raised events" % ref)


def read(inst, ref, form, out, points="10000000"):
    _, encoding, width, _ = FORMS[form]
    inst.write(":DATa:SOUrce %s;:DATa:ENCdg %s;:DATa:WIDth %d;:DATa:STARt 1;:DATa:STOP %d" %
               (ref, encoding, width, int(points)))
    # The block's bytes as they came: one unsigned byte an item.
    body = inst.query_binary_values(":CURVe?", datatype="B", container=bytes)
    check(events(inst) == [], "the curve query raised events")
    with open(out, "wb") as f:
        f.write(body)


def main():
    port, step = int(sys.argv[1]), sys.argv[2]
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 30000
    try:
        inst.write(":HEADer OFF;*CLS")
        if step == "send":
            send(inst, *sys.argv[3:7])
        elif step == "unstored":
            send_curve(inst, *sys.argv[3:6])
        elif step == "off-on":
            off_on(inst, sys.argv[3])
        elif step == "read":
            read(inst, *sys.argv[3:7])
        else:
            print("unknown step " + step)
            return 1
    except Exception as e:   # an assertion, a time-out, a refused connection
        print("FAIL %s: %s: %s" % (step, type(e).__name__, e))
        return 1
    finally:
        inst.close()
    print("ok " + step)
    return 0


if __name__ == "__main__":
    sys.exit(main())
