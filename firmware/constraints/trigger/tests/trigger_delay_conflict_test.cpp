// The B trigger beside every main trigger kind, in both orders, on the instrument's
// definition: whatever the settings end with must never ask the comparator
// warehouse for one comparator twice. The comparators come from the warehouse's own
// look-up; the levels each kind switches on (rule and source) are the hardware
// factory's: a delayed edge level takes the delayed rule, a runt, transition or
// AMI communication trigger its upper threshold on the delayed rule and its lower
// on the main rule, a video trigger its level on the delayed rule, a timeout on
// either polarity the delayed rule, set-up/hold its data level on the delayed rule,
// pattern and state one logic comparator per channel.
#include <string>
#include <utility>
#include <vector>

#include "trigger/cvx_comparator_warehouse.h"
#include "trigger/trigger_level.h"
#include "trigger_fixture.h"

using namespace trigtest;

namespace {

constexpr uint32_t TRIGeither = 0x00930004u;
constexpr uint32_t TRIGstaysHigh = 0x00B18004u;
constexpr uint32_t trigMgr_timeoutPolarity = 0x00E38070u;
constexpr uint32_t kSources[] = {::WFMch1, ::WFMch2, ::WFMch3, ::WFMch4};

struct Level {
    int32_t rule;
    uint32_t source;
};

// One main trigger kind: the sets that choose it (with its source s) and whether
// the definition lets the B trigger run beside it.
struct Kind {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> (*sets)(uint32_t s);
    bool delayAllowed;
};

const Kind kKinds[] = {
    {"edge",
     [](uint32_t s) { return std::vector<std::pair<uint32_t, uint32_t>>{{trigMgr_mainTriggerType, TRIGedge},
                                                                        {trigMgr_mainEdgeSource, s}}; },
     true},
    {"glitch",
     [](uint32_t s) {
         return std::vector<std::pair<uint32_t, uint32_t>>{{trigMgr_mainTriggerType, TRIGpulse},
                                                           {trigMgr_mainPulseTriggerClass, TRIGglitch},
                                                           {trigMgr_mainPulseSource, s}};
     },
     true},
    {"width",
     [](uint32_t s) {
         return std::vector<std::pair<uint32_t, uint32_t>>{{trigMgr_mainTriggerType, TRIGpulse},
                                                           {trigMgr_mainPulseTriggerClass, TRIGwidth},
                                                           {trigMgr_mainPulseSource, s}};
     },
     true},
    {"runt",
     [](uint32_t s) {
         return std::vector<std::pair<uint32_t, uint32_t>>{{trigMgr_mainTriggerType, TRIGpulse},
                                                           {trigMgr_mainPulseTriggerClass, TRIGrunt},
                                                           {trigMgr_mainPulseSource, s}};
     },
     false},
    {"transition",
     [](uint32_t s) {
         return std::vector<std::pair<uint32_t, uint32_t>>{{trigMgr_mainTriggerType, TRIGpulse},
                                                           {trigMgr_mainPulseTriggerClass, TRIGtransition},
                                                           {trigMgr_mainPulseSource, s}};
     },
     false},
    {"timeout either",
     [](uint32_t s) {
         return std::vector<std::pair<uint32_t, uint32_t>>{{trigMgr_mainTriggerType, TRIGpulse},
                                                           {trigMgr_mainPulseTriggerClass, TRIGtimeout},
                                                           {trigMgr_timeoutPolarity, TRIGeither},
                                                           {trigMgr_mainPulseSource, s}};
     },
     false},
    {"timeout stays high",
     [](uint32_t s) {
         return std::vector<std::pair<uint32_t, uint32_t>>{{trigMgr_mainTriggerType, TRIGpulse},
                                                           {trigMgr_mainPulseTriggerClass, TRIGtimeout},
                                                           {trigMgr_timeoutPolarity, TRIGstaysHigh},
                                                           {trigMgr_mainPulseSource, s}};
     },
     false},
    {"pattern",
     [](uint32_t) {
         return std::vector<std::pair<uint32_t, uint32_t>>{{trigMgr_mainTriggerType, TRIGlogic},
                                                           {trigMgr_mainLogicTriggerClass, TRIGpattern}};
     },
     false},
    {"setup/hold",
     [](uint32_t s) {
         return std::vector<std::pair<uint32_t, uint32_t>>{{trigMgr_mainTriggerType, TRIGlogic},
                                                           {trigMgr_mainLogicTriggerClass, TRIGsetupHold},
                                                           {trigMgr_setHoldClockSource, s},
                                                           {trigMgr_setHoldDataSource, s}};
     },
     false},
    {"AMI communication",
     [](uint32_t s) {
         return std::vector<std::pair<uint32_t, uint32_t>>{{trigMgr_mainTriggerType, TRIGcomm},
                                                           {trigMgr_commCode, MASKcodeAMI},
                                                           {trigMgr_commSource, s}};
     },
     false},
    {"video",
     [](uint32_t s) { return std::vector<std::pair<uint32_t, uint32_t>>{{trigMgr_mainTriggerType, TRIGvideoType},
                                                                        {trigMgr_videoSource, s}}; },
     false},
};

class DelayConflict : public TriggerTest {
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        if (trigComparatorWarehouse == nullptr)
            trigComparatorWarehouse = new CvxComparatorWarehouse(channels);   // lives on, as on the board
        warehouse = trigComparatorWarehouse;
        trigMainEdgeSourceRecord = &mainEdgeSource;
        trigMainTriggerTypeRecord = &mainType;
    }
    void TearDown() override
    {
        trigMainEdgeSourceRecord = trigMainTriggerTypeRecord = nullptr;
        TriggerTest::TearDown();
    }

    uint32_t enumValue(uint32_t id) { return value<uint32_t>(id); }

    // The levels the committed settings switch on, read back from the store.
    std::vector<Level> activeLevels()
    {
        std::vector<Level> levels;
        const uint32_t type = enumValue(trigMgr_mainTriggerType);
        const uint32_t pulse = enumValue(trigMgr_mainPulseSource);
        if (type == TRIGedge) {
            levels.push_back({TRIG_ALLOC_MAIN, enumValue(trigMgr_mainEdgeSource)});
        } else if (type == TRIGpulse) {
            const uint32_t pulseClass = enumValue(trigMgr_mainPulseTriggerClass);
            if (pulseClass == TRIGrunt || pulseClass == TRIGtransition)
                levels.push_back({TRIG_ALLOC_DELAYED, pulse});
            const bool either = pulseClass == TRIGtimeout && enumValue(trigMgr_timeoutPolarity) == TRIGeither;
            levels.push_back({either ? TRIG_ALLOC_DELAYED : TRIG_ALLOC_MAIN, pulse});
        } else if (type == TRIGlogic) {
            if (enumValue(trigMgr_mainLogicTriggerClass) == TRIGsetupHold) {
                levels.push_back({TRIG_ALLOC_MAIN, enumValue(trigMgr_setHoldClockSource)});
                levels.push_back({TRIG_ALLOC_DELAYED, enumValue(trigMgr_setHoldDataSource)});
            } else {
                for (uint32_t s : kSources)
                    levels.push_back({TRIG_ALLOC_LOGIC, s});
            }
        } else if (type == TRIGcomm) {
            levels.push_back({TRIG_ALLOC_MAIN, enumValue(trigMgr_commSource)});
            if (enumValue(trigMgr_commCode) == MASKcodeAMI)
                levels.push_back({TRIG_ALLOC_DELAYED, enumValue(trigMgr_commSource)});
        } else if (type == TRIGvideoType) {
            levels.push_back({TRIG_ALLOC_DELAYED, enumValue(trigMgr_videoSource)});
        }
        if (enumValue(trigMgr_delayedState) == ON)
            levels.push_back({TRIG_ALLOC_DELAYED, enumValue(trigMgr_delayEdgeSource)});
        return levels;
    }

    // Two of the levels would lease the same comparator.
    bool needsOneComparatorTwice(const std::vector<Level>& levels)
    {
        mainType = enumValue(trigMgr_mainTriggerType);
        mainEdgeSource = enumValue(trigMgr_mainEdgeSource);
        std::vector<CvxComparator*> taken;
        for (const Level& l : levels) {
            CvxComparator* c = warehouse->comparatorFor(l.rule, l.source);
            for (CvxComparator* t : taken)
                if (t == c)
                    return true;
            taken.push_back(c);
        }
        return false;
    }

    int32_t choose(const Kind& kind, uint32_t source)
    {
        std::vector<Set> sets;
        for (const auto& [id, v] : kind.sets(source))
            sets.push_back(set(id, v));
        return transaction(sets);
    }

    // Back to an edge trigger on channel 1 without B, the B source on s.
    void reset(uint32_t bSource)
    {
        ASSERT_EQ(transaction({set(trigMgr_mainTriggerType, TRIGedge), set(trigMgr_mainEdgeSource, ::WFMch1),
                               set(trigMgr_delayedState, OFF), set(trigMgr_delayEdgeSource, bSource)}),
                  0);
        ASSERT_EQ(enumValue(trigMgr_delayedState), OFF);
    }

    static inline ChannelTriggerInfo channels[4] = {};
    CvxComparatorWarehouse* warehouse = nullptr;
    uint32_t mainEdgeSource = 0;
    uint32_t mainType = 0;
};

}  // namespace

TEST_F(DelayConflict, EveryOrderEndsWithNoComparatorNeededTwice)
{
    const uint32_t bSources[] = {::WFMch1, ::WFMch2, ::WFMch3, ::WFMch4, AUXtrigSrc};
    int conflictsRefused = 0;
    for (const Kind& kind : kKinds)
        for (uint32_t source : kSources)
            for (uint32_t bSource : bSources) {
                SCOPED_TRACE(testing::Message() << kind.name << " on " << std::hex << source << ", B on " << bSource);
                // The kind's levels and B's, as if both ran: the pair the warehouse cannot serve.
                ASSERT_NO_FATAL_FAILURE(reset(bSource));
                ASSERT_EQ(choose(kind, source), 0);
                std::vector<Level> both = activeLevels();
                both.push_back({TRIG_ALLOC_DELAYED, bSource});
                const bool conflict = needsOneComparatorTwice(both);
                EXPECT_TRUE(!conflict || !kind.delayAllowed) << "a kind that keeps B needs B's comparator";

                // B first, then the kind: a kind without B turns it off and says nothing.
                ASSERT_NO_FATAL_FAILURE(reset(bSource));
                ASSERT_EQ(transaction(trigMgr_delayedState, ON), 0);
                ASSERT_EQ(enumValue(trigMgr_delayedState), ON);
                ASSERT_EQ(choose(kind, source), 0);
                EXPECT_EQ(enumValue(trigMgr_delayedState), kind.delayAllowed ? ON : OFF);
                EXPECT_TRUE(errors.empty());
                EXPECT_FALSE(needsOneComparatorTwice(activeLevels()));

                // The kind first, then B: B is refused with "Trigger delay not available."
                ASSERT_NO_FATAL_FAILURE(reset(bSource));
                ASSERT_EQ(choose(kind, source), 0);
                ASSERT_EQ(transaction(trigMgr_delayedState, ON), 0);
                EXPECT_EQ(enumValue(trigMgr_delayedState), kind.delayAllowed ? ON : OFF);
                EXPECT_EQ(errors, kind.delayAllowed ? std::set<uint32_t>{} : std::set<uint32_t>{92});
                EXPECT_FALSE(needsOneComparatorTwice(activeLevels()));
                conflictsRefused += conflict ? 1 : 0;
            }
    // The table must hold the pairs that matter: B beside a delayed-rule level.
    EXPECT_GT(conflictsRefused, 0);
}

TEST_F(DelayConflict, AuxBesideAnAuxEdgeSharesTheMainComparator)
{
    // The main edge on the aux input holds the aux comparator; B on aux is accepted
    // and its level goes to the dummy, which drives nothing.
    ASSERT_NO_FATAL_FAILURE(reset(AUXtrigSrc));
    ASSERT_EQ(transaction(trigMgr_mainEdgeSource, AUXtrigSrc), 0);
    ASSERT_EQ(transaction(trigMgr_delayedState, ON), 0);
    EXPECT_EQ(enumValue(trigMgr_delayedState), ON);
    EXPECT_TRUE(errors.empty());
    const std::vector<Level> levels = activeLevels();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_FALSE(needsOneComparatorTwice(levels));
    EXPECT_EQ(warehouse->comparatorFor(TRIG_ALLOC_MAIN, AUXtrigSrc), warehouse->auxComparator());
    EXPECT_EQ(warehouse->comparatorFor(TRIG_ALLOC_DELAYED, AUXtrigSrc), warehouse->dummyComparator());
    // Under a glitch trigger the aux comparator is free again: B takes it.
    ASSERT_EQ(choose(kKinds[1], ::WFMch1), 0);
    mainType = enumValue(trigMgr_mainTriggerType);
    EXPECT_EQ(warehouse->comparatorFor(TRIG_ALLOC_DELAYED, AUXtrigSrc), warehouse->auxComparator());
}
