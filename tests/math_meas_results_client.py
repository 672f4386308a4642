#!/usr/bin/python3
"""Measurement 1 and the autoscale of math 1 after one single sequence, as a
remote user reads them over the GPIB port's socket through PyVISA. Before the
sequence the script has set measurement 1 to the peak-to-peak of channel 1 and
on, math 1 to "CH1*2" and on, and math 1's autoscale request (that one through
the service group). Checked here against the records read with :WFMOutpre? and
:CURVe? (turned into units with their own preambles): :MEASUrement:MEAS1:VALue?
equals max - min of channel 1, :MATH1:SCAle? after the autoscale is
(max - min) / 6 of math 1, and the request reads DBMSfalse again.

Usage: math_meas_results_client.py PORT
Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import sys
import time

from curve_client_lib import read_record, open_port, single_sequence

NO_VALUE = 9.9e37
DBMS_FALSE = 0x008B0004


def record(inst, source):
    return read_record(inst, source)["volts"]


def element(inst, identifier, index):
    """A number, or an enumerator answered as #H followed by its identifier."""
    answer = inst.query(":PARAMeter:ELEMent? #H%X,%d" % (identifier, index)).strip()
    return int(answer[2:], 16) if answer.startswith("#H") else float(answer)


def close(a, b, relative):
    return abs(a - b) <= relative * max(abs(a), abs(b)) + 1e-12


def main():
    port = int(sys.argv[1])
    inst = open_port(port)
    try:
        single_sequence(inst)
        channel = record(inst, "CH1")
        if max(channel) == min(channel):
            raise RuntimeError("channel 1 carries no signal to measure")
        expected = max(channel) - min(channel)
        # The up-mapper publishes on its list's next tick: until then the value
        # may still be none, or that of an acquisition before the sequence.
        deadline = time.monotonic() + 30
        value = float(inst.query(":MEASUrement:MEAS1:VALue?"))
        while not close(value, expected, 6e-5) and time.monotonic() < deadline:
            time.sleep(0.1)
            value = float(inst.query(":MEASUrement:MEAS1:VALue?"))
        if not close(value, expected, 6e-5):
            raise RuntimeError("measurement 1 is %.9g, max - min of channel 1 %.9g" % (value, expected))
        # Good, or a clipping warning: the test signal may reach the codes' ends.
        state = int(element(inst, 0x00730054, 1))
        if state not in (1, 11, 12, 13):
            raise RuntimeError("measurement 1's error state is %d, neither good nor clipped" % state)

        math = record(inst, "MATH1")
        scale = (max(math) - min(math)) / 6.0
        deadline = time.monotonic() + 30
        request = int(element(inst, 0x003BC070, 0))
        while request != DBMS_FALSE and time.monotonic() < deadline:
            time.sleep(0.1)
            request = int(element(inst, 0x003BC070, 0))
        if request != DBMS_FALSE:
            raise RuntimeError("the autoscale request reads %#x, not DBMSfalse" % request)
        got = float(inst.query(":MATH1:SCAle?"))
        # Math 1's record of floats comes with 5 significant digits.
        if not close(got, scale, 2e-4):
            raise RuntimeError("math 1's autoscaled scale is %.9g, (max - min) / 6 of its record %.9g" % (got, scale))
        print("ok measurement %.9g, scale %.9g" % (value, got), flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
