// The least run time the math state machines use: a program's shape from its
// text, and the null-waveform and interval decisions from the records.
#include "mathmeas/runtime/math_runtime.h"

#include <gtest/gtest.h>

#include <vector>

#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/math_runtime_lists.h"
#include "mathmeas/runtime/tests/program_shape_check.h"
#include "sdt.h"
#include "waveform/wfm_facade.h"

namespace {

// Two tests pin down the math runtime with plain calls and no executor running. The first turns
// statement texts into programs through mathMeasShapeOfText and mathMeasFillProgram, then reads
// target, sources and modes back from the program and from a cached copy. The second feeds keyed
// records to one environment manager through setupEnvironments and watches the run, interval and
// clear decisions change. Its steps share that manager, so their order matters.
TEST(MathRuntime, AProgramsShapeComesFromItsText)
{
    struct Case {
        const char* text;
        uint32_t target;
        std::vector<uint32_t> sources;
        int16_t immediate, staticMode;
    };
    // Sources are expected once each, in order of first use and whatever their letter case:
    // CH1+CH2*ch1 gives {1, 2}, not {1, 2, 1}.
    const Case cases[] = {
        {"MATH1=CH1+CH2*ch1", 5, {1, 2}, 0, 0},
        {"MATH4=MATH1-REF2", 8, {5, 10}, 0, 0},
        {"MATH2=REF1+REF3", 6, {9, 11}, 0, 1},   // references only: static
        {"MEAS0=freq(CH3)", 13, {3}, 1, 0},      // the immediate measurement
        {"MEAS8=rise(CH4)", 21, {4}, 0, 0},
        {"HISTO=VERTICAL", 22, {}, 0, 1},         // no source: static
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MathMeas_RTL_Data program;
        mathMeasFillProgram(program, mathMeasShapeOfText(c.text));
        EXPECT_EQ(fetchTarget(&program), c.target);
        std::vector<uint32_t> sources;
        for (int32_t i = 0; i < fetchNumberOfSources(&program); ++i)
            sources.push_back(fetchSource(&program, i));
        EXPECT_EQ(sources, c.sources);
        EXPECT_EQ(fetchExecutorMode(&program), c.immediate);
        EXPECT_EQ(fetchStaticExecutorMode(&program), c.staticMode);
        EXPECT_EQ(fetchCodeBlockCount(&program), 1);
        // The copy is a separate object with the same shape, and it has its own release call;
        // program itself lives on the stack and must not go there.
        MathMeas_RTL_Data* copy = mathmeas_Cache_MapperData(&program);
        EXPECT_NE(copy, &program);
        EXPECT_TRUE(hasShapeOf(copy, c.text));
        EXPECT_EQ(fetchTarget(copy), c.target);
        deleteCache_MapperData(copy);
    }
    // These values fit an index that skips the reference slots 9 to 12: maths 5 to 8 take 0 to 3,
    // measurements 13 to 21 take 4 to 12, and the histogram follows at 13.
    EXPECT_EQ(fetchTargetIndexForSlotId(5), 0);
    EXPECT_EQ(fetchTargetIndexForSlotId(21), 12);
    EXPECT_EQ(fetchTargetIndexForSlotId(22), 13);
}

TEST(MathRuntime, TheEnvironmentRecordsDecideNullWaveformsAndTheIntervalClass)
{
    MathMeasEnvMgr* env = createEnvMgr();
    setEnvironmentTransactionId(env, 41);
    EXPECT_EQ(allowedToRun(env), 1);
    EXPECT_EQ(produceNullWaveforms(env), 0);

    MathMeas_RTL_Environment global(1, 0, 1);   // may run; the last word pauses nothing
    setupEnvironments(env, 800, &global);
    EXPECT_EQ(allowedToRun(env), 1);
    EXPECT_EQ(produceNullWaveforms(env), 0);
    global = MathMeas_RTL_Environment(0, 0, 0);   // null waveforms, not paused
    setupEnvironments(env, 800, &global);
    EXPECT_EQ(allowedToRun(env), 1);
    EXPECT_EQ(produceNullWaveforms(env), 1);

    struct Interval {
        double seconds;
        int16_t timerControlled, intervalClass;
    };
    // The lower bounds are inclusive: 0.1 already gives class 1 and 0.3 class 2. Class 0 alone
    // does not tell whether a timer is used, as 0.0 and 0.05 share it; a negative interval is
    // timer controlled with class 3.
    for (const Interval& i : {Interval{0.0, 0, 0}, Interval{0.05, 1, 0}, Interval{0.1, 1, 1}, Interval{0.29, 1, 1},
                              Interval{0.3, 1, 2}, Interval{-1.0, 1, 3}}) {
        SCOPED_TRACE(i.seconds);
        MathMeas_RTL_MeasSpecificEnvironment meas{};
        meas.executionInterval = i.seconds;
        setupEnvironments(env, 1003, &meas);
        EXPECT_EQ(isTimerControlled(nullptr, env), i.timerControlled);
        EXPECT_EQ(mathmeasTimerInterval(env), i.intervalClass);
    }

    // A clear request counts only for the manager's own transaction.
    MathMeas_RTL_HistogramEnvironment histogram(0, 0, 0, 0, 42);
    // The manager still has transaction 41 here, so tag 42 is ignored and the stored tag stays 0.
    // Once the id is 42, the same record is accepted.
    setupEnvironments(env, 803, &histogram);
    EXPECT_EQ(mathEnvMgrEnvironment(env).getClearTransactionTag(), 0u);
    setEnvironmentTransactionId(env, 42);
    setupEnvironments(env, 803, &histogram);
    EXPECT_EQ(mathEnvMgrEnvironment(env).getClearTransactionTag(), 42u);
    EXPECT_TRUE(mathEnvMgrEnvironment(env).getStatusChangeInfo() & 0x80000);
    deleteEnvMgr(env);
}

}  // namespace
