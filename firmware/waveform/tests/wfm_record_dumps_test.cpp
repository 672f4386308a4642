// The records' dumps, one immediate log line each: which lines the debug switch
// lets through, the line forms, the sample formats, the measurement environment's
// listing with floating-point exceptions masked, and the trace lines of copies.
#include "waveform/wfm_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/fp_mode.h"
#include "platform/sys_log.h"
#include "run_in_task.h"

namespace {

// A dump of some hundred lines takes a kernel tick a line.
constexpr int kDumpMs = 120000;

// The messages fn writes to the log, run in a task of its own with the debug
// switch at debug.
std::vector<std::string> logged(int debug, const std::function<void()>& fn)
{
    // The static local runs semInitForQueueCheckLogMsg() on the first call of logged() and skips
    // it on later ones; the comma operator gives the bool its value.
    static const bool logReady = (semInitForQueueCheckLogMsg(), true);
    (void)logReady;
    // The capture is built before the task starts and read after it ends, so the messages of fn
    // fall inside its lifetime.
    fwtest::LogCapture log;
    // The switch is a global, so it is set before the task runs and put back to 0 before the
    // result is judged. A dump that does not end in time therefore still leaves the switch off for
    // the next test.
    WFM_HDR_DEBUG = debug;
    const int state = fwtest::runInTaskState(fn, kDumpMs);
    WFM_HDR_DEBUG = 0;
    EXPECT_EQ(state, 0) << "the dump did not end";
    return log.lines();
}

// The dump's lines: each message must be one line with the log's ">> " in front,
// which is taken off.
std::vector<std::string> dumpLines(int debug, const std::function<void()>& fn)
{
    std::vector<std::string> lines;
    for (const std::string& message : logged(debug, fn)) {
        // The first line end must also be the last character, which rules out a missing line end
        // as well as a second line. An empty message fails on the prefix test, so the wrap of
        // size() - 1 does not matter.
        const bool oneLine = message.rfind(">> ", 0) == 0 && message.find('\n') == message.size() - 1;
        EXPECT_TRUE(oneLine) << "not one line of the immediate log: \"" << message << "\"";
        // A message without the prefix is reported but still added whole, so the positions of the
        // later lines stay right for tests that index the result.
        lines.push_back(message.rfind(">> ", 0) == 0 ? message.substr(3) : message);
    }
    return lines;
}

// Builds expected text with snprintf, so widths and number forms come out as the C library writes
// them. The compiler cannot check the arguments against the format here: a %ld needs a long such
// as 3L, and a %s needs a char pointer, not a std::string. Text beyond 255 characters is cut.
template <typename... A>
std::string fmt(const char* format, A... args)
{
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The commonest line form. The value is given as text, so a test spells out the number as it must
// appear, for example "4e-09". Lines with another width, an integer conversion or a single "=" are
// written out with fmt instead.
std::string field(const char* label, const char* name, const char* value)
{
    return fmt("%15s %20s == %15s\n", label, name, value);
}

// Counts lines, not occurrences: a line that holds the text twice adds one. The search is
// case-sensitive and matches anywhere in the line.
int countContaining(const std::vector<std::string>& lines, const std::string& text)
{
    int n = 0;
    for (const std::string& line : lines)
        n += line.find(text) != std::string::npos;
    return n;
}

// The record has a value in each statistic and a changed gate 1, while gate 0 keeps its defaults.
// The same record is dumped with the switch off and then on, so lines missing from the first dump
// are shown to exist in the second.
TEST(WfmRecordDumps, MeasurementWithTheSwitchOffWritesOnlyItsFloatingPointLinesAndGates)
{
    Measurement m(1.5, 3);
    m.unitsSet("V");
    m.setMeasCount(4);
    m.setMeasMin(-1.0);
    m.setMeasMax(2.0);
    m.setMeasStdDev(0.25);
    m.setMeasMean(0.5);
    m.gate[1] = Gate(0.2, 0.8);
    const std::vector<std::string> off = dumpLines(0, [&] { m.dataDump(); });

    const std::vector<std::string> head = {field("Measurement", "value", "1.5"),
                                           field("Measurement", "min", "-1"),
                                           field("Measurement", "max", "2"),
                                           field("Measurement", "stdDev", "0.25"),
                                           field("Measurement", "mean", "0.5"),
                                           "GATE 0:\n",
                                           field("GATE", "start", "0"),
                                           field("GATE", "stop", "1"),
                                           field("GATE", "skew", "0"),
                                           "    MEASENVIRONMENT\n"};
    // Stops the test before the loop would index past the end of a short dump.
    ASSERT_GE(off.size(), head.size());
    for (std::size_t k = 0; k < head.size(); ++k)
        EXPECT_EQ(off[k], head[k]) << "line " << k;
    // Per gate: the header, three gate lines, the banner, 19 settings and 178 results.
    EXPECT_EQ(off.size(), 5u + 2u * (1u + 3u + 1u + 19u + MEAS_INDEX_COUNT));
    // One gate takes 1 + 3 + 1 + 19 + 178 = 202 lines, and five lines stand before the first gate,
    // so the header of gate 1 is at index 207 of 409 lines.
    const std::size_t gate1 = 5u + 1u + 3u + 1u + 19u + MEAS_INDEX_COUNT;
    ASSERT_GT(off.size(), gate1 + 2);
    EXPECT_EQ(off[gate1], "GATE 1:\n");
    EXPECT_EQ(off[gate1 + 1], field("GATE", "start", "0.2"));
    // These words belong to lines that need the switch. Since the search is case-sensitive, a
    // result name such as MEAS_MASKCOUNT1 does not count as "count".
    for (const char* absent : {"validity", "count", "statsMode", "SCOPEDATA", "units", "SCALAR"})
        EXPECT_EQ(countContaining(off, absent), 0) << absent;

    // With the switch on, the integer and text lines appear once each. The units line pads its
    // value to 25 characters instead of 15, so field() would not match it.
    const std::vector<std::string> on = dumpLines(1, [&] { m.dataDump(); });
    EXPECT_EQ(countContaining(on, fmt("%15s %20s == %15ld\n", "Measurement", "validity", 3L)), 1);
    EXPECT_EQ(countContaining(on, fmt("%15s %20s == %25s\n", "SCALAR", "units", "V")), 1);
    EXPECT_EQ(countContaining(on, field("SCOPEDATA", "type", "WFMDATA_SCALAR_MEAS")), 1);
    EXPECT_EQ(countContaining(on, fmt("%15s %20s: NO BINS TO REPORT.\n", "SCOPEDATA", "etBins.binsFilled")), 1);
}

TEST(WfmRecordDumps, EnvironmentListsEveryResultByNameOrNumber)
{
    MeasEnvironment env;
    // Index 131 is the last one with a name, so it gets values that differ from the defaults, and
    // its neighbour 132 must show the plain number and the default results.
    env.measQual[131] = -2;
    env.measValue[131] = 0.125;
    const std::vector<std::string> lines = dumpLines(0, [&] { env.dataDump(); });
    ASSERT_EQ(lines.size(), 1u + 19u + MEAS_INDEX_COUNT);
    EXPECT_EQ(lines[0], "    MEASENVIRONMENT\n");
    EXPECT_EQ(lines[1], fmt("     %31s  %g\n", "highAbsolute", 6.0));
    // Integer settings are written in decimal: 0x69C004 appears as 6930436. The floating-point
    // ones use %g, so 6.0 appears as "6".
    EXPECT_EQ(lines[7], fmt("     %31s  %ld\n", "tracking", 0x69C004L));
    EXPECT_EQ(lines[10], fmt("     %31s  %ld\n", "searchPolarity", 43L));
    EXPECT_EQ(lines[19], fmt("     %31s  %g\n", "lAbs", 17.0));
    // The NaN goes through the same conversion as the dump's, so the comparison is between texts;
    // as numbers, two NaNs would not compare equal.
    const double nan = dblNAN();
    EXPECT_EQ(lines[20], fmt("%24s    measQual %12d   measValue %g\n", "MEAS_NONE", 0, nan));
    EXPECT_EQ(lines[20 + 131], fmt("%24s    measQual %12d   measValue %g\n", "MEAS_ENDGATE", -2, 0.125));
    EXPECT_EQ(lines[20 + 132], fmt("%24s    measQual %12d   measValue %g\n", "132", 0, nan));
    EXPECT_EQ(lines[20 + 177], fmt("%24s    measQual %12d   measValue %g\n", "177", 0, nan));
}

// Three different groups of settings are tried, so a dump that ended by writing one fixed group
// would fail in at least one of them.
TEST(WfmRecordDumps, EnvironmentDumpLeavesTheFloatingPointSettingsAsFound)
{
    // The settings belong to the task, so they are made and read in the dumping task.
    struct Setting {
        UINT32 mode, enables, round;
    };
    for (Setting s : {Setting{0, 0, 0}, Setting{FP_EXC_MODE_MASK, 0xF8 | FP_NON_IEEE_NI, 1},
                      Setting{0x800, FP_EXC_ENABLE_ZE, 3}}) {
        SCOPED_TRACE(s.mode);
        // Both arrays live outside the lambda because the task fills them by reference and the
        // comparison happens here after it has ended.
        UINT32 before[3] = {}, after[3] = {};
        const std::vector<std::string> lines = dumpLines(0, [&] {
            setFpExcMode(s.mode);
            setFpExc(s.enables);
            setFpRoundMode(s.round);
            // The starting state is read back rather than taken from s, so the comparison is
            // between two readings of the same functions.
            before[0] = getFpExcMode(), before[1] = getFpExc(), before[2] = getFpRoundMode();
            // The environment is built after the first reading, so its constructor is covered by
            // the check as well as the dump.
            MeasEnvironment env;
            env.dataDump();
            after[0] = getFpExcMode(), after[1] = getFpExc(), after[2] = getFpRoundMode();
        });
        // A full listing proves that the dump really ran under these settings; without it,
        // unchanged settings would say little.
        EXPECT_EQ(lines.size(), 1u + 19u + MEAS_INDEX_COUNT);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(after[k], before[k]) << "setting " << k;
    }
}

TEST(WfmRecordDumps, ExplicitDimensionWritesItsValueCellsInTheSampleFormat)
{
    struct Case {
        ExpFormatType format;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // The 16-bit format shows the low half of a cell: 0xABCD8000 is written as 8000 and 0x12347FFF
    // as 7fff. The 32-bit formats show the whole cell in hex, EXPLICIT_FP32 included, which is not
    // turned into a decimal number. The 64-bit formats replace the cells by one sentence.
    const Case cases[] = {
        {EXPLICIT_INT16,
         {field("EXP_DIMENSION", "format", "EXPLICIT_INT16"), fmt("%15s %20s == %15x\n", "EXP_DIMENSION", "nValue", 0x8000u),
          fmt("%15s %20s == %15x\n", "EXP_DIMENSION", "lowRange", 0x7FFFu)},
         {"This format"}},
        {EXPLICIT_INT32,
         {fmt("%15s %20s == %15lx\n", "EXP_DIMENSION", "nValue", 0xABCD8000ul),
          fmt("%15s %20s == %15lx\n", "EXP_DIMENSION", "lowRange", 0x12347FFFul)},
         {"This format"}},
        {EXPLICIT_FP32, {fmt("%15s %20s == %15lx\n", "EXP_DIMENSION", "nValue", 0xABCD8000ul)}, {"This format"}},
        {EXPLICIT_FP64,
         {field("EXP_DIMENSION", "format", "EXPLICIT_FP64"), "This format has no over/under/low/highRange values...\n"},
         {fmt("%20s == ", "nValue"), fmt("%20s == ", "overRange"), fmt("%20s == ", "underRange"),
          fmt("%20s == ", "highRange"), fmt("%20s == ", "lowRange")}},
        {EXPLICIT_UINT64, {"This format has no over/under/low/highRange values...\n"}, {fmt("%20s == ", "nValue")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(expFormatName(c.format));
        ExplicitDimension d;
        d.format = c.format;
        // The upper halves are filled with nonzero digits, so a 16-bit line that printed the whole
        // cell would not match.
        d.nValue = 0xABCD8000u;
        d.lowRange = 0x12347FFFu;
        const std::vector<std::string> lines = dumpLines(1, [&] { d.dataDump(); });
        for (const std::string& p : c.present)
            EXPECT_EQ(countContaining(lines, p), 1) << p;
        for (const std::string& a : c.absent)
            EXPECT_EQ(countContaining(lines, a), 0) << a;
        EXPECT_EQ(countContaining(lines, fmt("%s %s %17s == %15s\n", "EXPLICIT", "DIMENSION", "type",
                                             "DIMENSION_EXPLICIT")),
                  1);
    }
}

// Floating-point lines pass with the switch off, while size, type, spacing and the view's address
// need it on. The curve part below has no line that passes with the switch off.
TEST(WfmRecordDumps, DimensionAndCurveIntegerLinesNeedTheSwitch)
{
    ImplicitDimension d;
    d.scaleSet(4e-9);
    d.sizeSet(500);
    d.unitsSet("s");
    d.spacing = 2;
    const std::vector<std::string> off = dumpLines(0, [&] { d.dataDump(); });
    // dimScale, offset, min, max, resolution, refPnt; the view's three; trigDelay, hRef.
    EXPECT_EQ(off.size(), 11u);
    EXPECT_EQ(countContaining(off, fmt("%s %s %17s == %15s\n", "IMPLICIT", "DIMENSION", "dimScale", "4e-09")), 1);
    EXPECT_EQ(countContaining(off, field("IMP_DIMENSION", "hRef", "50")), 1);
    EXPECT_EQ(countContaining(off, field("USER_VIEW", "dsyFocusPoint", "50")), 1);
    const std::vector<std::string> on = dumpLines(1, [&] { d.dataDump(); });
    EXPECT_EQ(countContaining(on, fmt("%s %s %17s == %15lu\n", "IMPLICIT", "DIMENSION", "size", 500ul)), 1);
    EXPECT_EQ(countContaining(on, fmt("%s %s %17s == %15s\n", "IMPLICIT", "DIMENSION", "type", "DIMENSION_IMPLICIT")),
              1);
    // Pointers are written as hex numbers, so the expected text is made from the address the
    // record holds now.
    EXPECT_EQ(countContaining(on, fmt("%s %s %17s == %15lx\n", "IMPLICIT", "DIMENSION", "userViewPtr",
                                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(d.userViewGet())))),
              1);
    EXPECT_EQ(countContaining(on, fmt("%15s %20s == %15lu\n", "IMP_DIMENSION", "spacing", 2ul)), 1);
    // Without a view, the line for the pointer must say NULL instead of an address, and the dump
    // must get through without the view's own lines.
    d.userViewSet(nullptr);
    EXPECT_EQ(countContaining(dumpLines(1, [&] { d.dataDump(); }),
                              fmt("%s %s %17s == %15s\n", "IMPLICIT", "DIMENSION", "userViewPtr", "NULL")),
              1);

    Curve c;
    EXPECT_TRUE(logged(0, [&] { c.dataDump(); }).empty());
    std::vector<std::string> lines = dumpLines(1, [&] { c.dataDump(); });
    // The state line appears once curveStateSet is nonzero; a new curve has 0 there and leaves it
    // out, though its flags are listed.
    EXPECT_EQ(countContaining(lines, "curveStateSet"), 0);
    EXPECT_EQ(countContaining(lines, field("Curve", "stateFlags.flagOver", "WFM_CURVEFLAG_MAYBE")), 1);
    EXPECT_EQ(countContaining(lines, field("Curve", "stateFlags.flagValid", "WFM_CURVEFLAG_NO")), 1);
    EXPECT_EQ(countContaining(lines, field("Curve", "stateFlags.flagNulls", "WFM_CURVEFLAG_YES")), 1);
    c.curveStateSet = 1;
    // The value 3 is none of the named flag states, so the dump must write its fallback text
    // instead of a name.
    c.stateFlags.setFlagUnder(3);
    lines = dumpLines(1, [&] { c.dataDump(); });
    EXPECT_EQ(countContaining(lines, field("Curve", "curveStateSet", "TRUE")), 1);
    EXPECT_EQ(countContaining(lines, field("Curve", "stateFlags.flagUnder", "State flag value not recognized!")), 1);
}

// Integer samples need the switch, floating-point samples are written without it, and the messages
// for unsupported or unknown formats need it again. Storage is read from begOfStorage up to
// endOfStorage, so the byte count decides how many samples are listed.
TEST(WfmRecordDumps, PrintWaveformDataListsFiveSamplesALine)
{
    // Six samples give one full line of five and a second message with the one left over.
    const int16_t shorts[] = {1, -2, 3, -4, 5, 6};
    const int32_t longs[] = {-7, 8};
    const uint32_t unsignedLongs[] = {4000000000u};
    const float floats[] = {0.5f, 1.5f};
    // Exactly five samples: the line ends with its line end and no empty message may follow.
    const float floats5[] = {0.5f, 1.5f, -2.0f, 1e10f, std::nanf("")};
    struct Case {
        const char* what;
        ExpFormatType format;
        const void* begin;
        std::size_t bytes;
        int debug;
        std::vector<std::string> expected;   // the log messages
    };
    // Each line of five is one message; a last line of fewer has no line end.
    const Case cases[] = {
        {"int16 on", EXPLICIT_INT16, shorts, sizeof shorts, 1,
         {">> " + fmt("%15d%15d%15d%15d%15d\n", 1, -2, 3, -4, 5), ">> " + fmt("%15d", 6)}},
        {"int16 off", EXPLICIT_INT16, shorts, sizeof shorts, 0, {}},
        {"int32 on", EXPLICIT_INT32, longs, sizeof longs, 1, {">> " + fmt("%15ld%15ld", -7L, 8L)}},
        {"uint32 on", EXPLICIT_UINT32, unsignedLongs, sizeof unsignedLongs, 1, {">> " + fmt("%15lu", 4000000000ul)}},
        {"fp32 off", EXPLICIT_FP32, floats, sizeof floats, 0, {">> " + fmt("%15s%15s", "0.5", "1.5")}},
        {"fp32 five", EXPLICIT_FP32, floats5, sizeof floats5, 0,
         {">> " + fmt("%15s%15s%15s%15s%15s\n", "0.5", "1.5", "-2", "1e+10", "nan")}},
        {"fp64 on", EXPLICIT_FP64, floats, sizeof floats, 1, {">> ERROR: 64-bit values are not supported\n"}},
        {"fp64 off", EXPLICIT_FP64, floats, sizeof floats, 0, {}},
        {"invalid on", EXPLICIT_INVALID_FORMAT, floats, sizeof floats, 1,
         {">> ERROR: waveform data format not recognized\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Curve curve;
        // The curve's pointer is not const but the arrays are, so printing must only read them.
        // The end pointer is one past the last byte: six int16 samples give begin + 12.
        curve.begOfStorage = const_cast<void*>(c.begin);
        curve.endOfStorage = static_cast<char*>(curve.begOfStorage) + c.bytes;
        // Uses logged() and not dumpLines(), because a last line of fewer than five samples has no
        // line end and would fail the one-line check. The whole list is compared, so an extra
        // message fails too.
        EXPECT_EQ(logged(c.debug, [&] { curve.printWaveformData(c.format); }), c.expected);
    }
}

TEST(WfmRecordDumps, VectorDumpListsItsPartsWithTheSwitchOn)
{
    // A new vector already has its base but no curve list, and its empty slots must be written as
    // NULL rather than followed.
    VList v(WFMDATA_VECTOR);
    std::vector<std::string> lines = dumpLines(1, [&] { v.dataDump(); });
    EXPECT_EQ(countContaining(lines, fmt("%15s %20s = %15lx\n", "VList", "wfmBase (ptr)",
                                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(v.wfmBase)))),
              1);
    EXPECT_EQ(countContaining(lines, field("BASE", "sweep", "SWEEP_SAMPLE")), 1);
    EXPECT_EQ(countContaining(lines, fmt("%15s %17s == %15s\n", "VList", "curveList", "NULL")), 1);
    EXPECT_EQ(countContaining(lines, fmt("%15s %17s[%u] == %15s\n", "SCOPEDATA", "impDimPtr", 3u, "NULL")), 1);

    // One update record, one dimension of each kind and two curves: slot 1 of the explicit
    // dimensions stays empty while curve 1 has an address.
    v.setNumberOfUpdateSpecs(1);
    v.setNumberOfImplicitDimensions(1);
    v.expDimCntSet(1);
    v.setCurveRefCnt(2);
    v.etBins.numBins = 2;
    v.etBins.binsFilled = new uint8_t[2]{0, 1};
    lines = dumpLines(1, [&] { v.dataDump(); });
    EXPECT_EQ(countContaining(lines, fmt("%15s %17s[%u] == %15lx\n", "VList", "curveList", 1u,
                                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(v.curvePtrGet(1))))),
              1);
    EXPECT_EQ(countContaining(lines, fmt("%15s %17s[%u] == %15s\n", "VList", "expDimList", 1u, "NULL")), 1);
    EXPECT_EQ(countContaining(lines, fmt("%15s %17s[%d] == %15u\n", "SCOPEDATA", "etBins.binsFilled", 1, 1u)), 1);
    // The number is formatted from the record itself, because a new time stamp holds a NaN here
    // and its text depends on the C library.
    EXPECT_EQ(countContaining(lines, field("WfmUpdateSpec", "fracSec",
                                           fmt("%g", v.specPtrGet(0)->triggerTimeStamp.fracSec).c_str())),
              1);
    EXPECT_EQ(countContaining(lines, "WfmUpdateSpec"), 4);
    // One such line for each of the two curves.
    EXPECT_EQ(countContaining(lines, "stateFlags.flagOver"), 2);
    EXPECT_EQ(countContaining(lines, fmt("%15s %20s == %8lx%8lx\n", "SCOPEDATA", "genPurposeCounter", 0ul, 0ul)), 1);

    // A 64-bit value is written as two 32-bit halves, high half first, each padded with blanks to
    // eight characters: 0x100000002 gives 1 and then 2. With two bases, slot 2 is the first empty
    // one.
    PixMap p(DSY_FORMAT_XY, 2);
    p.setMaxValue(0x100000002ull);
    lines = dumpLines(1, [&] { p.dataDump(); });
    EXPECT_EQ(countContaining(lines, field("PixMap", "displayFormat", "DSY_FORMAT_XY")), 1);
    EXPECT_EQ(countContaining(lines, fmt("%15s %20s == %8lx%8lx\n", "PixMap", "maxValue", 1ul, 2ul)), 1);
    EXPECT_EQ(countContaining(lines, fmt("%15s %17s[%u] == %15s\n", "PixMap", "baseList", 2u, "NULL")), 1);
    // The case-sensitive search leaves out the lines labelled baseList.
    EXPECT_EQ(countContaining(lines, "BASE"), 6);
}

TEST(WfmRecordDumps, CopiesTraceThroughTheLogOnlyWithTheSwitchOn)
{
    // This test captures the log by itself instead of through logged(), so it has to make this
    // call too.
    semInitForQueueCheckLogMsg();
    // The loop variable is both the switch and the expected count: no trace line at 0, one at 1.
    // Each pass has a capture of its own, so the counts do not add up.
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        fwtest::LogCapture log;
        WFM_HDR_DEBUG = debug;
        // The objects are created, copied and destroyed inside the task, so the lines of
        // constructors and destructors fall within the time the switch is set. The pixel map has a
        // single base, which gives a single deletion line.
        EXPECT_EQ(fwtest::runInTaskState([] {
                      Curve c;
                      Curve copy(c);
                      VList v(WFMDATA_VECTOR);
                      PixMap p(DSY_FORMAT_YT, 1);
                  }),
                  0);
        WFM_HDR_DEBUG = 0;
        EXPECT_EQ(log.count("CURVE cp const: buf ptrs set to NULL"), debug);
        EXPECT_EQ(log.count("VList() constructor entered..."), debug);
        EXPECT_EQ(log.count("***Deleting PixMap Base[0]."), debug);
    }
}

}  // namespace
