#!/usr/bin/python3
"""A GPIB controller on the port's socket through PyVISA (pyvisa-py back end).

Usage: gpib_visa_client.py PORT write TEXT     open the resource, write TEXT, close
       gpib_visa_client.py PORT messages       a definite-length block holding line
                                               feeds, then two messages in one write
       gpib_visa_client.py PORT refused        succeed only when the port takes no
                                               connection
"""
import sys

import pyvisa


def resource(port):
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port,
                            read_termination="\n", write_termination="\n", open_timeout=5000)
    inst.timeout = 10000
    return inst


def write(port, text):
    inst = resource(port)
    inst.write(text)
    inst.close()


def messages(port):
    inst = resource(port)
    inst.write_binary_values("CURV ", [10] * 16 + [1, 2, 3], datatype="B")
    inst.write_raw(b"*CLS\n*ESE 1\n")
    inst.close()


def main():
    port, action = int(sys.argv[1]), sys.argv[2]
    if action in ("write", "messages"):
        if action == "write":
            write(port, sys.argv[3])
        else:
            messages(port)
        print("written")
        return 0
    if action == "refused":
        try:
            # pyvisa-py opens a refused socket all the same: the refusal shows at
            # the first write.
            write(port, "*CLS")
        except Exception as e:   # refused, whatever PyVISA calls it
            print("refused: %s" % type(e).__name__)
            return 0
        print("connected")
        return 1
    print("unknown action %s" % action)
    return 2


if __name__ == "__main__":
    sys.exit(main())
