#!/usr/bin/python3
"""Curves written into references through PyVISA (pyvisa-py back end), as a
controller program would: a binary curve holding line feeds into reference 1,
the allocation query before and after the reference is switched on, and a curve
refused for its 8-byte preamble with the rest of its message.

Usage: waveform_cmds_client.py PORT STEP
  reference  the curve into REF1 (1000 points, RI, MSB, 2 bytes)
  allocate   :ALLOcate:WAVEform:REF1? off, then on (switched through the service group)
  refused    :WFMInpre:BYT_Nr 8 and a curve into REF4
  numbers    an ASCII curve into REF2 whose 280th number is malformed
Prints the values sent (reference) and "ok STEP"; exits 0, else prints what went
wrong and exits 1.
"""
import sys
import time

import pyvisa

SERVICE = ":PASSWord MELVOK;:PARAMeter:ELEMent #H3C8070,%d,#H268004"   # wfmMgr_state[i] := ON
PREAMBLE = (":WFMInpre:ENCdg BIN;:WFMInpre:BN_Fmt RI;:WFMInpre:BYT_Or MSB;:WFMInpre:BYT_Nr 2;"
            ":WFMInpre:PT_Fmt Y;:WFMInpre:XINcr 1E-6;:WFMInpre:YMUlt 0.01;:WFMInpre:NR_Pt 1000")


def resource(port):
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 30000
    inst.write(":HEADer OFF;*CLS")
    return inst


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def events(inst):
    """The queued event codes, oldest first."""
    codes = []
    while True:
        event = inst.query(":EVMsg?").strip()
        code = int(event.split(",")[0])
        if code == 0:
            return codes
        codes.append(code)


def reference(inst):
    values = [((k * 37) % 2000) - 1000 for k in range(1000)]
    for k in range(0, 1000, 100):
        values[k] = 0x0A0A   # line feeds inside the block
    inst.write(":DATa:DESTination REF1;:DATa:STARt 1;" + PREAMBLE)
    inst.write_binary_values(":CURVe ", values, datatype="h", is_big_endian=True)
    check(events(inst) == [], "the curve into REF1 raised events")
    print(" ".join(str(v) for v in values))


def allocate(inst):
    check(inst.query(":ALLOcate:WAVEform:REF1?").strip() == "0", "REF1 off is allocated")
    inst.write(SERVICE % 8)
    deadline = time.monotonic() + 30
    while True:
        answer = int(inst.query(":ALLOcate:WAVEform:REF1?"))
        if answer != 0:
            break
        check(time.monotonic() < deadline, "REF1 did not come on")
    print("= %d" % answer)
    check(events(inst) == [], "the allocation raised events")


def refused(inst):
    inst.write(":DATa:DESTination REF4;:DATa:STARt 1;" + PREAMBLE + ";:WFMInpre:BYT_Nr 8")
    # The units after the curve in the same message are dropped with it.
    inst.write_binary_values(":CURVe ", [1] * 100, datatype="q", is_big_endian=True,
                             termination=";:DATa:STARt 7\n")
    codes = events(inst)
    check(codes[:1] == [533], "8 bytes a point: events %s" % codes)
    check(inst.query(":DATa:STARt?").strip() == "1", "the rest of the refused message was run")


def numbers(inst):
    inst.write(":DATa:DESTination REF2;:DATa:STARt 1;" + PREAMBLE.replace("ENCdg BIN", "ENCdg ASC") +
               ";:WFMInpre:NR_Pt 300")
    values = [str(k) for k in range(1, 301)]
    values[279] = "2x"
    # More than one step of numbers: the bad one is met by the reader, not the parser.
    inst.write(":CURVe " + ",".join(values) + ";:DATa:STARt 7")
    codes = events(inst)
    check(codes[:1] == [121], "a malformed number: events %s" % codes)
    check(inst.query(":DATa:STARt?").strip() == "1", "the rest of the message was run")


def main():
    port, step = int(sys.argv[1]), sys.argv[2]
    inst = resource(port)
    try:
        {"reference": reference, "allocate": allocate, "refused": refused, "numbers": numbers}[step](inst)
    except Exception as e:
        print("FAIL %s: %s: %s" % (step, type(e).__name__, e))
        return 1
    finally:
        inst.close()
    print("ok " + step)
    return 0


if __name__ == "__main__":
    sys.exit(main())
