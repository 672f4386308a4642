#!/usr/bin/python3
"""A GPIB controller on the port's socket through PyVISA (pyvisa-py back end).

Usage: gpib_visa_client.py PORT write TEXT     open the resource, write TEXT, close
       gpib_visa_client.py PORT refused        succeed only when opening fails
"""
import sys

import pyvisa


def resource(port):
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port,
                            read_termination="\n", write_termination="\n", open_timeout=5000)
    inst.timeout = 10000
    return inst


def main():
    port, action = int(sys.argv[1]), sys.argv[2]
    if action == "write":
        inst = resource(port)
        inst.write(sys.argv[3])
        inst.close()
        print("written")
        return 0
    if action == "refused":
        try:
            # pyvisa-py opens a refused socket all the same: the refusal shows at
            # the first write.
            inst = resource(port)
            inst.write("*CLS")
            inst.close()
        except Exception as e:   # refused, whatever PyVISA calls it
            print("refused: %s" % type(e).__name__)
            return 0
        print("connected")
        return 1
    print("unknown action %s" % action)
    return 2


if __name__ == "__main__":
    sys.exit(main())
