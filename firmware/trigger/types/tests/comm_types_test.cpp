// The communication trigger types: what the AMI model tells the transition
// implementor, the aborter's target lists of AMI and CMI, the line codes' time
// skew, the aborter following the pulse form through the acquisition pass, and
// init-50 levels searched on the simulated board's channel-1 sine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "acqproc_sim.h"
#include "acq_trigger_sim.h"
#include "acquisition/frame_checks.h"
#include "front_end_sim.h"
#include "mapper/tests/up_queues.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/up_data_sender.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_init.h"
#include "run_in_task.h"
#include "serial_trace.h"
#include "trigger_devices.h"
#include "trigger/comm_types.h"
#include "trigger/level_search.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_system.h"
#include "trigger_sim.h"
#include "trigger_status_sim.h"

using namespace trigenum;
using namespace commcode;

namespace {

// Expected as start and end of each AMI window slot that is not in use.
constexpr float kEnd = -1.0e10f;
// Identifiers under which the two AMI thresholds are expected among the values sent up after an
// init-50 search.
constexpr uint32_t trigMgr_commAmiHighThreshold = 0x01A3005Cu;
constexpr uint32_t trigMgr_commAmiLowThreshold = 0x01A3405Cu;

// One log shared by all recording implementors, so a test can check the order of events across
// models, such as one going off before the next comes on. CommPassTest::pass() empties it before
// each run.
std::vector<std::string>& events()
{
    static std::vector<std::string> e;
    return e;
}

// Stands in for the hardware side of the AMI models and logs what it is told. Since all AMI models
// use this class, plus-one and minus-one appear under the same "ami" name and differ only in the
// polarity logged.
class RecordingPN : public PNImplementor {
public:
    double timeSkew() override { return getModel()->getTimeSkew(); }
    int32_t timeInterpolator() override { return 0; }

protected:
    void doActivate() override { events().push_back("ami:on"); }
    void doDeactivate() override { events().push_back("ami:off"); }
    void doUpdate() override
    {
        // Reads the settings through the model interface as a hardware implementor would. Channel
        // 1 with 3 presample bits at 1e6 bit/s and a positive slope gives "ami:update 448004
        // aa4004 3e-06 3b0004": source, when, time, polarity.
        IPNTypeModel* m = getModel();
        char text[96];
        std::snprintf(text, sizeof text, "ami:update %x %x %g %x", m->getSource(), m->getWhen(),
                      static_cast<double>(m->getTime()), m->getPolarity());
        events().push_back(text);
    }
};

// Logs for the models that use the edge trigger. The name given at construction tells them apart,
// because several of them exist side by side in one tree.
class RecordingEdge : public EdgeImplementor {
public:
    explicit RecordingEdge(std::string n) : name(std::move(n)) {}
    double timeSkew() override { return getModel()->getTimeSkew(); }
    int32_t timeInterpolator() override { return 0; }

protected:
    void doActivate() override { events().push_back(name + ":on"); }
    void doDeactivate() override { events().push_back(name + ":off"); }
    void doUpdate() override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%s:update %x", name.c_str(), getModel()->getSlope());
        events().push_back(text);
    }

private:
    std::string name;
};

using uptest::UpValue;

// The levels sent up; the init-50 acknowledgements (DONE) are left out.
std::vector<UpValue> upTaken()
{
    // Keeps the order in which the values were sent, which the init-50 test relies on when it
    // compares them by position.
    std::vector<UpValue> levels;
    for (const UpValue& v : uptest::takeImmediateFloats())
        if (v.id != uptest::kUpEot && v.id != 0x00DD00F0 && v.id != 0x01AF8070 && v.id != 0x00D5C0F0)
            levels.push_back(v);
    return levels;
}

// The records the models read (static: the dispatcher keeps the receivers).
struct Records {
    AnEnumInfo source{WFMch1};
    AnEnumInfo pulseForm{TRIGplusOne};
    AnEnumInfo code{MASKcodeAMI};
    // The last value is the bit rate, so one bit lasts 1 us unless a test changes it.
    CommCommonInfo common{0, 0, 1e6f};
    // Presample bits first, total bits second.
    CommBitInfo bits{3, 8};
    CommCMIInfo cmi{TRIGzero, 0};
    AFloatInfo high{0.0f};
    AFloatInfo low{0.0f};
    AFloatInfo level{0.0f};
    TriggerEdgeInfo dcRise{TRIGdc, TRIGslopePositive};
    AnEnumInfo init50{DONE};
    // Each row starts with position in divisions, volts per division and offset. Channel 2 is
    // deliberately off centre, so a level there differs from what the aborter compares; on the
    // other channels the two are equal.
    ChannelTriggerInfo channels[4] = {
        {0.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f},
        {2.0f, 0.5f, 0.25f, 0, 1.0f, 1.0f},
        {0.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f},
        {0.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f},
    };
};

// The rule decides which event's set the comparator comes from. Source and level are attached as
// pointers, so tests may change the records after the model is built.
TriggerLevelModel* levelModel(int32_t rule, AnEnumInfo* source, AFloatInfo* level)
{
    auto* model = new TriggerLevelModel(rule);
    model->attachToSource(source);
    model->attachToLevel(level);
    return model;
}

// Builds an AMI model with all its partners: the high threshold from the delayed set, the low one
// from the main set, an aborter and a recording implementor.
CATypeModel* amiModel(Records& r)
{
    auto* ami = new CATypeModel(r.channels);
    ami->attachToSource(&r.source);
    ami->attachToInfo(&r.pulseForm);
    ami->attachToCommon(&r.common);
    ami->attachToBits(&r.bits);
    ami->setAborter(new AcqTrigAborter());
    ami->setThresholdModel(levelModel(TRIG_ALLOC_DELAYED, &r.source, &r.high),
                           levelModel(TRIG_ALLOC_MAIN, &r.source, &r.low));
    ami->setCommImplementor(new RecordingPN());
    return fwtest::keptForGood(ami);   // models live until power-off
}

// Serves the line codes that run on the edge trigger with one level and no aborter. The name marks
// the model's entries in the event log.
template <typename M>
M* edgeCode(Records& r, const char* name)
{
    auto* model = new M();
    model->attachToSource(&r.source);
    model->attachToInfo(&r.dcRise);
    model->attachToCommon(&r.common);
    model->setLevelModel(levelModel(TRIG_ALLOC_MAIN, &r.source, &r.level));
    model->setEdgeImplementor(new RecordingEdge(name));
    return fwtest::keptForGood(model);
}

// CMI needs both sides: one main level and an edge implementor like the other edge codes, plus an
// aborter like AMI.
CCTypeModel* cmiModel(Records& r)
{
    auto* cmi = new CCTypeModel(r.channels);
    cmi->attachToSource(&r.source);
    cmi->attachToInfo(&r.dcRise);
    cmi->attachToCmiInfo(&r.cmi);
    cmi->attachToCommon(&r.common);
    cmi->setAborter(new AcqTrigAborter());
    cmi->setLevelModel(levelModel(TRIG_ALLOC_MAIN, &r.source, &r.level));
    cmi->setEdgeImplementor(new RecordingEdge("cmi"));
    return fwtest::keptForGood(cmi);
}

TRIGGER_TARGETS targetsOf(ITrigAbortUser* user)
{
    TRIGGER_TARGETS t{};
    // A value that no model computes is put everywhere first, so a test can tell an element that
    // was written from one that fillTargetList() left alone.
    for (int i = 0; i < TRIGGER_TARGET_WINDOWS; ++i)
        t.upperThreshold[i] = t.lowerThreshold[i] = t.windowStart[i] = t.windowEnd[i] = 12345.0f;
    user->fillTargetList(&t);
    return t;
}

}  // namespace

// The transition time is the presample count divided by the bit rate, with 1 ns in place of zero.
TEST(CommTypes, AmiTransitionTimeAndPolarityFollowBitsAndPulseForm)
{
    static Records r;
    CATypeModel* ami = amiModel(r);
    struct Case {
        int32_t presample;
        float bitRate;
        double time;
    };
    // 3 bits at 1e6 bit/s make 3 us and 2 bits at 1e9 make 2 ns. A presample of 0 would make no
    // time at all, and 1 ns is expected instead.
    for (const Case& c : {Case{0, 1e6f, 1e-9}, Case{3, 1e6f, 3e-6}, Case{2, 1e9f, 2e-9}}) {
        SCOPED_TRACE(c.presample);
        r.bits = {c.presample, 8};
        r.common.bitRate = c.bitRate;
        EXPECT_NEAR(ami->getTime(), c.time, c.time * 1e-6);
    }
    // Only the low 16 bits of the setting count, as a signed number.
    r.bits = {0x10000, 8};
    // The low half of 0x10000 is zero, so the answer is the same 1 ns as for a presample of 0. At
    // the 1e9 bit/s left by the last case, the full number would give about 65.5 us.
    EXPECT_FLOAT_EQ(ami->getTime(), 1e-9f);
    EXPECT_EQ(ami->getWhen(), TRIGgreaterThan);
    struct Form {
        uint32_t pulseForm;
        uint32_t polarity;
        double skewBits;
    };
    // One bit is now 1 ns long, so the eye diagram's five bits of skew should read 5 ns.
    r.common.bitRate = 1e9f;
    for (const Form& f : {Form{TRIGplusOne, TRIGslopePositive, 0.0}, Form{TRIGminusOne, TRIGslopeNegative, 0.0},
                          Form{TRIGeyeDiagram, TRIGslopePositive, 5.0}}) {
        SCOPED_TRACE(f.pulseForm);
        r.pulseForm.value = f.pulseForm;
        EXPECT_EQ(ami->getPolarity(), f.polarity);
        EXPECT_NEAR(ami->getTimeSkew(), f.skewBits * 1e-9, 1e-15);
    }
    EXPECT_EQ(ami->getTypeId(), static_cast<int32_t>(TRIGcomm));
    EXPECT_EQ(ami->getCoupling(), TRIGdc);
}

TEST(CommTypes, AmiTargetListHasOneWindowPerBitAfterThePresample)
{
    static Records r;
    CATypeModel* ami = amiModel(r);
    r.common.bitRate = 1e6f;   // 1 us bits
    struct Case {
        int32_t total, presample;
        int windows;
    };
    // The expected count is total minus presample minus one, kept between 0 and 4: 4 - 1 - 1 gives
    // 2, 3 - 3 - 1 gives 0 instead of -1, and 8 - 1 - 1 = 6 is cut to 4.
    for (const Case& c : {Case{4, 3, 0}, Case{3, 3, 0}, Case{4, 1, 2}, Case{8, 1, 4}}) {
        SCOPED_TRACE(c.total);
        SCOPED_TRACE(c.presample);
        r.bits = {c.presample, c.total};
        const TRIGGER_TARGETS t = targetsOf(ami);
        EXPECT_EQ(t.searchStrategy, 1);
        for (int i = 0; i < TRIGGER_TARGET_WINDOWS; ++i) {
            SCOPED_TRACE(i);
            if (i < c.windows) {
                // Windows begin on whole bits and last 0.35 bit: at 1 us a bit, slot 0 covers 1.00
                // to 1.35 us and slot 1 covers 2.00 to 2.35 us.
                EXPECT_NEAR(t.windowStart[i], (i + 1) * 1e-6, 1e-12);
                EXPECT_NEAR(t.windowEnd[i], (i + 1.35) * 1e-6, 1e-12);
            } else {
                EXPECT_EQ(t.windowStart[i], kEnd);
                EXPECT_EQ(t.windowEnd[i], kEnd);
            }
        }
        // Only element 0 of the thresholds is written.
        EXPECT_EQ(t.upperThreshold[1], 12345.0f);
    }
}

// The aborter compares levels with the offset taken off and the position added in volts, so the
// same record value gives different thresholds on different channels.
TEST(CommTypes, AbortThresholdsAreTheSourceChannelsLevelsAsTheAborterComparesThem)
{
    static Records r;
    CATypeModel* ami = amiModel(r);
    CCTypeModel* cmi = cmiModel(r);
    r.common.bitRate = 1e6f;
    r.high.level = 1.0f;
    r.low.level = -0.5f;
    r.level.level = 0.75f;
    // Channel 2: position 2 div, 0.5 V/div, offset 0.25 V -> 1 + (L - 0.25).
    r.source.value = WFMch2;
    // The position is 2 x 0.5 = 1 V, so the high level gives 1 + (1.0 - 0.25) = 1.75 and the low
    // one 1 + (-0.5 - 0.25) = 0.25.
    EXPECT_FLOAT_EQ(ami->getAbortUpperThreshold(), 1.75f);
    EXPECT_FLOAT_EQ(ami->getAbortLowerThreshold(), 0.25f);
    const TRIGGER_TARGETS t = targetsOf(ami);
    EXPECT_FLOAT_EQ(t.upperThreshold[0], 1.75f);
    EXPECT_FLOAT_EQ(t.lowerThreshold[0], 0.25f);
    // By the same sum 1 + (0.75 - 0.25) = 1.5. CMI has a single level, so its upper and lower
    // abort thresholds are both this value.
    EXPECT_FLOAT_EQ(cmi->getAbortLevel(), 1.5f);
    EXPECT_EQ(cmi->getAbortUpperThreshold(), cmi->getAbortLevel());
    EXPECT_EQ(cmi->getAbortLowerThreshold(), cmi->getAbortLevel());
    r.source.value = WFMch1;
    // Channel 1 has no position and no offset, so the level comes back unchanged.
    EXPECT_FLOAT_EQ(ami->getAbortUpperThreshold(), 1.0f);

    // A source that is not a channel stops the asking task.
    r.source.value = AUXtrigSrc;
    // Run in a task of its own because the assertion stops the task that asks; a state of 1 marks
    // that, where 0 marks a normal finish.
    EXPECT_EQ(fwtest::runInTaskState([ami] { ami->getAbortUpperThreshold(); }), 1);
    EXPECT_EQ(fwtest::runInTaskState([cmi] { cmi->getAbortLevel(); }), 1);
    // Back to a real channel, so that the stops expected next come from the pulse form and not
    // from the source.
    r.source.value = WFMch1;
    // So do pulse forms outside the tables.
    r.pulseForm.value = TRIGzero;
    EXPECT_EQ(fwtest::runInTaskState([ami] { ami->getPolarity(); }), 1);
    // Any code that is no CMI pulse form would do here; this one is a valid code of another
    // setting.
    r.cmi.pulseForm = TRIGgreaterThan;
    EXPECT_EQ(fwtest::runInTaskState([cmi] { cmi->getSlope(); }), 1);
    EXPECT_EQ(fwtest::runInTaskState([cmi] {
                  float s = 0, e = 0;
                  cmi->getAbortStartEndTime(0, &s, &e);
              }),
              1);
    // The form is valid again, which leaves the window index as the only thing wrong in the next
    // call: 0 to 3 exist, 4 does not.
    r.cmi.pulseForm = TRIGzero;
    EXPECT_EQ(fwtest::runInTaskState([cmi] {
                  float s = 0, e = 0;
                  cmi->getAbortStartEndTime(4, &s, &e);
              }),
              1);
}

// Each CMI pulse form has its own table of threshold bands and time windows, both laid around the
// trigger level and scaled by the bit time.
TEST(CommTypes, CmiTargetListsByPulseForm)
{
    static Records r;
    CCTypeModel* cmi = cmiModel(r);
    r.common.bitRate = 1e6f;
    r.level.level = 0.5f;   // channel 1 at 1 V/div, centred: L = 0.5
    // A and B stand 10 V above and below the level, here 10.5 and -9.5. A band from L to A thus
    // means above the level, and one from B to L below it.
    const float L = 0.5f, A = L + 10.0f, B = L - 10.0f;
    struct Case {
        uint32_t pulseForm;
        uint32_t slope;
        float upper[4], lower[4];
        float start[4], end[4];   // bit widths
    };
    // TRIGzero expects the signal above the level in the first two windows and below it in the
    // last two. Plus-one goes below, above, below, and minus-one mirrors that. Both need three
    // windows only, so their fourth has equal thresholds and starts and ends at 1.15 bits.
    const Case cases[] = {
        {TRIGzero, TRIGslopeNegative, {A, A, L, L}, {L, L, B, B},
         {-0.25f, 0.6f, 1.11f, 1.11f}, {-0.1f, 0.9f, 1.35f, 1.35f}},
        {TRIGplusOne, TRIGslopePositive, {L, A, L, 10.0f}, {B, L, B, 10.0f},
         {-0.25f, 0.35f, 1.15f, 1.15f}, {-0.1f, 0.75f, 1.33f, 1.15f}},
        {TRIGminusOne, TRIGslopeNegative, {A, L, A, 10.0f}, {L, B, L, 10.0f},
         {-0.25f, 0.35f, 1.15f, 1.15f}, {-0.1f, 0.75f, 1.33f, 1.15f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pulseForm);
        r.cmi.pulseForm = c.pulseForm;
        EXPECT_EQ(cmi->getSlope(), c.slope);
        const TRIGGER_TARGETS t = targetsOf(cmi);
        // CMI asks for strategy 0, where the AMI lists above ask for 1.
        EXPECT_EQ(t.searchStrategy, 0);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(t.upperThreshold[i], c.upper[i]);
            EXPECT_FLOAT_EQ(t.lowerThreshold[i], c.lower[i]);
            // Table times are in bits, so at 1e6 bit/s the -0.25 of the first window becomes -0.25
            // us, ahead of the trigger.
            EXPECT_NEAR(t.windowStart[i], c.start[i] * 1e-6, 1e-12);
            EXPECT_NEAR(t.windowEnd[i], c.end[i] * 1e-6, 1e-12);
        }
        EXPECT_EQ(cmi->getTimeSkew(), 0.0);
    }
    // The eye diagram writes windows only.
    r.cmi.pulseForm = TRIGeyeDiagram;
    const TRIGGER_TARGETS eye = targetsOf(cmi);
    // The filler value is still there, which shows that no threshold was written for this form.
    EXPECT_EQ(eye.upperThreshold[0], 12345.0f);
    EXPECT_NEAR(eye.windowStart[3], 0.1e-6, 1e-12);
    // Five bits at 1 us each. The three other forms have no skew, as checked in the loop.
    EXPECT_NEAR(cmi->getTimeSkew(), 5e-6, 1e-12);
}

// The line codes on the edge trigger fix slope and coupling themselves, whatever the attached edge
// record says.
TEST(CommTypes, EdgeLineCodesAnswerAsRisingDcEdgesWithFiveBitsOfSkew)
{
    static Records r;
    r.common.bitRate = 1e9f;
    r.dcRise = {TRIGac, TRIGslopeNegative};   // never read
    NRZTypeModel* nrz = edgeCode<NRZTypeModel>(r, "nrz");
    MLT3TypeModel* mlt3 = edgeCode<MLT3TypeModel>(r, "mlt3");
    CommBasicClockTypeModel* clock = edgeCode<CommBasicClockTypeModel>(r, "clock");
    // The casts bring three different model types to their common base, since the elements of the
    // list must all have one type.
    for (CommEdgeTypeModel* m : {static_cast<CommEdgeTypeModel*>(nrz), static_cast<CommEdgeTypeModel*>(mlt3),
                                 static_cast<CommEdgeTypeModel*>(clock)}) {
        EXPECT_EQ(m->getSlope(), TRIGslopePositive);
        EXPECT_EQ(m->getCoupling(), TRIGdc);
        EXPECT_EQ(m->getSource(), WFMch1);
        EXPECT_EQ(m->getTypeId(), TRIG_TYPE_EDGE);
    }
    // Five bits at 1e9 bit/s are 5 ns. The clock code is the exception among the three and has no
    // skew.
    EXPECT_NEAR(nrz->getTimeSkew(), 5e-9, 1e-15);
    EXPECT_NEAR(mlt3->getTimeSkew(), 5e-9, 1e-15);
    EXPECT_EQ(clock->getTimeSkew(), 0.0);
    EXPECT_EQ(trigAMIDebug, 0.0);
    EXPECT_EQ(trigStartTimeDebug, 0.0f);
    EXPECT_EQ(trigEndTimeDebug, 0.0f);
}

// ---- in the acquisition pass, on the simulated board

namespace {

// Runs the models inside real acquisition passes on simulated hardware. A test calls build() and
// event->activate(), then alternates receive(), which delivers a setting, with pass(), which lets
// the models act on it.
class CommPassTest : public ::testing::Test {
protected:
    CommPassTest()
    {
        trigtest::prepareTriggerDevices();
        acqTriggerSimInstall();
        triggerSimReset();
        triggerStatusSimReset();
        initializeTriggerHW();   // loads the comparators: the board's model decides
        uptest::recordImmediateFloats();
        // The result is dropped: the call only discards values recorded so far. The event log and
        // the list of move checkers outlive a test too, so they are emptied as well.
        upTaken();
        events().clear();
        getMoveCheckers().clear();
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        TheAcqConsFuncDataDispatcher.addConsFunc(5, TRIGGER_CHANGE_NOTICE, new Notices());   // kept by it
    }
    // Stands where the timebase's trigger-position consumer is registered.
    struct Notices : ConsFuncObjectInterface {
        void execute() override {}
    };

    // The communication tree of the main event as the factory builds it.
    void build(Records& r)
    {
        // Ties each item identifier to the record the models read, so that a value delivered by
        // receive() ends up in that record.
        const struct {
            int32_t id;
            void* record;
            unsigned long size;
        } items[] = {
            {trigitem::commSource, &r.source, sizeof r.source},
            {trigitem::commAMIpulseform, &r.pulseForm, sizeof r.pulseForm},
            {trigitem::mainCommTriggerClass, &r.code, sizeof r.code},
            {trigitem::mainCommCommon, &r.common, sizeof r.common},
            {trigitem::commBitInfo, &r.bits, sizeof r.bits},
            {trigitem::mainCommCMI, &r.cmi, sizeof r.cmi},
            {trigitem::commAMIHighThreshold, &r.high, sizeof r.high},
            {trigitem::commAMILowThreshold, &r.low, sizeof r.low},
            {trigitem::mainTriggerLevel, &r.level, sizeof r.level},
            {trigitem::mainTriggerInit50, &r.init50, sizeof r.init50},
        };
        for (const auto& item : items)
            rtlMapperHelper->receiveDataInto(item.id, item.record, item.size, RTL_RESET_ACQ);
        // Relies on the four channel items having consecutive identifiers, starting at channel 1.
        for (int32_t ch = 0; ch < 4; ++ch)
            rtlMapperHelper->receiveDataInto(trigitem::ch1TriggerInfo + ch, &r.channels[ch], sizeof r.channels[ch],
                                             RTL_RESET_ACQ);
        // Global and replaced by each build(), so every test starts with a warehouse on its own
        // channel records. It is hooked up before the trees exist, and so before any level model
        // is activated.
        trigCompWarehouse = fwtest::keptForGood(new TriggerCompWarehouse(r.channels));
        trigCompWarehouse->hookup();

        // Two separate AMI models on the same records. Which one is active is decided by the
        // selector and not by the models.
        plusOne = amiModel(r);
        minusOne = amiModel(r);
        eye = edgeCode<MLT3TypeModel>(r, "eye");
        cmi = cmiModel(r);
        nrz = edgeCode<NRZTypeModel>(r, "nrz");
        mlt3 = edgeCode<MLT3TypeModel>(r, "mlt3");
        // The selector is given the address of the record's value, so a new pulse form can switch
        // the subtype without rebuilding the tree.
        auto* forms = new TriggerTypeSelector(&r.pulseForm.value);
        forms->addSubtype(TRIGplusOne, plusOne);
        forms->addSubtype(TRIGminusOne, minusOne);
        forms->addSubtype(TRIGeyeDiagram, eye);
        // The outer selector chooses by line code. Its AMI entry is the inner selector, so the
        // pulse form matters only while the code is AMI.
        auto* codes = new TriggerTypeSelector(&r.code.value);
        codes->addSubtype(MASKcodeAMI, forms);
        codes->addSubtype(MASKcodeCMI, cmi);
        codes->addSubtype(MASKcodeNRZ, nrz);
        codes->addSubtype(MASKcodeMLT3, mlt3);
        event = fwtest::keptForGood(new TriggerEvent(TRIG_SEQ_MAIN, codes));
        event->attachToInit50(&r.init50);
        // Done once the whole tree and the init-50 record are in place, because hookup makes the
        // subscriptions. The dispatcher is optimized after that.
        event->hookup();
        TheAcqConsFuncDataDispatcher.optimize();
    }

    std::vector<std::string> pass(int timeoutMs = 5000)
    {
        events().clear();
        // The pass has its own task, so a failed assertion or an endless wait shows up as a state
        // other than 0. The timeout must cover whatever the pass does, and level searches need far
        // more than the default.
        EXPECT_EQ(fwtest::runInTaskState([] { TheAcqConsFuncDataDispatcher.runConsFuncs(); }, timeoutMs), 0);
        return events();
    }
    template <typename T>
    void receive(int32_t identifier, T value)
    {
        // Delivers the value as if it came over the network. The tests look for its effects after
        // the next pass().
        TheAcqCppNetMgr.handleDataElementSent(identifier, sizeof value, &value);
    }
    // Aborters enter this list when they start to check frames and leave it when they stop, so its
    // size tells how many are at work.
    static size_t aborters() { return getMoveCheckers().size(); }

    CATypeModel* plusOne = nullptr;
    CATypeModel* minusOne = nullptr;
    MLT3TypeModel* eye = nullptr;
    CCTypeModel* cmi = nullptr;
    NRZTypeModel* nrz = nullptr;
    MLT3TypeModel* mlt3 = nullptr;
    TriggerEvent* event = nullptr;
};

// Channel 1's extremes in volts at 1 V/div, centred.
double extremeVolts(double sine) { return frontEndSimDivisions(0, sine); }

}  // namespace

// Follows one aborter through changes of pulse form and line code. At no point may more than one
// be registered, and none while an eye diagram or NRZ is selected.
TEST_F(CommPassTest, TheAborterFollowsThePulseFormAndLeavesWithItsModel)
{
    static Records r;
    r.pulseForm.value = TRIGplusOne;
    r.code.value = MASKcodeAMI;
    build(r);
    event->activate();
    // Activation is logged before the first update, and the time is 3 presample bits at 1 us each.
    EXPECT_EQ(pass(), (std::vector<std::string>{"ami:on", "ami:update 448004 aa4004 3e-06 3b0004"}));
    EXPECT_EQ(aborters(), 1u);
    EXPECT_NE(plusOne->highThresholdModel()->leased(), nullptr);
    // The two thresholds sit on different events, as their allocation rules ask: high on the
    // delayed one, low on the main one.
    EXPECT_EQ(plusOne->highThresholdModel()->leased()->sequenceId(), TRIG_SEQ_DELAYED);
    EXPECT_EQ(plusOne->lowThresholdModel()->leased()->sequenceId(), TRIG_SEQ_MAIN);

    // The eye diagram is an MLT3 model on the edge trigger, without an aborter.
    receive(trigitem::commAMIpulseform, AnEnumInfo{TRIGeyeDiagram});
    // The old model goes off before the new one comes on, and the new one is updated in the same
    // pass.
    EXPECT_EQ(pass(), (std::vector<std::string>{"ami:off", "eye:on", "eye:update 3b0004"}));
    EXPECT_EQ(aborters(), 0u);
    receive(trigitem::commAMIpulseform, AnEnumInfo{TRIGminusOne});
    // This is the second AMI model under the same log name; the last number, 3ac004 instead of
    // 3b0004, shows the negative slope of minus-one.
    EXPECT_EQ(pass(), (std::vector<std::string>{"eye:off", "ami:on", "ami:update 448004 aa4004 3e-06 3ac004"}));
    EXPECT_EQ(aborters(), 1u);

    // CMI keeps it out of its own eye diagram too, and takes it along when it goes.
    receive(trigitem::mainCommTriggerClass, AnEnumInfo{MASKcodeCMI});
    // The CMI record still holds TRIGzero, hence the negative slope in the update.
    EXPECT_EQ(pass(), (std::vector<std::string>{"ami:off", "cmi:on", "cmi:update 3ac004"}));
    EXPECT_EQ(aborters(), 1u);
    EXPECT_EQ(getMoveCheckers()[0]->framePasses(0), 1) << "no frame acquired: an auto trigger passes";
    receive(trigitem::mainCommCMI, CommCMIInfo{TRIGeyeDiagram, 0});
    // Only an update is logged: the eye diagram is a form within the same CMI model, so nothing
    // goes off or on, yet the aborter has to leave.
    EXPECT_EQ(pass(), (std::vector<std::string>{"cmi:update 3b0004"}));
    EXPECT_EQ(aborters(), 0u);
    receive(trigitem::mainCommCMI, CommCMIInfo{TRIGplusOne, 0});
    // Only the aborter's return matters here, so the logged events are not compared.
    pass();
    EXPECT_EQ(aborters(), 1u);
    receive(trigitem::mainCommTriggerClass, AnEnumInfo{MASKcodeNRZ});
    EXPECT_EQ(pass(), (std::vector<std::string>{"cmi:off", "nrz:on", "nrz:update 3b0004"}));
    EXPECT_EQ(aborters(), 0u);
}

// Each line code places its levels at its own share of the signal's height. The expected voltages
// are worked out from the simulated sine's extremes, not written down as constants.
TEST_F(CommPassTest, Init50SearchesTheLevelsOfEachLineCode)
{
    static Records r;
    r.code.value = MASKcodeAMI;
    r.pulseForm.value = TRIGplusOne;
    build(r);
    event->activate();
    pass();
    const double top = extremeVolts(1.0);
    const double bottom = extremeVolts(-1.0);
    // The signal must be tall enough to tell the percentages apart: with over 3 V, a step of 25
    // percent is more than 0.75 V, far above the 0.08 V tolerance used below.
    ASSERT_GT(top - bottom, 3.0);
    const double adCode = 0.04;   // the board compares at whole A/D codes, 25 a division
    // Percent of the way up from the lowest to the highest point: 0 gives bottom, 50 the middle,
    // 100 top.
    const auto at = [&](double percent) { return bottom + (top - bottom) * percent / 100.0; };

    // The high AMI threshold is searched on the delayed event, which comes only after
    // a main event; the simulated board has no AMI logic to give one once the low
    // threshold's search has put the main event back on it, so that level is not
    // checked here (only that it is sent).
    constexpr double kUnchecked = -1.0;
    struct Case {
        uint32_t code;
        std::vector<uint32_t> sentAs;
        std::vector<double> percents;
    };
    // AMI sends two levels, the low threshold first; the other codes send only the main trigger
    // level.
    const Case cases[] = {
        {MASKcodeAMI, {trigMgr_commAmiLowThreshold, trigMgr_commAmiHighThreshold}, {25, kUnchecked}},
        {MASKcodeMLT3, {trigMgr_mainTriggerLevel}, {75}},
        {MASKcodeNRZ, {trigMgr_mainTriggerLevel}, {50}},
        {MASKcodeCMI, {trigMgr_mainTriggerLevel}, {50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        receive(trigitem::mainCommTriggerClass, AnEnumInfo{c.code});
        // The new line code takes effect in a pass of its own. Levels sent because of the switch
        // are then thrown away, so that only those of the search are counted.
        pass();
        upTaken();
        receive(trigitem::mainTriggerInit50, AnEnumInfo{START});
        // A search runs inside this one pass, hence the limit of 60 s instead of 5 s.
        pass(60000);
        std::vector<UpValue> sent = upTaken();
        std::vector<UpValue> levels;
        for (const UpValue& v : sent)
            levels.push_back(v);
        // Ends the test on a mismatch, because the loop below uses one index for the levels,
        // identifiers and percentages.
        ASSERT_EQ(levels.size(), c.sentAs.size());
        for (size_t k = 0; k < levels.size(); ++k) {
            EXPECT_EQ(levels[k].id, static_cast<int32_t>(c.sentAs[k]));
            if (c.percents[k] != kUnchecked) {
                // Two converter steps, 0.08 V, are allowed either way, since a level can only be
                // found to within the steps at which the board compares.
                EXPECT_NEAR(levels[k].value, at(c.percents[k]), 2 * adCode);
            }
        }
        // Checked after every code: once a search is over, the settle time must be back at OFF.
        EXPECT_EQ(commTriggerSettleTime, levelcode::OFF);
    }
    // The AMI low threshold went into its record.
    EXPECT_NEAR(r.low.level, at(25), 2 * adCode);
}
