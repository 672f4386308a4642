#!/usr/bin/python3
"""A spectrum on the instrument, as a remote user reads it over the GPIB port's
socket through PyVISA.

  spectral_math_client.py PORT define EXPRESSION
      channel 1 sampled once for its sample interval and its sine; math 1's
      window (rectangular), span (a quarter of the sample rate) and centre
      (the sine's frequency) set; math 1 defined as EXPRESSION and switched on.
  spectral_math_client.py PORT check FFT_LENGTH KIND
      one single sequence; channel 1's and math 1's records by :WFMOutpre? and
      :CURVe?. The sine's frequency is found in channel 1's own samples (a
      direct DFT in double around the frequency its crossings give). KIND mag:
      math 1's largest sample, at bin (output index + j) of FFT_LENGTH at the
      channel's sample rate, lies within one frequency interval of it and at
      least 20 dB above the curve's median, and its preamble gives the record's
      length, "Hz", a bin width (the time base's sample rate / FFT_LENGTH) and
      point offset 0. Both kinds: every sample is a number, and the
      record has the output length of FFT_LENGTH over the span and centre read
      back. Prints the record's length.

Prints "ok ..." or "FAIL ..." and exits 1 on a failure.
"""
import cmath
import math
import statistics
import sys
import time

import pyvisa
from curve_client_lib import read_record


def single_sequence(inst):
    inst.write(":ACQuire:STOPAfter SEQuence;:ACQuire:STATE RUN")
    deadline = time.monotonic() + 60
    while inst.query(":ACQuire:STATE?").strip() != "0":
        if time.monotonic() > deadline:
            raise RuntimeError("the single sequence did not end")
        time.sleep(0.05)


def record(inst, source):
    r = read_record(inst, source)
    return r["volts"], r["xincr"]


def preamble(inst, source):
    """SOURCE's NR_PT, XUNIT, XINCR and PT_OFF as :WFMOutpre? gives them."""
    inst.write(":DATa:SOUrce %s" % source)
    pre = inst.query(":WFMOutpre?").strip().split(";")
    return int(pre[6]), pre[8].strip().strip('"'), float(pre[9]), int(pre[11])


def sample_rate(inst):
    """The acquisition's sample rate from the time base: the record over ten
    divisions."""
    points = int(float(inst.query(":HORizontal:RECOrdlength?")))
    return points / (10 * float(inst.query(":HORizontal:MAIn:SCAle?")))


def settings(inst):
    return float(inst.query(":MATH1:SPECTral:SPAN?")), float(inst.query(":MATH1:SPECTral:CENTER?"))


def sine_frequency(samples, dt):
    """The frequency of the strongest sine in samples: the rising crossings give
    it to a period, a direct DFT in double around it to a fraction of a bin."""
    m = sum(samples) / len(samples)
    ups = [i for i in range(1, len(samples)) if samples[i - 1] - m < 0 <= samples[i] - m]
    if len(ups) < 3:
        raise RuntimeError("channel 1 carries no sine (%d crossings)" % len(ups))
    guess = (len(ups) - 1) / ((ups[-1] - ups[0]) * dt)
    duration = len(samples) * dt

    def power(f):
        w = -2j * math.pi * f * dt
        return abs(sum((s - m) * cmath.exp(w * n) for n, s in enumerate(samples)))

    step = 1.0 / duration / 20
    candidates = [guess + k * step for k in range(-40, 41)]
    return max(candidates, key=power)


def output_length(fft, fs, span, centre):
    """The points of a spectrum: the span in bins rounded to whole 500s (up from
    a remainder of 250), cut where the range would pass half the FFT."""
    bins = span / (fs / fft)
    rest = int(bins) % 500
    length = 500 * (math.ceil(bins / 500) if rest >= 250 else math.floor(bins / 500))
    start = fft * centre / fs - bins / 2
    if start < 0 or start > fft // 2:
        start = 0
    return int(min(length, fft // 2 - start) + 0.5)


def define(inst, expression):
    inst.write(":HEADer OFF")
    single_sequence(inst)
    channel, dt = record(inst, "CH1")
    fs = 1.0 / dt
    # Centred on the sine, a quarter of the sample rate wide (500 bins even of
    # the shortest FFT): the range may start at 0 Hz instead, the sine stays in.
    inst.write(":MATH1:SPECTral:WINdow RECTANGular")
    inst.write(":MATH1:SPECTral:SPAN %.6E" % (fs / 4))
    inst.write(":MATH1:SPECTral:CENTER %.6E" % sine_frequency(channel, dt))
    inst.write(':MATH1:DEFine "%s"' % expression)
    inst.write(":SELect:MATH1 ON")
    got = inst.query(":MATH1:DEFine?").strip().strip('"')
    if got != expression:
        raise RuntimeError("math 1 reads back %r, not %r" % (got, expression))
    if inst.query(":SELect:MATH1?").strip() != "1":
        raise RuntimeError("math 1 is not on")
    return "defined %s" % expression


def check(inst, fft, kind):
    inst.write(":HEADer OFF")
    single_sequence(inst)
    channel, dt = record(inst, "CH1")
    values, _ = record(inst, "MATH1")
    if len(values) < 10:
        raise RuntimeError("math 1 has only %d points" % len(values))
    bad = [i for i, v in enumerate(values) if not math.isfinite(v) or abs(v) > 1e30]
    if bad:
        raise RuntimeError("%s: %d of %d samples are null (first %d: %r)" % (kind, len(bad), len(values), bad[0], values[bad[0]]))
    fs = 1.0 / dt
    span, centre = settings(inst)
    if len(values) != output_length(fft, fs, span, centre):
        raise RuntimeError("%s: %d points, not the %d of an FFT of %d over %.9g Hz at %.9g Hz"
                           % (kind, len(values), output_length(fft, fs, span, centre), fft, span, centre))
    if kind != "mag":
        return "%d points (span %.6g Hz, centre %.6g Hz)" % (len(values), span, centre)
    if abs(fs - sample_rate(inst)) > 1e-6 * fs:
        raise RuntimeError("channel 1's sample rate %.9g differs from the time base's %.9g" % (fs, sample_rate(inst)))
    interval = fs / fft
    # The preamble describes the spectrum: its points, a bin apart in hertz,
    # from its first point.
    points, xunit, xincr, pt_off = preamble(inst, "MATH1")
    if points != len(values) or xunit != "Hz" or abs(xincr - interval) > 1e-4 * interval or pt_off != 0:
        raise RuntimeError("math 1's preamble: %d points (read %d), XUNIT %r, XINCR %.9g (bin %.9g Hz), PT_OFF %d"
                           % (points, len(values), xunit, xincr, interval, pt_off))
    bins = span / interval
    start = fft * centre / fs - bins / 2
    index = int(start) if 0 <= start <= fft // 2 else 0
    sine = sine_frequency(channel, dt)
    peak = max(range(len(values)), key=lambda i: values[i])
    at = (index + peak) * interval
    if abs(at - sine) > interval:
        raise RuntimeError("the largest sample (%d) lies at %.9g Hz, the sine at %.9g Hz (interval %.9g Hz)"
                           % (peak, at, sine, interval))
    median = statistics.median(values)
    if values[peak] - median < 20.0:
        raise RuntimeError("the peak %.3f dB stands only %.3f dB above the median" % (values[peak], values[peak] - median))
    return "%d points (span %.6g Hz, centre %.6g Hz), peak %.2f dB at %.6g Hz (sine %.6g Hz), median %.2f dB" % (
        len(values), span, centre, values[peak], at, sine, median)


def main():
    port, mode = int(sys.argv[1]), sys.argv[2]
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 60000
    try:
        if mode == "define":
            text = define(inst, sys.argv[3])
        else:
            text = check(inst, int(sys.argv[3]), sys.argv[4])
        print("ok %s" % text, flush=True)
        return 0
    except Exception as e:
        print("FAIL %s: %s" % (type(e).__name__, e), flush=True)
        return 1
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
