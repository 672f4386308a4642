#!/usr/bin/python3
"""AVG(CH1) as math 1 with the factory average count, read by a remote user over
the GPIB port's socket through PyVISA: every start of the acquisition starts the
average again, so after each of two single sequences math 1 is that sequence's
channel 1 point for point (an average over no acquisition would stay flat).

Usage: math_avg_factory_client.py PORT
Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import sys

import pyvisa
from math_avg_max_client import expect, record, sequence


def main():
    port = int(sys.argv[1])
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 60000
    try:
        inst.write(":HEADer OFF")
        for k in (1, 2):
            sequence(inst, k)
            channel, code, _ = record(inst, "CH1")
            if not channel or max(abs(v) for v in channel) < 4 * code:
                raise RuntimeError("channel 1 carries no signal to compare")
            expect(inst, "MATH1", channel, 0, None, "sequence %d" % k)
        print("ok %d points in 2 sequences" % len(channel), flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
