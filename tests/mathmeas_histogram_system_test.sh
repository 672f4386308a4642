#!/usr/bin/env bash
# The record histogram on the booted instrument: after one single sequence of
# channel 1 (the simulated board's sine), read over the GPIB port with :CURVe?,
# mathmeasDbgHistogram 1 fills the 515-bin histogram of the slot's record between
# its smallest and largest valid sample. Its sample total is the curve's length,
# its counts equal numpy's histogram of the curve's codes over the printed bin
# edges bin by bin (clipped codes in bins 0 and 513), the spacing of occupied bins
# is the curve's, and the mean of each half split at the middle level lies within
# the bins below numpy's mean of that half. The record read again afterwards is
# unchanged; no task stops.
# Usage: mathmeas_histogram_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork mathmeas_histogram
client="/usr/bin/python3 $(dirname "$0")/mathmeas_histogram_client.py"

# histogramRound NAME: one single sequence, the histogram of slot 1 and the record read
# again, compared with numpy.
histogramRound() {
  $client "$MVL_GPIB_PORT" acquire "$work/$1-before.txt" >"$work/client.out" 2>&1 ||
    { cat "$work/client.out"; fail "$1: channel 1's record could not be read"; }
  ask "mathmeasDbgHistogram 1"
  grep '^mathmeasDbgHistogram: ' <<<"$answer" >"$work/$1-histogram.txt"
  grep -q "^value = 0 " <<<"$answer" || fail "$1: mathmeasDbgHistogram: $answer"
  $client "$MVL_GPIB_PORT" read "$work/$1-after.txt" >"$work/client.out" 2>&1 ||
    { cat "$work/client.out"; fail "$1: channel 1's record could not be read again"; }
  cmp -s "$work/$1-before.txt" "$work/$1-after.txt" || fail "$1: the record changed"
/usr/bin/python3 - "$work/$1-before.txt" "$work/$1-histogram.txt" <<'PY' || fail "$1: the histogram differs from the record's"
import re, sys
import numpy
lines = open(sys.argv[1]).read().split("\n")
nr_pt, ymult, yoff, yzero = lines[0].split()
codes = numpy.array([int(float(x)) for x in lines[1:] if x.strip()])
volts = (codes - float(yoff)) * float(ymult) + float(yzero)
text = open(sys.argv[2]).read()
head = dict(re.findall(r"(\w+) (-?[0-9.e+-]+|nan|inf)", text.split("\n")[0]))
scale, offset = float(head["binScale"]), float(head["binOffset"])
upb, at0 = float(head["unitsPerBin"]), float(head["unitsAtBinZero"])
counts = []
for line in text.split("\n"):
    m = re.match(r"mathmeasDbgHistogram: counts (\d+) (.*)", line)
    if m:
        assert int(m.group(1)) == len(counts), line
        counts += [int(x) for x in m.group(2).split()]
counts = numpy.array(counts, dtype=numpy.uint64)
bad = []
if len(counts) != 515:
    bad.append("%d counts" % len(counts))
if int(head["sampleTotal"]) != len(codes) or int(nr_pt) != len(codes):
    bad.append("sampleTotal %s, the curve %d points" % (head["sampleTotal"], len(codes)))
under, over = codes <= -32767, codes >= 32767
valid = codes[~under & ~over]
edges = (numpy.arange(0, 515) - offset) / scale     # lower edges of bins 0..514, in codes
want, _ = numpy.histogram(valid, bins=edges)         # bins 0..513
want = numpy.append(want, 0).astype(numpy.uint64)
want[0] += under.sum()
want[513] += over.sum()
if len(counts) == 515:
    for b in numpy.nonzero(want != counts)[0]:
        bad.append("bin %d: %d, numpy %d" % (b, counts[b], want[b]))
    if counts.sum() != len(codes):
        bad.append("the counts sum to %d" % counts.sum())
# The occupied bins' spacing: the largest power of two dividing every offset.
first, last = int(head["firstBin"]), int(head["lastBin"])
occupied = [b - first for b in range(first, last) if want[b]]
q = 1
if (last - first) % 2 == 0 and occupied:
    g = numpy.bitwise_or.reduce(numpy.array(occupied))
    q = int(g & -g) if g else 1
if int(head["quantization"]) != q:
    bad.append("quantization %s, the record's %d" % (head["quantization"], q))
# The halves' means: from the middle level's bin down and up (both include it),
# reported as the lower edge of a bin at most two bins below the mean.
found = re.findall(r"(lowMean|highMean) (\S+) quality (\d+)", text)
means = {k: v for k, v, _ in found}
quals = {k: int(q) for k, _, q in found}
lo_v, hi_v = volts.min(), volts.max()
mid = (lo_v + hi_v) / 2
mid_bin = int(numpy.floor((mid - at0) / upb))
top_of_mid = (mid_bin + 1) * upb + at0
bottom_of_mid = mid_bin * upb + at0
halves = {"lowMean": (volts[volts < top_of_mid], under.any(), 12, float(head["low"])),
          "highMean": (volts[volts >= bottom_of_mid], over.any(), 11, float(head["high"]))}
for name, (part, clipped, clip_qual, limit) in halves.items():
    got, m = float(means[name]), part.mean()
    if clipped:
        # Clipped samples weigh in beyond the limit: the mean is reported
        # clipped, at the limit.
        if quals[name] != clip_qual or got != limit:
            bad.append("%s %g quality %d, clipped: the limit %g with %d" % (name, got, quals[name], limit, clip_qual))
    elif quals[name] != 1 or not (m - 2 * upb - 1e-9 <= got <= m + 1e-9):
        bad.append("%s %g quality %d, numpy %g (a bin %g)" % (name, got, quals[name], m, upb))
print("%d points, bins %d..%d, quantization %s, means %s %s" %
      (len(codes), first, last, head["quantization"], means.get("lowMean"), means.get("highMean")))
for b in bad[:20]:
    print(b)
sys.exit(1 if bad else 0)
PY
}

sessionBoot
# The factory signal clips at both ends: the clipped codes fill bins 0 and 513.
histogramRound clipped
grep -q "^mathmeasDbgHistogram: counts 0 [1-9]" "$work/clipped-histogram.txt" || fail "the factory signal does not clip"
# A 300 mV sine stays inside the screen.
readPeriodPs
answerMatches "boardSignal 0, 0, 300, 0, $periodPs, 0, 0, 0, 0" "value = 0 " || fail "boardSignal: $answer"
histogramRound inside
ask "mathmeasDbgHistogram 99"
grep -q "^usage: mathmeasDbgHistogram" <<<"$answer" || fail "slot 99: $answer"
noTaskStopped "after the histograms"
sessionEnd
echo PASS
