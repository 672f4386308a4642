#!/usr/bin/python3
"""The waveform command group driven through PyVISA (pyvisa-py back end) as a
controller program would: curves of channel 1 in every encoding, a point range,
the identification, a curve written into reference 1 and read back, the refused
8-byte preamble and the waveform query over two sources.

Usage: waveform_cmds_client.py PORT STEP
  acquire   switch channel 1 on, wait for a curve that is not flat, stop
  curves    channel 1's record in each encoding and a point range
  reference a curve into REF1, REF1 on, read back; the 8-byte preamble refused
  wavfrm    :WAVFrm? over CH1 and REF1
Prints "ok STEP" and exits 0, else prints what went wrong and exits 1.
"""
import sys
import time

import pyvisa

SERVICE = ":PASSWord MELVOK;:PARAMeter:ELEMent #H3C8070,%d,#H268004"   # wfmMgr_state[i] := ON


def resource(port):
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 30000
    inst.write(":HEADer OFF")
    return inst


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def no_events(inst, where):
    event = inst.query(":EVMsg?").strip()
    check(event.startswith("0,"), "%s: event %s" % (where, event))


def block(raw):
    """The data bytes of a definite block answer."""
    check(raw[:1] == b"#", "no block: %r" % raw[:20])
    digits = int(raw[1:2])
    length = int(raw[2:2 + digits])
    return raw[2 + digits:2 + digits + length]


def whole_record(inst):
    inst.write(":DATa:SOUrce CH1;:DATa:ENCdg RIBinary;:DATa:WIDth 2;:DATa:STARt 1;:DATa:STOP 10000000")
    return inst.query_binary_values(":CURVe?", datatype="h", is_big_endian=True)


def acquire(inst):
    inst.write(SERVICE % 0)
    inst.write(":ACQuire:STATE RUN")
    deadline = time.monotonic() + 60
    while True:
        points = whole_record(inst)
        if len(set(points)) > 1:
            break
        check(time.monotonic() < deadline, "channel 1 gave no curve that is not flat")
    inst.write(":ACQuire:STATE STOP")
    # Wait until the stop is applied, so the record no longer changes.
    deadline = time.monotonic() + 30
    while inst.query(":ACQuire:STATE?").strip() not in ("0", "STOP", "OFF"):
        check(time.monotonic() < deadline, "the acquisition did not stop")
    no_events(inst, "acquire")


def curves(inst):
    points = whole_record(inst)
    nr_pt = int(inst.query(":WFMOutpre:NR_Pt?"))
    check(len(points) == nr_pt, "%d points, NR_Pt %d" % (len(points), nr_pt))
    check(len(set(points)) > 1, "all points equal")
    again = whole_record(inst)
    check(again == points, "the stopped record changed between two queries")

    # RPBinary width 1: the high byte of each point with its top bit flipped.
    inst.write(":DATa:ENCdg RPBinary;:DATa:WIDth 1")
    inst.write(":CURVe?")
    rp = block(inst.read_raw())
    check(len(rp) == len(points), "RPBinary width 1: %d bytes" % len(rp))
    check(all(b == ((p >> 8) & 0xFF) ^ 0x80 for b, p in zip(rp, points)), "RPBinary width 1 differs")

    # SRIbinary width 2: the same values least significant byte first.
    inst.write(":DATa:ENCdg SRIbinary;:DATa:WIDth 2")
    sri = inst.query_binary_values(":CURVe?", datatype="h", is_big_endian=False)
    check(list(sri) == list(points), "SRIbinary width 2 differs")

    # ASCIi width 2: the same integers as text.
    inst.write(":DATa:ENCdg ASCIi;:DATa:WIDth 2")
    text = inst.query_ascii_values(":CURVe?", converter="d")
    check(list(text) == list(points), "ASCIi width 2 differs")

    # Points 11-20, either way round.
    inst.write(":DATa:ENCdg RIBinary;:DATa:WIDth 2;:DATa:STARt 11;:DATa:STOP 20")
    part = inst.query_binary_values(":CURVe?", datatype="h", is_big_endian=True)
    check(list(part) == list(points[10:20]), "STARt 11 STOP 20: %r" % (part,))
    inst.write(":DATa:STARt 20;:DATa:STOP 11")
    swapped = inst.query_binary_values(":CURVe?", datatype="h", is_big_endian=True)
    check(list(swapped) == list(points[10:20]), "STARt 20 STOP 11: %r" % (swapped,))

    inst.write(":DATa:STARt 1;:DATa:STOP 10000000")
    wfid = inst.query(":WFMOutpre:WFId?").strip().strip('"')
    fields = [f.strip() for f in wfid.split(",")]
    check(len(fields) == 6, "WFId: %s" % wfid)
    check(fields[0] == "Ch1" and fields[1].endswith(" coupling") and fields[2].endswith("/div")
          and fields[3].endswith("/div") and fields[5].endswith(" mode"), "WFId: %s" % wfid)
    check(fields[4] == "%d points" % len(points), "WFId points: %s (record %d)" % (wfid, len(points)))
    no_events(inst, "curves")


def reference(inst):
    values = [((k * 37) % 2000) - 1000 for k in range(1000)]
    for k in range(0, 1000, 100):
        values[k] = 0x0A0A   # line feeds inside the block
    inst.write(":DATa:DESTination REF1;:DATa:STARt 1")
    inst.write(":WFMInpre:ENCdg BIN;:WFMInpre:BN_Fmt RI;:WFMInpre:BYT_Or MSB;:WFMInpre:BYT_Nr 2;"
               ":WFMInpre:NR_Pt 1000")
    inst.write_binary_values(":CURVe ", values, datatype="h", is_big_endian=True)
    no_events(inst, "curve into REF1")
    inst.write(SERVICE % 8)
    deadline = time.monotonic() + 30
    while int(inst.query(":ALLOcate:WAVEform:REF1?")) == 0:
        check(time.monotonic() < deadline, "REF1 did not come on")
    inst.write(":DATa:SOUrce REF1;:DATa:ENCdg RIBinary;:DATa:WIDth 2;:DATa:STARt 1;:DATa:STOP 1000")
    back = inst.query_binary_values(":CURVe?", datatype="h", is_big_endian=True)
    check(list(back) == values, "REF1 read back differs at %s" %
          [k for k in range(min(len(back), 1000)) if back[k] != values[k]][:5])
    inst.write(":DATa:STOP 10000000")
    length = int(inst.query(":WFMOutpre:NR_Pt?"))
    check(int(inst.query(":ALLOcate:WAVEform:REF1?")) == length,
          "allocation %s, record %d" % (inst.query(":ALLOcate:WAVEform:REF1?"), length))
    no_events(inst, "REF1 read back")

    # 8 bytes a point: 533, the rest of the message dropped, REF1 unchanged.
    inst.write(":WFMInpre:BYT_Nr 8")
    inst.write_binary_values(":CURVe ", [1] * 100, datatype="q", is_big_endian=True,
                             termination=";:DATa:STARt 7")
    event = inst.query(":EVMsg?").strip()
    check(event.startswith("533,"), "8 bytes a point: %s" % event)
    no_events(inst, "after the 533")
    check(inst.query(":DATa:STARt?").strip() == "1", "the rest of the refused message was run")
    inst.write(":WFMInpre:BYT_Nr 2;:DATa:STOP 1000")
    back = inst.query_binary_values(":CURVe?", datatype="h", is_big_endian=True)
    check(list(back) == values, "the refused curve changed REF1")


def wavfrm(inst):
    inst.write(":DATa:SOUrce CH1,REF1;:DATa:ENCdg RIBinary;:DATa:WIDth 2;:DATa:STARt 1;:DATa:STOP 10000000")
    inst.write(":WAVFrm?")
    raw = b""
    # Preamble ; block ; preamble ; block, ended by the line feed after the last block.
    blocks = []
    while len(blocks) < 2:
        chunk = inst.read_bytes(1)
        raw += chunk
        if chunk == b"#":
            digits = int(inst.read_bytes(1))
            length = int(inst.read_bytes(digits))
            blocks.append(inst.read_bytes(length))
            raw += b"<block>"
    rest = inst.read_raw()
    check(rest.endswith(b"\n"), "no end after the second curve")
    n1 = len(blocks[0]) // 2
    n2 = len(blocks[1]) // 2
    check(n1 > 0 and n2 == int(inst.query(":ALLOcate:WAVEform:REF1?")),
          "curve sizes %d, %d" % (n1, n2))
    check(raw.count(b";") >= 2, "no preambles before the curves: %r" % raw[:200])
    check(inst.query(":DATa:SOUrce?").strip() == "CH1,REF1", "the sources were not restored")
    no_events(inst, "wavfrm")


def main():
    port, step = int(sys.argv[1]), sys.argv[2]
    inst = resource(port)
    try:
        {"acquire": acquire, "curves": curves, "reference": reference, "wavfrm": wavfrm}[step](inst)
    except Exception as e:
        print("FAIL %s: %s: %s" % (step, type(e).__name__, e))
        return 1
    finally:
        inst.close()
    print("ok " + step)
    return 0


if __name__ == "__main__":
    sys.exit(main())
