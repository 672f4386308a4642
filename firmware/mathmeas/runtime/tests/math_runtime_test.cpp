// The least run time the math state machines use: a program's shape from its
// text, the environment manager's run, null-waveform and interval decisions from
// the records, and an execution that sums its sources into the target.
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

TEST(MathRuntime, AProgramsShapeComesFromItsText)
{
    struct Case {
        const char* text;
        uint32_t target;
        std::vector<uint32_t> sources;
        int16_t immediate, staticMode;
    };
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
        MathMeas_RTL_Data* copy = mathmeas_Cache_MapperData(&program);
        EXPECT_NE(copy, &program);
        EXPECT_TRUE(hasShapeOf(copy, c.text));
        EXPECT_EQ(fetchTarget(copy), c.target);
        deleteCache_MapperData(copy);
    }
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
    setupEnvironments(env, 803, &histogram);
    EXPECT_EQ(mathEnvMgrEnvironment(env).getClearTransactionTag(), 0u);
    setEnvironmentTransactionId(env, 42);
    setupEnvironments(env, 803, &histogram);
    EXPECT_EQ(mathEnvMgrEnvironment(env).getClearTransactionTag(), 42u);
    EXPECT_TRUE(mathEnvMgrEnvironment(env).getStatusChangeInfo() & 0x80000);
    deleteEnvMgr(env);
}

TEST(MathRuntime, AnExecutionSumsItsSourcesSaturatedOverTheShortestIntoTheTarget)
{
    MathMeasProgramShape shape = mathMeasShapeOfText("MATH1=CH1+CH2");
    shape.targetSamples = 4;
    MathMeas_RTL_Data program;
    mathMeasFillProgram(program, shape);
    MathMeasCodeBlockPool* pool = setupFreeCodeBlockList();
    MathMeasCodeBlockList* blocks = fetchCodeBlockList(&program, pool);
    EXPECT_EQ(mathmeas_Execution_Init(&program, nullptr, blocks, nullptr), nullptr);
    EXPECT_NE(mathCodeBlockSet(blocks, 0)->pptcbBlock, nullptr) << "its code is generated";

    int16_t a[4] = {1, 2, 30000, 4}, b[3] = {10, 20, 30000};
    int16_t out[4] = {7, 7, 7, 7};
    WfmFacade ch1, ch2;
    ch1.addWaveform(2, sizeof a);
    ch1.layOutCurveBuffers(a, sizeof a);
    ch2.addWaveform(2, sizeof b);
    ch2.layOutCurveBuffers(b, sizeof b);
    WfmFacade* target = createTargetHeader(&program);
    ASSERT_EQ(target->waveformRecord(0).curveBytes, sizeof out);
    target->layOutCurveBuffers(out, sizeof out);

    const int32_t ids[23] = {0, 1, 2};
    const uint32_t wfms[23] = {0, xPointerToWord(&ch1), xPointerToWord(&ch2)};
    int16_t allocated = 0;
    // A null code-block list is the task's list, which the init made.
    mathmeas_Execution(2, 5, ids, wfms, target, nullptr, nullptr, nullptr, &program, nullptr, &allocated);
    EXPECT_EQ(allocated, 1);
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{11, 22, 32767, 7}));

    mathmeas_Acq_Term_Execution(target, nullptr, nullptr, nullptr, &program, nullptr);
    EXPECT_EQ(mathCodeBlockSet(blocks, 0)->pptcbBlock, nullptr) << "its code is thrown away";
    xReleaseWord(wfms[1]);
    xReleaseWord(wfms[2]);
    deleteTargetHeader(target);
    deleteCodeBlockList(pool, blocks);
    EXPECT_EQ(mathCodeBlockListsOut(pool), 0);
    delete pool;   // the net manager's lives as long as the board
}

}  // namespace
