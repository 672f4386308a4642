// The environment manager: its table and stack, the refreshes of the base
// environment from the mapper's records, the APPLY scopes of parsing and
// analysis paired, and the per-run pool with its second-source environments.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "measurements/meas_library.h"
#include "memLib.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace {

// Drives the manager through the same calls a run makes: create environments, reset to the base,
// push and pop through them, refresh the base from records, and create measurements. The table
// remembers every environment created, while the current level follows pushes and pops, so count
// and level are checked separately. A fixture keeps a nested environment current while the
// refreshes are applied, which shows that they reach the base alone. Pool tests compare block
// counts with a baseline taken from the new manager. Calls that must assert run in a task of their
// own, and the captured log is searched for the message.
int assertionsOf(const char* text, std::function<void()> body)
{
    // The capture has to exist before the body runs and is read before it goes out of scope, so
    // only this body's messages are counted.
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

using Entries = std::vector<std::pair<uint16_t, uint16_t>>;

Entries entriesOf(const MathMeas_Environment_Manager& m)
{
    // A snapshot of level and state for every table entry, popped ones included, since a pop does
    // not shorten the table.
    Entries out;
    for (uint16_t i = 0; i < m.environmentCount(); ++i)
        out.emplace_back(m.entry(i).level, m.entry(i).state);
    return out;
}

TEST(MathMeasEnvironmentManager, ANewManagerHoldsTheDefaultBaseEnvironmentAndItsPool)
{
    MathMeas_Environment_Manager m;
    EXPECT_EQ(m.environmentCount(), 1);
    EXPECT_EQ(m.currentLevel(), 1);
    // The entry's level counts from 0 while the current level counts from 1, so the base is entry
    // level 0 at current level 1.
    EXPECT_EQ(entriesOf(m), (Entries{{0, 0}}));
    MathMeas_Environment* base = m.fetchCurrentEnvironment();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base, m.entry(0).environment);
    EXPECT_EQ(base->getStatusChangeInfo(), 0x1F07FFu);
    EXPECT_EQ(m.entry(0).spare, nullptr);
    ASSERT_NE(m.fetchEnvPoolPart_Id(), nullptr);
    EXPECT_EQ(memPartOptionsGet(m.fetchEnvPoolPart_Id()), 0x1E0u);
    EXPECT_EQ(m.getExecutionContext(), nullptr);

    // Stamp and process id are set on the manager but read back from the base environment. Only
    // the address of pid is compared.
    m.setTransactionStamp(17);
    int pid = 0;
    m.setSDLProcessId(&pid);
    EXPECT_EQ(base->getTransactionStamp(), 17u);
    EXPECT_EQ(base->getSDLProcessId(), &pid);
}

TEST(MathMeasEnvironmentManager, ACreatedEnvironmentIsACopyAtTheNextLevelAndAPopReturnsToTheBase)
{
    MathMeas_Environment_Manager m;
    MathMeas_Environment* base = m.fetchCurrentEnvironment();
    // Set before the nested environment is made, so that finding 2.5 there proves a copy. The
    // value comes first, the index second.
    base->setUserConstant(2.5, 1);
    MathMeas_Environment* nested = m.createNewEnvironment();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(entriesOf(m), (Entries{{0, 0}, {1, 0}}));
    EXPECT_EQ(m.environmentCount(), 2);
    EXPECT_EQ(m.currentLevel(), 2);
    EXPECT_EQ(m.fetchCurrentEnvironment(), nested);
    EXPECT_EQ(nested->getUserConstant(1), 2.5);
    EXPECT_EQ(nested->getStatusChangeInfo(), 0x1F07FFu) << "0x700 already set";

    EXPECT_EQ(m.popNextEnvironment(), base);
    EXPECT_EQ(m.currentEntry(), &m.entry(0));
    EXPECT_EQ(m.currentLevel(), 1);
    // A pop changes what is current and keeps the table: the nested environment can still be found
    // by level 1, state 0.
    EXPECT_EQ(m.findEnvironment(1, 0)->environment, nested);
    EXPECT_EQ(assertionsOf("Failed to find an environment, Level = 3, State = 0", [&] { m.findEnvironment(3, 0); }),
              1);
    // A pop needs at least two levels on the stack, and the base alone is level 1.
    EXPECT_EQ(assertionsOf("Assertion failed: usCurrentStackLevel >= 2", [&] { m.popNextEnvironment(); }), 1)
        << "below the base";
}

// Parsing creates one environment per APPLY scope as its begin token is met,
// without leaving any; analysis then walks the same scopes from a reset.
struct Scope {
    bool push;   // an APPLY begin; else an APPLY end
    int selects;   // the environment current afterwards, by creation order (0 the base)
};

TEST(MathMeasEnvironmentManager, AnalysisEntersTheEnvironmentParsingCreatedForEachScope)
{
    struct Case {
        const char* what;
        int scopes;
        std::vector<Scope> walk;
    };
    // A push takes the next environment in creation order, not the one that last stood at that
    // depth. In "two after another" both pushes go from level 1 to level 2, yet the first selects
    // 1 and the second 2. A pop returns to the enclosing scope: in "one, then two nested" leaving
    // 3 selects 2, and leaving 2 selects the base.
    const Case cases[] = {
        {"one scope", 1, {{true, 1}, {false, 0}}},
        {"two after another", 2, {{true, 1}, {false, 0}, {true, 2}, {false, 0}}},
        {"two, one inside the other", 2, {{true, 1}, {true, 2}, {false, 1}, {false, 0}}},
        {"three after another", 3, {{true, 1}, {false, 0}, {true, 2}, {false, 0}, {true, 3}, {false, 0}}},
        {"three nested", 3, {{true, 1}, {true, 2}, {true, 3}, {false, 2}, {false, 1}, {false, 0}}},
        {"one, then two nested", 3, {{true, 1}, {false, 0}, {true, 2}, {true, 3}, {false, 2}, {false, 0}}},
        {"two nested, then one", 3, {{true, 1}, {true, 2}, {false, 1}, {false, 0}, {true, 3}, {false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MathMeas_Environment_Manager m;
        // Index 0 is the base, so a step's selects value can be used directly as an index here.
        std::vector<MathMeas_Environment*> created{m.fetchCurrentEnvironment()};
        for (int s = 0; s < c.scopes; ++s)
            created.push_back(m.createNewEnvironment());
        for (MathMeas_Environment* e : created)
            ASSERT_NE(e, nullptr);
        // The second pass shows that a reset also starts the choice of environments afresh;
        // otherwise its first push would look beyond those already entered.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(m.resetToBaseEnvironment(), created[0]);
            EXPECT_EQ(m.currentLevel(), 1);
            uint16_t depth = 1;
            for (const Scope& step : c.walk) {
                MathMeas_Environment* e = step.push ? m.pushNextEnvironment() : m.popNextEnvironment();
                // The expected level is worked out from the steps alone, starting at 1 for the
                // base, independently of the manager.
                depth = static_cast<uint16_t>(step.push ? depth + 1 : depth - 1);
                EXPECT_EQ(e, created[step.selects]);
                EXPECT_EQ(m.fetchCurrentEnvironment(), created[step.selects]);
                EXPECT_EQ(m.currentLevel(), depth);
            }
        }
    }
}

TEST(MathMeasEnvironmentManager, AFourthScopeIsRefusedWithoutWritingPastTheTable)
{
    MathMeas_Environment_Manager m;
    // The base and three scopes fill the table, which holds four entries.
    for (int s = 0; s < 3; ++s)
        ASSERT_NE(m.createNewEnvironment(), nullptr);
    const Entries full = entriesOf(m);
    EXPECT_EQ(full, (Entries{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    MathMeas_Environment* last = m.fetchCurrentEnvironment();
    EXPECT_EQ(m.createNewEnvironment(), nullptr);
    // A local object, so the manager must not keep its address when it refuses the push.
    MathMeas_Environment extra;
    EXPECT_FALSE(m.pushNewEnvironment(&extra)) << "stays the caller's";
    EXPECT_EQ(entriesOf(m), full);
    EXPECT_EQ(m.environmentCount(), 4);
    EXPECT_EQ(m.fetchCurrentEnvironment(), last);

    // Analysis: a fourth push finds no environment.
    m.resetToBaseEnvironment();
    for (int s = 0; s < 3; ++s)
        m.pushNextEnvironment();
    // The three pushes before this have entered all three scopes, so nothing is left to select and
    // the task stops instead of returning null.
    EXPECT_EQ(assertionsOf("Failed to find an environment", [&] { m.pushNextEnvironment(); }), 1);
    // A manager parsing scopes one after another reuses no slot either.
    MathMeas_Environment_Manager sequential;
    // Each pop returns to level 1, yet the fourth creation still fails: the limit is on
    // environments created, not on how deeply they are nested.
    for (int s = 0; s < 3; ++s) {
        ASSERT_NE(sequential.createNewEnvironment(), nullptr);
        sequential.popNextEnvironment();
    }
    EXPECT_EQ(sequential.createNewEnvironment(), nullptr);
    EXPECT_EQ(sequential.environmentCount(), 4);
}

TEST(MathMeasEnvironmentManager, AResetDiscardsEverythingTheRunAllocatedFromThePool)
{
    MathMeas_Environment_Manager m;
    const PART_ID pool = m.fetchEnvPoolPart_Id();
    // Taken after construction, so whatever the manager itself keeps in the pool cancels out of
    // the later comparisons.
    MEM_PART_STATS fresh{};
    memPartInfoGet(pool, &fresh);
    // These blocks are never freed one by one. The reset takes them all back, so no pointer into
    // the pool may be used after it.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(memPartAlloc(pool, 400), nullptr);
    MEM_PART_STATS used{};
    memPartInfoGet(pool, &used);
    EXPECT_EQ(used.numBlocksAlloc, fresh.numBlocksAlloc + 5);
    m.createNewEnvironment();
    // Read from entry 0, because the environment just created is now the current one.
    MathMeas_Environment* base = m.entry(0).environment;
    EXPECT_EQ(m.resetToBaseEnvironment(), base);
    EXPECT_EQ(m.fetchCurrentEnvironment(), base);
    EXPECT_EQ(m.fetchEnvPoolPart_Id(), pool);
    MEM_PART_STATS after{};
    memPartInfoGet(pool, &after);
    EXPECT_EQ(after.numBlocksAlloc, fresh.numBlocksAlloc);
    // The largest free block is back to its first size as well, so repeated runs do not split the
    // pool into smaller pieces. The partition id also stays the same and can be kept across
    // resets.
    EXPECT_EQ(after.maxBlockSizeFree, fresh.maxBlockSizeFree);
    EXPECT_EQ(memPartOptionsGet(pool), 0x1E0u);
    EXPECT_EQ(m.environmentCount(), 2) << "the table's environments are not the pool's";
}

// ---- Refreshes ----

class Refresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Records carry a transaction tag that takes effect only when it equals this stamp. The
        // tests use 41 for a tag that must be ignored and 42 for one that must act.
        m.setTransactionStamp(42);
        // The second argument is the mask: a value of 0 under a full mask clears every status bit,
        // so whatever a test finds later was set by its refresh.
        base()->setStatusChangeInfo(0, ~0u);
        // The refreshes write the base whatever environment is current.
        nested = m.createNewEnvironment();
        // The nested environment starts with status bits of its own and needs its own clearing, or
        // the check after each test would fail.
        nested->setStatusChangeInfo(0, ~0u);
    }
    void TearDown() override
    {
        EXPECT_EQ(nested->getStatusChangeInfo(), 0u) << "a nested environment is not refreshed";
    }
    // Goes through entry 0, since the current environment is the nested one throughout these
    // tests.
    MathMeas_Environment* base() { return m.entry(0).environment; }
    MathMeas_Environment_Manager m;
    MathMeas_Environment* nested = nullptr;
};

TEST_F(Refresh, TheGlobalRecordAsksForNullWaveformsAndARestartMarksEverything)
{
    struct Case {
        int32_t runFlag;
        uint64_t restart;
        int32_t nullWaveforms;
        uint32_t status;
        uint64_t clearTag;
    };
    // A run flag of 0 asks for null waveforms, whatever the restart tag. Tag 41 marks nothing; tag
    // 42 equals the stamp, sets every status bit except 0x1000 and is stored as the clear tag.
    const Case cases[] = {
        {1, 0, 0, 0, 0},
        {0, 41, 1, 0, 0},
        {1, 42, 0, 0xFFFFEFFF, 42},
        {0, 42, 1, 0xFFFFEFFF, 42},
    };
    for (const Case& c : cases) {
        // Status bits add up over refreshes and the clear tag stays, so both go back to 0 before
        // each row.
        base()->setStatusChangeInfo(0, ~0u);
        base()->setClearTransactionTag(0);
        MathMeas_RTL_Environment record(c.runFlag, c.restart, 7);
        m.setGlobalEnvironmentInfo(&record);
        EXPECT_EQ(base()->getProduceNullWaveforms(), c.nullWaveforms) << c.runFlag;
        EXPECT_EQ(base()->getStatusChangeInfo(), c.status) << c.restart;
        EXPECT_EQ(base()->getClearTransactionTag(), c.clearTag);
        EXPECT_EQ(base()->getPauseTheExecutor(), 0) << "the record does not pause";
    }
}

TEST_F(Refresh, OnlyAChangedUserConstantMarksTheMathSettings)
{
    MathMeas_RTL_MathEnvironment record(0, {0, 0, 0, 0, 0, 0, 0, 0});
    // The record is compared with what the base holds: all eight constants are already 0, so
    // applying it sets no bit.
    m.setGlobalMathEnvironmentInfo(&record);
    EXPECT_EQ(base()->getStatusChangeInfo(), 0u) << "unchanged";
    record.userConst[6] = 1.25;
    m.setGlobalMathEnvironmentInfo(&record);
    EXPECT_EQ(base()->getStatusChangeInfo(), 0x800u);
    EXPECT_EQ(base()->getUserConstant(6), 1.25);
    EXPECT_EQ(nested->getUserConstant(6), 0.0);
}

TEST_F(Refresh, MeasurementSettingsMarkWhatChangedAndWeightingNothing)
{
    // Filled with the values the base already has, so the first refresh must find no difference.
    MathMeas_RTL_MeasEnvironment record{mathenv::OFF, 0, 0, 0, 0, static_cast<int32_t>(mathenv::OFF)};
    m.setGlobalMeasEnvironmentInfo(&record);
    EXPECT_EQ(base()->getStatusChangeInfo(), 0u);
    record.statisticWeighting = 32;
    m.setGlobalMeasEnvironmentInfo(&record);
    EXPECT_EQ(base()->getStatusChangeInfo(), 0u) << "weighting is stored without a bit";
    EXPECT_EQ(base()->getStatisticsWeight(), 32u);

    struct Case {
        const char* what;
        void (*change)(MathMeas_RTL_MeasEnvironment&);
        uint32_t status;
    };
    // The record is shared and each row changes one more field, so only that field differs from
    // the base when it is applied. A frame change gives 0xC00, which is 0x400 together with 0x800,
    // the bit a changed user constant sets.
    const Case cases[] = {
        {"statistics mode", [](MathMeas_RTL_MeasEnvironment& r) { r.statisticMode = 0x1234; }, 0x400},
        {"live frame", [](MathMeas_RTL_MeasEnvironment& r) { r.selFrameLive = 3; }, 0xC00},
        {"reference frame", [](MathMeas_RTL_MeasEnvironment& r) { r.selFrameRef = 2; }, 0xC00},
        {"index to indicate", [](MathMeas_RTL_MeasEnvironment& r) { r.measIdxToIndicate = 5; }, 0x400},
        {"immediate indicate", [](MathMeas_RTL_MeasEnvironment& r) { r.immedMeasIndicate = 1; }, 0x400},
    };
    for (const Case& c : cases) {
        base()->setStatusChangeInfo(0, ~0u);
        c.change(record);
        m.setGlobalMeasEnvironmentInfo(&record);
        EXPECT_EQ(base()->getStatusChangeInfo(), c.status) << c.what;
    }
    // The live frame set in the second row is still 3 after the later rows, because the record
    // keeps all earlier changes.
    EXPECT_EQ(base()->getSelFrameLiveR(), 3);
    EXPECT_EQ(base()->getSelFrameRefR(), 2);
    EXPECT_EQ(base()->getMeasImmedIndicate(), 1);
    EXPECT_EQ(base()->getClearTransactionTag(), 0u);
}

TEST_F(Refresh, TheHistogramBoxIsStoredAndItsResetClearsTheHistogram)
{
    // The box arrives as top, bottom, left, right, then the clear tag. With tag 41 the box is
    // stored and marked but nothing is cleared.
    MathMeas_RTL_HistogramEnvironment record(0.1, 0.9, 0.2, 0.8, 41);
    m.setGlobalHistEnvironmentInfo(&record);
    EXPECT_EQ(base()->getStatusChangeInfo(), 0x100u);
    EXPECT_EQ(base()->getClearTransactionTag(), 0u) << "another transaction's reset";
    EXPECT_EQ(base()->getBoxTop(), 0.1);
    EXPECT_EQ(base()->getBoxBottom(), 0.9);
    EXPECT_EQ(base()->getBoxLeft(), 0.2);
    EXPECT_EQ(base()->getBoxRight(), 0.8);
    record.clearTag = 42;
    m.setGlobalHistEnvironmentInfo(&record);
    // The status was not cleared in between, so this is the 0x100 of the first refresh plus
    // 0x82000 for the reset.
    EXPECT_EQ(base()->getStatusChangeInfo(), 0x82100u);
    EXPECT_EQ(base()->getClearTransactionTag(), 42u);
}

TEST_F(Refresh, AMathRecordLowersTheAverageCounterAndStoresItsSettings)
{
    struct Case {
        int32_t averages;
        uint32_t counter;
    };
    // The counter becomes the smaller of itself and the new number of averages: from 10, a 4
    // lowers it to 4, while 16 and 10 leave it at 10. The setting itself is stored as given in all
    // three rows.
    for (const Case& c : {Case{4, 4}, Case{16, 10}, Case{10, 10}}) {
        base()->setAverageCounter(10);
        MathMeas_RTL_MathSpecificEnvironment record{};
        record.numAvgs = c.averages;
        m.setSpecificMathEnvironmentInfo(&record);
        EXPECT_EQ(base()->getAverageCounter(), c.counter) << c.averages;
        EXPECT_EQ(base()->getAverage(), static_cast<uint32_t>(c.averages));
    }
    // The refreshes in the loop have marked the base, so it is cleared before the next status is
    // checked.
    base()->setStatusChangeInfo(0, ~0u);
    // Set to 1 here and also to 1 in the record below, yet the refresh leaves 0: the record's
    // autoscale value is not carried over.
    base()->setSpecAutoscale(1);
    MathMeas_RTL_MathSpecificEnvironment record{};
    record.filterRisetime = 1e-9;
    record.filterMode = 2;
    record.calculateVertScaleOffset = 1;
    record.vertPosition = -1.5;
    record.vertScale = 0.5;
    record.horizScale = 1e-6;
    record.spectral.fftLength = 1024;
    record.spectral.windowType = 7;
    record.spectral.spectralSkip = 1;
    record.spectral.spectralAutoscale = 1;
    record.spectral.centerFreq = 1e6;
    record.clearTag = 41;
    m.setSpecificMathEnvironmentInfo(&record);
    EXPECT_EQ(base()->getStatusChangeInfo(), 0x800u);
    EXPECT_EQ(base()->getFilterRisetime(), 1e-9);
    EXPECT_EQ(base()->getFilterMode(), 2u);
    EXPECT_EQ(base()->getCalculateVertScaleOffset(), 1u);
    EXPECT_EQ(base()->getMathPosition(), -1.5);
    EXPECT_EQ(base()->getMathScale(), 0.5);
    EXPECT_EQ(base()->getMathHorzScale(), 1e-6);
    EXPECT_EQ(base()->getSpecFftLength(), 1024);
    EXPECT_EQ(base()->getSpecWindowType(), 7u);
    EXPECT_EQ(base()->getSpectralSkip(), 1);
    EXPECT_EQ(base()->getSpecCenterFreq(), 1e6);
    EXPECT_EQ(base()->getSpecAutoscale(), 0) << "reset at every refresh";
    record.clearTag = 42;
    m.setSpecificMathEnvironmentInfo(&record);
    // The 0x800 from the stored settings plus 0x102000 for the clear, which again needs the tag to
    // equal the stamp.
    EXPECT_EQ(base()->getStatusChangeInfo(), 0x102800u);
    EXPECT_EQ(base()->getClearTransactionTag(), 42u);
}

TEST_F(Refresh, AMeasurementRecordStoresSourceOneAndCachesSourceTwo)
{
    MathMeas_RTL_MeasSpecificEnvironment record{};
    record.gating = mathenv::ON;
    record.highRefRelative = 0.8f;
    record.executionInterval = 0.5;
    // Each of the twelve values differs from its counterpart in source two, so a field taken from
    // the wrong source would show in the checks.
    record.source1 = {HL_REF_ABSOLUTE, HL_MINMAX, MEAStrackHigh, -1.0f, 1.0f, 0.4f, 0.2f, 1, 43, 1, 0.1, 0.9};
    record.source2 = {HL_REF_PERCENT, HL_MEAN, MEAStrackLow, -2.0f, 2.0f, 0.6f, 0.3f, -1, 45, 0, 0.2, 0.7};
    record.clearTag = 41;
    // The record brings no value for this, so a number set beforehand must survive the refresh.
    base()->setHysteresis(0.3f);
    m.setSpecificMeasEnvironmentInfo(&record);
    EXPECT_EQ(base()->getStatusChangeInfo(), 0x400u);
    EXPECT_EQ(base()->getClearTransactionTag(), 0u);
    EXPECT_EQ(base()->getHRel(), 0.8f);
    EXPECT_EQ(base()->getExecutionInterval(), 0.5);
    EXPECT_EQ(base()->getReferenceMethod(), HL_REF_ABSOLUTE);
    EXPECT_EQ(base()->getHLMethod(), HL_MINMAX);
    EXPECT_EQ(base()->getTracking(), MEAStrackHigh);
    EXPECT_EQ(base()->getUserLow(), -1.0f);
    EXPECT_EQ(base()->getUserHigh(), 1.0f);
    EXPECT_EQ(base()->getMRel(), 0.4f);
    EXPECT_EQ(base()->getMAbs(), 0.2f);
    EXPECT_EQ(base()->getCrossSearchPolarity(), 43u);
    EXPECT_EQ(base()->getStartGate(), 0.1);
    EXPECT_EQ(base()->getEndGate(), 0.9);
    EXPECT_EQ(base()->getHysteresis(), 0.3f) << "not touched";
    // The getter fills the caller's structure. Source two reaches only this cache, while the
    // base's own settings keep the values of source one.
    MathMeas_RTL_ParamsPerSource cached{};
    base()->getSource2Cache(cached);
    EXPECT_EQ(cached.direction, -1);
    EXPECT_EQ(cached.startGate, 0.2);
    record.clearTag = 42;
    m.setSpecificMeasEnvironmentInfo(&record);
    // The 0x400 of the settings plus 0x22000 for the clear. The histogram, math and measurement
    // clears all include 0x2000, and each adds one bit of its own: 0x80000, 0x100000 and 0x20000.
    EXPECT_EQ(base()->getStatusChangeInfo(), 0x22400u);
    EXPECT_EQ(base()->getClearTransactionTag(), 42u);
}

// ---- Measurements ----

TEST(MathMeasEnvironmentManager, ASecondSourceMeasuresWithASource2EnvironmentOfThePool)
{
    MathMeas_Environment_Manager m;
    MathMeas_Environment* base = m.fetchCurrentEnvironment();
    // Different numbers at the same index of the two lists, so the checks below can tell which
    // list an environment reads.
    base->qmlSrcGet(0).set(1, 10);
    base->qmlSrcGet(1).set(1, 20);
    base->setGating(mathenv::ON);
    base->setStartGate(0.1);
    base->setHRel(0.7f);
    base->setUserConstant(3.0, 0);
    // Differs from what the base holds for itself, for example a start gate of 0.25 against 0.1,
    // so the origin of each value read later is clear.
    base->setSource2Cache({HL_REF_ABSOLUTE, HL_MEAN, MEAStrackLow, -2.0f, 2.0f, 0.6f, 0.3f, -1, 45, 1, 0.25, 0.75});
    const PART_ID pool = m.fetchEnvPoolPart_Id();
    MEM_PART_STATS fresh{};
    memPartInfoGet(pool, &fresh);

    WfmFacade record(WFMDATA_VECTOR, 1);
    Conversions_Strategy* conversion = MathMeas_Select_Conversion_Strategy(&record, 0, 0);
    ASSERT_NE(conversion, nullptr);
    // Source 0 needs no environment of its own: it works directly on the base and knows its
    // manager, while the second measurement below has none.
    Measurements* first = m.createMeasurement(conversion, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->environmentGet(), base);
    EXPECT_EQ(first->managerGet(), &m);

    Measurements* second = m.createMeasurement(conversion, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->managerGet(), nullptr);
    MathMeas_Environment* s2 = second->environmentGet();
    ASSERT_NE(s2, base);
    EXPECT_NE(dynamic_cast<MathMeas_Source2Environment*>(s2), nullptr);
    // The id of the partition stands in the word just ahead of the object. Reading it this way
    // relies on the base class pointer being the start of the allocation.
    EXPECT_EQ(*reinterpret_cast<PART_ID*>(reinterpret_cast<char*>(s2) - sizeof(PART_ID)), pool);
    EXPECT_TRUE(s2->isEnvAlias());
    EXPECT_EQ(s2->getSourceIndex(), 1);
    EXPECT_EQ(s2->qmlSrcGet(0).get(1), 20) << "the parent's source-1 list as its source 0";
    // The same list object and not a copy, so a change to the base's list shows here at once and
    // the base must outlive this environment.
    EXPECT_EQ(&s2->qmlSrcGet(0), &base->qmlSrcGet(1));
    EXPECT_EQ(s2->getReferenceMethod(), HL_REF_ABSOLUTE);
    EXPECT_EQ(s2->getHLMethod(), HL_MEAN);
    EXPECT_EQ(s2->getTracking(), MEAStrackLow);
    EXPECT_EQ(s2->getLowAbsolute(), -2.0f);
    EXPECT_EQ(s2->getHighAbsolute(), 2.0f);
    EXPECT_EQ(s2->getMRel(), 0.6f);
    EXPECT_EQ(s2->getMAbs(), 0.3f);
    EXPECT_EQ(s2->getCrossSearchDirection(), -1);
    EXPECT_EQ(s2->getCrossSearchPolarity(), 45u);
    EXPECT_EQ(s2->getSignalType(), 1u);
    EXPECT_EQ(s2->getStartGate(), 0.25);
    EXPECT_EQ(s2->getEndGate(), 0.75);
    EXPECT_EQ(s2->getHRel(), 0.7f) << "the rest from the parent";
    // User constants are not taken from the parent: the base holds 3.0 at index 0, and this
    // environment reads 0.0.
    EXPECT_EQ(s2->getUserConstant(0), 0.0);

    // The manager's environments are untouched.
    EXPECT_EQ(m.environmentCount(), 1);
    EXPECT_EQ(m.fetchCurrentEnvironment(), base);
    EXPECT_EQ(base->getStartGate(), 0.1);
    // The cached tracking value for source two was low; the base still has its own, so making the
    // second environment did not write back.
    EXPECT_EQ(base->getTracking(), MEAStrackBoth);
    EXPECT_EQ(base->qmlSrcGet(0).get(1), 10);
    MEM_PART_STATS used{};
    memPartInfoGet(pool, &used);
    // The first measurement adds one block and the second adds two, itself and its environment.
    EXPECT_EQ(used.numBlocksAlloc, fresh.numBlocksAlloc + 3) << "two measurements and the environment";

    // The next run's reset discards them; the base's lists stay.
    m.resetToBaseEnvironment();
    MEM_PART_STATS after{};
    memPartInfoGet(pool, &after);
    EXPECT_EQ(after.numBlocksAlloc, fresh.numBlocksAlloc);
    EXPECT_EQ(base->qmlSrcGet(1).get(1), 20);
    // A reset keeps the qualifier lists; clearing them takes this separate call, which turns the
    // 20 into 0.
    m.initMeasQuals();
    EXPECT_EQ(base->qmlSrcGet(1).get(1), 0);
    // Both measurements were given this one strategy, so it is deleted only after the reset has
    // discarded them.
    delete conversion;
}

}  // namespace
