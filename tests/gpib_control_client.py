#!/usr/bin/python3
"""A controller on the GPIB port's socket through PyVISA (pyvisa-py back end).

Usage: gpib_control_client.py PORT STEP...
  w:TEXT    write TEXT as one program message
  q:TEXT    write TEXT and print its answer as "= ANSWER"
  sets:N    one program message of N sets ":CH1:POS <k/1000>" (k = 1..N)
All steps run on one connection; any failure prints "FAIL: ..." and exits 1.
"""
import sys

import pyvisa


def main():
    port = int(sys.argv[1])
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 30000
    try:
        for step in sys.argv[2:]:
            kind, _, text = step.partition(":")
            if kind == "w":
                inst.write(text)
            elif kind == "q":
                print("= " + inst.query(text), flush=True)
            elif kind == "sets":
                count = int(text)
                inst.write(";".join(":CH1:POS %.3f" % (k / 1000.0) for k in range(1, count + 1)))
            else:
                print("FAIL: unknown step " + step)
                return 1
    except Exception as e:   # a time-out or a refused connection, whatever PyVISA calls it
        print("FAIL: %s: %s" % (type(e).__name__, e))
        return 1
    finally:
        inst.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
