#!/usr/bin/python3
"""A controller on the GPIB port's socket through PyVISA (pyvisa-py back end).

Usage: gpib_interface_visa.py PORT messages   a definite-length block holding line
                                             feeds, then two messages in one write
       gpib_interface_visa.py PORT refused    succeed only when the port takes no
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


def main():
    port, action = int(sys.argv[1]), sys.argv[2]
    if action == "messages":
        inst = resource(port)
        inst.write_binary_values("CURV ", [10] * 16 + [1, 2, 3], datatype="B")
        inst.write_raw(b"*CLS\n*ESE 1\n")
        inst.close()
        print("written")
        return 0
    if action == "refused":
        # pyvisa-py opens a socket resource even when the connection is refused;
        # the refusal shows at the first write.
        try:
            inst = resource(port)
            inst.write("*CLS")
            inst.close()
        except Exception as e:
            print("refused: %s" % type(e).__name__)
            return 0
        print("connected")
        return 1
    print("unknown action %s" % action)
    return 2


if __name__ == "__main__":
    sys.exit(main())
