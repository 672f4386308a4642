#!/usr/bin/python3
"""Channel 1's record read over the GPIB port through PyVISA, for the record
histogram's system test: "acquire FILE" runs one single sequence (so the record
stays as it is afterwards) and writes the record's codes (ASCII :CURVe?, 2-byte
points) and, on the first line, the preamble's point count and its code-to-units
factors; "read FILE" writes the same without acquiring.

Usage: mathmeas_histogram_client.py PORT acquire|read FILE
"""
import sys
import time

import pyvisa


def main():
    port, mode, path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 60000
    try:
        inst.write(":HEADer OFF")
        if mode == "acquire":
            inst.write(":ACQuire:STOPAfter SEQuence;:ACQuire:STATE RUN")
            deadline = time.monotonic() + 60
            while inst.query(":ACQuire:STATE?").strip() != "0":
                if time.monotonic() > deadline:
                    raise RuntimeError("the single sequence did not end")
                time.sleep(0.05)
        inst.write(":DATa:SOUrce CH1;:DATa:ENCdg ASCIi;:DATa:WIDth 2;:DATa:STARt 1;:DATa:STOP 10000000")
        pre = inst.query(":WFMOutpre?").strip().split(";")
        codes = inst.query(":CURVe?").strip().split(",")
        with open(path, "w") as f:
            # NR_PT YMULT YOFF YZERO
            f.write("%s %s %s %s\n" % (pre[6], pre[13], pre[14], pre[15]))
            f.write("\n".join(codes) + "\n")
    finally:
        inst.close()


if __name__ == "__main__":
    main()
