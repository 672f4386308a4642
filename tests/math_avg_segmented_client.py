#!/usr/bin/python3
"""AVG and MAX of channel 1 over a segmented acquisition of FRAMES frames on the
booted instrument, as a remote user reads them over the GPIB port's socket
through PyVISA: math 1 is "AVG(CH1)" of 4, math 2 "MAX(CH1)"; each frame is read
on its own (`:DATa:FRAMESTARt`/`FRAMESTOP`), in volts from its own preamble.

One executor run folds every frame of a series into the same frame of its
result, and each frame keeps its own accumulation from series to series. A
start of the acquisition clears accumulations for every frame of the first
series, so after a single sequence frame k of math 1 and of math 2 is frame k
of channel 1 at every point, within float rounding and the answer's digits
(and the frames of channel 1 differ, so no frame's copy passes for another's).
Then, acquiring continuously, no point of any frame of math 2 falls and some
grow; stopped, every frame of channel 1 lies under its frame of math 2 and math
1 is no copy of channel 1's last series.

Usage: math_avg_segmented_client.py PORT FRAMES
Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import sys
import time

import pyvisa
from curve_client_lib import read_record


def frame(inst, source, k):
    inst.write(":DATa:FRAMESTARt %d;:DATa:FRAMESTOP %d" % (k, k))
    r = read_record(inst, source)
    return r["volts"], r["code"]


def frames_of(inst, source, count):
    return [frame(inst, source, k)[0] for k in range(1, count + 1)]


def within(a, b, code):
    """a and b agree within the answer's digits, float rounding and half a code."""
    return abs(a - b) <= 6e-5 * max(abs(a), abs(b)) + 1e-9 + 0.5 * code


def wait_stopped(inst, what):
    deadline = time.monotonic() + 60
    while inst.query(":ACQuire:STATE?").strip() != "0":
        if time.monotonic() > deadline:
            raise RuntimeError("%s did not end" % what)
        time.sleep(0.05)


def expect_copies(inst, name, channel, code):
    """Reads every frame of name until frame k is channel's frame k (bounded: the
    executor may not have run over the series yet)."""
    deadline = time.monotonic() + 20
    while True:
        wrong = None
        for k, want in enumerate(channel, 1):
            got, _ = frame(inst, name, k)
            if len(got) != len(want):
                wrong = "frame %d has %d points, channel 1 %d" % (k, len(got), len(want))
                break
            at = next((i for i, (g, w) in enumerate(zip(got, want)) if not within(g, w, code)), None)
            if at is not None:
                wrong = "frame %d point %d: %.9g V, channel 1 %.9g V" % (k, at, got[at], want[at])
                break
        if wrong is None:
            return
        if time.monotonic() > deadline:
            raise RuntimeError("after the sequence, %s %s" % (name, wrong))
        time.sleep(0.1)


def main():
    port, count = int(sys.argv[1]), int(sys.argv[2])
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 60000
    try:
        inst.write(":HEADer OFF")
        inst.write(":ACQuire:STOPAfter SEQuence;:ACQuire:STATE RUN")
        wait_stopped(inst, "the sequence")
        channel = []
        code = 0.0
        for k in range(1, count + 1):
            volts, code = frame(inst, "CH1", k)
            if not volts or max(abs(v) for v in volts) < 4 * code:
                raise RuntimeError("frame %d of channel 1 carries no signal to compare" % k)
            channel.append(volts)
        for k in range(1, count):
            if not any(abs(a - b) > code for a, b in zip(channel[0], channel[k])):
                raise RuntimeError("frames 1 and %d of channel 1 are the same" % (k + 1))
        for name in ("MATH1", "MATH2"):
            expect_copies(inst, name, channel, code)

        # Running: every frame's maximum only grows, point by point, and grows.
        inst.write(":ACQuire:STOPAfter RUNSTop;:ACQuire:STATE RUN")
        first = frames_of(inst, "MATH2", count)
        grown = False
        deadline = time.monotonic() + 30
        while not grown:
            if time.monotonic() > deadline:
                raise RuntimeError("no frame of the maximum grew while acquiring")
            time.sleep(0.2)
            later = frames_of(inst, "MATH2", count)
            for k, (a_frame, b_frame) in enumerate(zip(first, later), 1):
                for i, (a, b) in enumerate(zip(a_frame, b_frame)):
                    if b < a - 1e-6 * abs(a) - 1e-12:
                        raise RuntimeError("MAX frame %d point %d fell from %.9g V to %.9g V" % (k, i, a, b))
                grown = grown or any(b > a + 0.5 * code for a, b in zip(a_frame, b_frame))
            first = later
        inst.write(":ACQuire:STATE STOP")
        wait_stopped(inst, "the run")

        # Stopped: the executor folds the last series in (waited for, bounded),
        # so each frame of channel 1 lies under its frame of the maximum.
        channel = frames_of(inst, "CH1", count)
        deadline = time.monotonic() + 20
        while True:
            high = frames_of(inst, "MATH2", count)
            out = [(k, i) for k in range(count) for i, c in enumerate(channel[k])
                   if c > high[k][i] + 6e-5 * abs(high[k][i]) + 1e-9]
            if not out:
                break
            if time.monotonic() > deadline:
                k, i = out[0]
                raise RuntimeError("CH1 frame %d point %d %.9g V above MAX %.9g V" % (k + 1, i, channel[k][i],
                                                                                    high[k][i]))
            time.sleep(0.1)
        avg = frames_of(inst, "MATH1", count)
        if not any(abs(a - c) > 0.5 * code for k in range(count) for a, c in zip(avg[k], channel[k])):
            raise RuntimeError("AVG is the last series of channel 1")
        print("ok %d frames of %d points, a sequence and a growing envelope" % (count, len(channel[0])), flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
