// The front end's own elements: what they declare on a route, which hardware
// they drive on the simulated board, and the hardware identities.
#include "vertical/kv_stage_elements.h"

#include <gtest/gtest.h>

#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "vertical/path_behavior.h"
#include "vertical/probe_desc.h"
#include "vertical/vert_channel_context.h"
#include "vertical/vert_defer_list.h"
#include "vertical/vert_install.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_stage.h"
#include "vertical_board_env.h"

namespace {

// Puts the channel's route elements through both halves of their job: declaring themselves into a
// PathBehavior, and driving the simulated board when updateHardware is called. The declaration
// tests build a PathBehavior over a channel context, let an element update it and read back what
// was declared; hardware drivers are found through the context's HWIdentity, which numbers
// elements in the order it first meets them. The hardware tests rely on two steps in order: the
// board environment registered here is set up before the first test, and the fixture then installs
// the vertical system once.
const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

class StageElements : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A function-local static runs vertInstall once per process, at the first SetUp. By then
        // the global board environment has been set up; a namespace-scope initialiser would run
        // before it.
        static bool installed = (vertInstall(), true);
        (void)installed;
        context.channel = 0;
    }
    VertChannelContext context;
};

TEST_F(StageElements, SettersDeclareByPurposeAndAlwaysDriveHardware)
{
    struct Case {
        const char* label;
        vertSelectableStage* stage;
        int setting;
        KvSS_purpose purpose;
        // A termination setting is declared as setting + 1 (0 gives 1, 1 gives 2), leaving 0 for
        // no preference, while attenuation and step settings go through unchanged.
        int termination, atten, preamp;
    } cases[] = {
        {"1MOhm Termination", &Termination, 0, KvSS_termination, 1, 0, 0},
        {"50Ohm Termination", &Termination, 1, KvSS_termination, 2, 0, 0},
        {"10X", &Attenuation, 1, KvSS_attenRange, 0, 1, 0},
        {"20mV", &StepGain, 4, KvSS_preampRange, 0, 0, 4},
        {"AC coupling", &Coupler, 1, KvSS_none, 0, 0, 0},
        {"20MHz", &Bandwidth, 1, KvSS_none, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        KvstageSetter setter(2, *c.stage, c.setting, c.purpose, c.label);
        EXPECT_EQ(0x10002, setter.getTag());
        EXPECT_TRUE(setter.outputsToHardware());
        EXPECT_EQ(-1, setter.stage());
        EXPECT_STREQ(c.label, setter.getLabel());

        PathBehavior pb(&context);
        setter.updatePathBehavior(pb);
        EXPECT_EQ(c.termination, pb.getTerminationPreference());
        EXPECT_EQ(c.atten, pb.getAttenRange());
        EXPECT_EQ(c.preamp, pb.getPreampRange());
        // Asking for the index here is harmless because a known element keeps its number. Had the
        // setter not registered itself, the next check would meet an empty set and fail.
        const int id = context.hardwareIdentity.index(&setter);
        EXPECT_EQ(id, pb.getHardwareDrivers().nextMember(-1));
        EXPECT_EQ(-1, pb.getHardwareDrivers().nextMember(id));
        EXPECT_TRUE(pb.isValid());
    }
}

TEST_F(StageElements, TwoTerminationSettersOfDifferentSettingsConflict)
{
    KvstageSetter highZ(0, Termination, 0, KvSS_termination, "1MOhm Termination");
    KvstageSetter fifty(0, Termination, 1, KvSS_termination, "50Ohm Termination");
    PathBehavior pb(&context);
    highZ.updatePathBehavior(pb);
    fifty.updatePathBehavior(pb);
    EXPECT_FALSE(pb.isValid());
}

TEST_F(StageElements, SetterWritesItsStageRegisterThroughTheVerticalList)
{
    struct Case {
        vertSelectableStage* stage;
        int from, to;
    } cases[] = {
        {&Coupler, 0, 1},
        {&Attenuation, 0, 2},
        {&StepGain, 1, 5},
        {&Termination, 1, 0},
    };
    const int ch = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage->cNode.node.name);
        ASSERT_NE(nullptr, c.stage->reg);
        // Starts from a different setting, so that the last check in the loop shows the register
        // really changed.
        setStage(c.stage, ch, c.from, nullptr);
        const int32_t before = raxRead(c.stage->reg, 0, ch);

        KvstageSetter setter(ch, *c.stage, c.to, KvSS_none, "");
        ASSERT_EQ(nullptr, vertDeferList);
        setter.updateHardware();
        EXPECT_EQ(c.to, getStageSetting(c.stage, ch));
        // One entry in total, because the list was asserted empty just before. getStageSetting
        // already gives the new setting while this entry is still queued.
        EXPECT_EQ(1, raxDbgListCensus(vertDeferList, 0));
        raxConsumeDeferredList(&vertDeferList);
        EXPECT_EQ(nullptr, vertDeferList);
        const int code = c.stage->codes == nullptr ? c.to : c.stage->codes[c.to];
        EXPECT_EQ(code, raxRead(c.stage->reg, 0, ch));
        EXPECT_NE(before, raxRead(c.stage->reg, 0, ch));
    }
}

TEST_F(StageElements, ProbeModelChangerStoresNominalsAndSelectsItsRecord)
{
    const int ch = 1;
    auto* d = new ProbeDesc{new ProbeConfigBehavior[2]{DefaultProbeInfo, DefaultProbeInfo}, 0, 2, 0, 0};
    installProbeDescription(d, ch);
    context.channel = ch;

    KvprobeModelChanger changer(ch, 1);
    EXPECT_EQ(0x10003, changer.getTag());
    EXPECT_TRUE(changer.outputsToHardware());
    PathBehavior pb(&context);
    // The changer stores the scale met so far as bank 1's nominalGain, so this has to come before
    // updatePathBehavior.
    pb.accumulateScaleFactor(0.1f);
    changer.updatePathBehavior(pb);
    EXPECT_TRUE(pb.isProbePartComplete());
    EXPECT_EQ(context.hardwareIdentity.index(&changer), pb.getHardwareDrivers().nextMember(-1));
    EXPECT_FLOAT_EQ(0.1f, d->behaviors[1].nominalGain);
    EXPECT_FLOAT_EQ(DefaultProbeInfo.nominalGain, d->behaviors[0].nominalGain);
    EXPECT_NE(0, d->flags & PROBE_BANKS_IN_USE);

    // Scale met beyond the probe record no longer counts as the probe's.
    pb.accumulateScaleFactor(0.5f);
    EXPECT_FLOAT_EQ(0.1f, pb.getScaleSnapshot());

    changer.updateHardware();
    EXPECT_EQ(1, d->currentBank);
    EXPECT_FLOAT_EQ(0.1f, gainOfStage(&Probe, ch));
    KvprobeModelChanger back(ch, 0);
    back.updateHardware();
    EXPECT_EQ(0, d->currentBank);

    // Restores the default for later tests. This call frees d, which is why d came from new and
    // new[], and d must not be used afterwards.
    installProbeDescription(nullptr, ch);
}

TEST_F(StageElements, OpticalReceiverDeclaresOnlyWhenPresent)
{
    struct Case {
        bool present;
        bool capable;
        bool declared, valid;
    } cases[] = {
        {false, false, false, true},
        {true, true, true, true},
        {true, false, false, false},   // no loopback on the route
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present << c.capable);
        KvopticalRefReceiver receiver(c.present);
        EXPECT_EQ(0x10004, receiver.getTag());
        EXPECT_FALSE(receiver.outputsToHardware());
        // The context is on channel 0, where declareORR accepts a receiver, and the untouched
        // scale of 1 is in its range, so loopback alone decides validity.
        PathBehavior pb(&context);
        if (c.capable)
            pb.declareORRCapable();
        receiver.updatePathBehavior(pb);
        EXPECT_EQ(c.declared, pb.isORRDeclared());
        EXPECT_EQ(c.valid, pb.isValid());
        EXPECT_EQ(-1, pb.getHardwareDrivers().nextMember(-1));
    }
}

TEST(HWIdentity, PositionsAreStableAndOutOfRangeGivesNone)
{
    KvopticalRefReceiver a(false), b(false);
    HWIdentity ids;
    EXPECT_EQ(nullptr, ids.element(0));
    EXPECT_EQ(0, ids.index(&a));
    EXPECT_EQ(0, ids.index(&a));
    EXPECT_EQ(1, ids.length());
    EXPECT_EQ(1, ids.index(&b));
    EXPECT_EQ(0, ids.index(&a));
    EXPECT_EQ(2, ids.length());
    EXPECT_EQ(&a, ids.element(0));
    EXPECT_EQ(&b, ids.element(1));
    EXPECT_EQ(nullptr, ids.element(ids.length()));
    EXPECT_EQ(nullptr, ids.element(-1));
}

}  // namespace
