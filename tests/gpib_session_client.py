#!/usr/bin/python3
"""One session on the GPIB port's socket through PyVISA (pyvisa-py back end), as a
remote user's program would drive the instrument.

Usage: gpib_session_client.py PORT STEP...
  w:TEXT    write TEXT as one program message
  q:TEXT    write TEXT and print its answer as "= ANSWER"
  e:TEXT    read *ESR? (which makes the events queued so far readable), then as q:TEXT
  f:FILE    write the contents of FILE (without its final line feed) as one message
  fq:FILE   the same, then print the answer as "= ANSWER"
All steps run on one connection, in order; any failure (a time-out, a refused
connection) prints "FAIL: ..." and exits 1. MVL_SESSION_TIMEOUT_MS sets the
time-out of one answer (30000 by default).
"""
import os
import sys

import pyvisa


def message(path):
    with open(path, encoding="latin-1") as f:
        return f.read().rstrip("\n")


def main():
    port = int(sys.argv[1])
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    # A test may allow longer for answers that wait on the instrument.
    inst.timeout = int(os.environ.get("MVL_SESSION_TIMEOUT_MS", "30000"))
    try:
        for step in sys.argv[2:]:
            kind, _, text = step.partition(":")
            if kind == "w":
                inst.write(text)
            elif kind == "q":
                print("= " + inst.query(text), flush=True)
            elif kind == "e":
                inst.query("*ESR?")
                print("= " + inst.query(text), flush=True)
            elif kind == "f":
                inst.write(message(text))
            elif kind == "fq":
                print("= " + inst.query(message(text)), flush=True)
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
