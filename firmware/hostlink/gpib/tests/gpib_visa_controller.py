#!/usr/bin/python3
"""PyVISA as the controller of the GPIB port's driver test (pyvisa-py back end).

Usage: gpib_visa_controller.py PORT
Writes a command, asks two queries (the second answered in two passes of the
writer), sends a definite-length block holding line feeds and two messages in one
write; prints what it got and ends with status 0 when the answers were right.
"""
import sys

import pyvisa


def main():
    port = int(sys.argv[1])
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port,
                            read_termination="\n", write_termination="\n", open_timeout=5000)
    inst.timeout = 15000
    ok = True
    inst.write("*RST")
    idn = inst.query("*IDN?")
    print("idn %r" % idn)
    ok &= idn == "MVL,SCOPE,0,1"
    slow = inst.query("SLOW?")
    print("slow %d" % len(slow))
    ok &= slow == "S" * 300
    inst.write_binary_values("CURV ", [10] * 16 + [1, 2, 3], datatype="B")
    inst.write_raw(b"*CLS\n*ESE 1\n")
    # The last answer shows every message before it was taken.
    done = inst.query("DONE?")
    print("done %r" % done)
    ok &= done == "6"
    inst.close()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
