#!/usr/bin/python3
"""Curves written into references through PyVISA (pyvisa-py back end), as a
controller program would: a binary curve holding line feeds into reference 1,
the allocation query before and after the reference is switched on, and a curve
refused for its 8-byte preamble with the rest of its message.

Usage: waveform_cmds_client.py PORT STEP [DBIOS]
  reference  the curve into REF1 (1000 points, RI, MSB, 2 bytes)
  allocate   :ALLOcate:WAVEform:REF1? off, then on (switched through the service group)
  refused    :WFMInpre:BYT_Nr 8 and a curve into REF4; too many points into REF3
             and the unit after them
  numbers    an ASCII curve into REF2 whose 280th number is malformed
  curves     CH1 on, some acquisitions, stopped: its record read by :CURVe? in
             every encoding, point ranges both ways, :WFMOutpre:WFId?
  readback   REF1 (written by "reference", on since "allocate") read back, then
             written again while on and read back
  wavfrm     :WAVFrm? over CH1 and REF1, the source list kept
  histogram  a curve query after the histogram's data query
  stress     (DBIOS: the board's stream folder) the port and the pipe channel
             asking for CH1's curve at once, each answer whole
Prints the values sent (reference) and "ok STEP"; exits 0, else prints what went
wrong and exits 1.
"""
import os
import re
import select
import struct
import sys
import threading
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
    inst.query("*ESR?")   # the events become readable
    while True:
        event = inst.query(":EVMsg?").strip()
        code = int(event.split(",")[0])
        if code in (0, 1):   # none left, or only ones queued after *ESR?
            return codes
        codes.append(code)


def ref1_values():
    values = [((k * 37) % 2000) - 1000 for k in range(1000)]
    for k in range(0, 1000, 100):
        values[k] = 0x0A0A   # line feeds inside the block
    return values


def reference(inst):
    values = ref1_values()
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
    # Too many points, more than one step of the reader: the rest of the block is
    # dropped, and the units after it in the message still run.
    inst.write(":DATa:DESTination REF3;:DATa:STARt 1;" + PREAMBLE.replace("NR_Pt 1000", "NR_Pt 100"))
    inst.write_binary_values(":CURVe ", list(range(1000)), datatype="h", is_big_endian=True,
                             termination=";:DATa:STARt 7\n")
    codes = events(inst)
    check(codes[:1] == [2253], "too many points: events %s" % codes)
    check(inst.query(":DATa:STARt?").strip() == "7", "the units after the curve did not run")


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


def curve(inst, settings, datatype="h", big_endian=True):
    inst.write(settings)
    return inst.query_binary_values(":CURVe?", datatype=datatype, is_big_endian=big_endian, container=list)


def curves(inst):
    inst.write(SERVICE % 0)
    inst.write(":ACQuire:STOPAfter RUNSTop;:ACQuire:STATE RUN")
    deadline = time.monotonic() + 30
    while int(inst.query(":ACQuire:NUMACq?")) < 3:
        check(time.monotonic() < deadline, "no acquisitions")
    inst.write(":ACQuire:STATE STOP")
    whole = ":DATa:SOUrce CH1;:DATa:ENCdg %s;:DATa:WIDth %d;:DATa:STARt 1;:DATa:STOP 10000000"
    ri = curve(inst, whole % ("RIBinary", 2))
    points = int(inst.query(":WFMOutpre:NR_Pt?"))
    check(points > 0 and len(ri) == points, "%d points, NR_Pt %d" % (len(ri), points))
    check(len(set(ri)) > 1, "all points equal")
    check(curve(inst, whole % ("RIBinary", 2)) == ri, "a second query read another record")
    rp = curve(inst, whole % ("RPBinary", 1), datatype="B")
    check(rp == [((v >> 8) & 0xFF) ^ 0x80 for v in ri], "RPBinary 1 is not the high byte XOR 0x80")
    check(curve(inst, whole % ("SRIbinary", 2), big_endian=False) == ri, "SRIbinary is not the same values")
    inst.write(whole % ("ASCIi", 2))
    check(inst.query_ascii_values(":CURVe?", converter="d") == ri, "ASCIi is not the same integers")
    for start, stop in ((11, 20), (20, 11)):
        part = curve(inst, ":DATa:ENCdg RIBinary;:DATa:STARt %d;:DATa:STOP %d" % (start, stop))
        check(part == ri[10:20], "STARt %d STOP %d: %s" % (start, stop, part))
    inst.write(":DATa:STARt 1;:DATa:STOP 10000000")
    wfid = inst.query(":WFMOutpre:WFId?").strip()
    shape = r'^"?Ch1, \w+ coupling, [-0-9.]+[munpkMG]?\w*/div, [-0-9.]+[munpkMG]?\w*/div, (\d+) points, \w+ mode"?$'
    match = re.match(shape, wfid)
    check(match is not None and int(match.group(1)) == points, "WFId: %s (%d points)" % (wfid, points))
    check(events(inst) == [], "the curve queries raised events")


def readback(inst):
    values = ref1_values()
    read = curve(inst, ":DATa:SOUrce REF1;:DATa:ENCdg RIBinary;:DATa:WIDth 2;:DATa:STARt 1;:DATa:STOP 1000")
    check(read == values, "REF1 read back other values: %s" % read[:12])
    check(events(inst) == [], "the read-back raised events")
    # A curve into the reference while it is on: its slot takes the points.
    again = [-v for v in values]
    inst.write(":DATa:DESTination REF1;:DATa:STARt 1;" + PREAMBLE)
    inst.write_binary_values(":CURVe ", again, datatype="h", is_big_endian=True)
    check(events(inst) == [], "the curve into REF1 on raised events")
    read = curve(inst, ":DATa:SOUrce REF1;:DATa:ENCdg RIBinary;:DATa:WIDth 2;:DATa:STARt 1;:DATa:STOP 1000")
    check(read == again, "REF1 on read back other values: %s" % read[:12])


def wavfrm(inst):
    inst.write(":DATa:SOUrce CH1,REF1;:DATa:ENCdg RIBinary;:DATa:WIDth 2;:DATa:STARt 1;:DATa:STOP 1000")
    inst.write(":WAVFrm?")
    # Each source: its preamble, then its curve as a block (which may hold line
    # feeds); the units split by ";", the response ended by a line feed.
    texts, blocks, text = [], [], b""
    while True:
        c = inst.read_bytes(1)
        if c == b"\n":
            texts.append(text)
            break
        if c != b"#":
            text += c
            continue
        digits = int(inst.read_bytes(1))
        length = int(inst.read_bytes(digits))
        blocks.append(inst.read_bytes(length))
        texts.append(text)
        text = b""
    check(len(blocks) == 2, "%d curves after %r" % (len(blocks), texts))
    # REF1 as "readback" left it.
    check(list(struct.unpack(">1000h", blocks[1])) == [-v for v in ref1_values()], "the second curve is not REF1")
    check(b'"Ch1,' in texts[0] and b'"Ref1,' in texts[1], "the preambles do not name both sources: %r" % texts)
    check(inst.query(":DATa:SOUrce?").strip() == "CH1,REF1", "the source list changed")
    check(events(inst) == [], ":WAVFrm? raised events")


PIPE_END = "\\n\\&EOI"


def pipe_line(fd, seconds=60):
    """One answer line of the pipe channel, without its terminator."""
    data = b""
    deadline = time.monotonic() + seconds
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        check(left > 0 and select.select([fd], [], [], left)[0], "the pipe did not answer: %r" % data[-80:])
        chunk = os.read(fd, 65536 if not data else 4096)
        check(chunk, "the pipe's stream ended")
        data += chunk
    line = data.decode("latin-1").rstrip("\n")
    # The pipe ends each response with the escaped END.
    return line[:-len(PIPE_END)] if line.endswith(PIPE_END) else line


def stress(inst, dbios):
    inst.write(":DATa:SOUrce CH1;:DATa:ENCdg ASCIi;:DATa:WIDth 2;:DATa:STARt 1;:DATa:STOP 10000000")
    expected = inst.query(":CURVe?").strip()
    points = int(inst.query(":WFMOutpre:NR_Pt?"))
    check(expected.count(",") == points - 1, "the record is not whole: %d points" % (expected.count(",") + 1))
    to_board = os.open(os.path.join(dbios, "GPIBPIPE.in"), os.O_WRONLY)
    # The board makes the answer stream once the pipe has a writer.
    deadline = time.monotonic() + 30
    while not os.path.exists(os.path.join(dbios, "GPIBPIPE.out")):
        check(time.monotonic() < deadline, "the pipe made no answer stream")
        time.sleep(0.05)
    back = os.open(os.path.join(dbios, "GPIBPIPE.out"), os.O_RDONLY)
    answers = {"port": [], "pipe": []}
    failures = []

    def port_side():
        try:
            for _ in range(ROUNDS):
                answers["port"].append(inst.query(":CURVe?").strip())
        except Exception as e:   # reported by the main thread
            failures.append("port: %s" % e)

    def pipe_side():
        try:
            os.write(to_board, b":HEADer OFF\n")
            for _ in range(ROUNDS):
                os.write(to_board, b":CURVe?\n")
                answers["pipe"].append(pipe_line(back))
        except Exception as e:
            failures.append("pipe: %s" % e)

    try:
        sides = [threading.Thread(target=port_side), threading.Thread(target=pipe_side)]
        for side in sides:
            side.start()
        for side in sides:
            side.join()
    finally:
        os.close(to_board)
        os.close(back)
    check(not failures, "; ".join(failures))
    for name, got in answers.items():
        check(len(got) == ROUNDS, "%s: %d answers" % (name, len(got)))
        for k, answer in enumerate(got):
            at = next((i for i, (a, b) in enumerate(zip(answer, expected)) if a != b), min(len(answer), len(expected)))
            check(answer == expected, "%s answer %d is not the whole record: %d bytes (%d), from %d: %r, not %r" %
                  (name, k, len(answer), len(expected), at, answer[at:at + 40], expected[at:at + 40]))
    check(events(inst) == [], "the queries at once raised events")


ROUNDS = 15


def histogram(inst):
    inst.write(":DATa:SOUrce CH1;:DATa:ENCdg RIBinary;:DATa:WIDth 2;:DATa:STARt 1;:DATa:STOP 10000000")
    before = inst.query_binary_values(":CURVe?", datatype="h", is_big_endian=True, container=list)
    # The histogram's data query goes through the same transfer: it answers the
    # histogram's counts alone, and leaves curves to be asked as before.
    inst.write(":HIStogram:STATE ON")
    answer = inst.query(":HIStogram:DATa?").strip()
    counts = answer.split(" ", 1)[-1].split(",")
    check(len(counts) == 500 and all(c.isdigit() for c in counts), "the histogram's data: %r" % answer[:80])
    check(events(inst) == [], "the histogram's data query raised events")
    after = inst.query_binary_values(":CURVe?", datatype="h", is_big_endian=True, container=list)
    check(len(before) > 0 and after == before, "after the histogram: %d points, before %d" % (len(after), len(before)))
    inst.write(":HIStogram:STATE OFF")


def main():
    port, step = int(sys.argv[1]), sys.argv[2]
    inst = resource(port)
    try:
        if step == "stress":
            stress(inst, sys.argv[3])
        else:
            {"reference": reference, "allocate": allocate, "refused": refused, "numbers": numbers,
             "curves": curves, "readback": readback, "wavfrm": wavfrm, "histogram": histogram}[step](inst)
    except Exception as e:
        import traceback
        traceback.print_exc()
        print("FAIL %s: %s: %s" % (step, type(e).__name__, e))
        return 1
    finally:
        inst.close()
    print("ok " + step)
    return 0


if __name__ == "__main__":
    sys.exit(main())
