// Path behaviour: what a route's elements accumulate, the coupling machine, the
// figure of merit that ranks routes, and the reduction to factorable behaviours.
#include "vertical/path_behavior.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "constraints/conversions/vert_bandwidth.h"
#include "vertical/factorable_path_behavior.h"
#include "vertical/gain_merit.h"
#include "vertical/kv_stage_elements.h"
#include "vertical/mvl_connect_tags.h"
#include "vertical/probe_desc.h"
#include "vertical/vert_channel_context.h"
#include "vertical/vert_trait.h"

namespace {

// Drives PathBehavior as a route's elements would, through its impose, declare and accumulate
// methods, and checks the totals, the validity and the merit that ranks routes. Call order
// matters: limits and offsets are referred to the input with the scale accumulated so far, and
// markProbePartComplete divides the probe's share from the instrument's. Later tests store a route
// into a probe bank record, then reduce routes to FactorablePathBehavior objects. Their traits
// come from shared lists, so equal traits are one pointer, by which behaviours are merged and
// filtered.
constexpr uint32_t VERTac = 0x00418004, VERTdc = 0x00428004, VERTgnd = 0x00430004;
constexpr uint32_t VERT1Mohm = 0x00410004, VERT50ohm = 0x00414004;
constexpr uint32_t ON = 0x00268004, OFF = 0x00264004;
constexpr float kInf = std::numeric_limits<float>::infinity();

// The noisy-gain policy is global; every test that sets it puts it back.
struct PolicyGuard {
    // Read when the guard is constructed, so the guard must be declared before the test's first
    // assignment to the policy. The destructor also runs when a failed ASSERT returns early.
    int32_t saved = noisyGainPolicy;
    ~PolicyGuard() { noisyGainPolicy = saved; }
};

TEST(PathBehavior, DefaultsOfAFreshRoute)
{
    PathBehavior pb;
    EXPECT_TRUE(pb.isValid());
    EXPECT_FLOAT_EQ(1.0f, pb.getNominalScale());
    EXPECT_FLOAT_EQ(1.0f, pb.getScaleSnapshot());
    EXPECT_FLOAT_EQ(2.5f, pb.getVarigainRange());
    EXPECT_EQ(kInf, pb.getMaxInput());
    EXPECT_EQ(-kInf, pb.getMinInput());
    EXPECT_EQ(kInf, pb.getSafetyLimit());
    EXPECT_FLOAT_EQ(-1.0f, pb.getShuntResistance());
    EXPECT_EQ(VERT_CPL_UNCONSTRAINED, pb.getCouplingState());
    EXPECT_EQ(kInf, pb.getMerit().merit(kvTagDynamicRange));
    EXPECT_EQ(-1, pb.getHardwareDrivers().nextMember(-1));

    // initialize puts a used behaviour back to the same defaults.
    pb.accumulateScaleFactor(3.0f);
    pb.imposeCoupling(1, 2);
    // A second AC element puts the coupling machine into its conflict state and invalidates the
    // route, so initialize has to restore validity as well as the numbers.
    pb.imposeCoupling(1, 2);
    pb.imposeUpperBWlimit(20e6, 1);
    pb.initialize();
    EXPECT_TRUE(pb.isValid());
    EXPECT_FLOAT_EQ(1.0f, pb.getNominalScale());
    EXPECT_EQ(VERT_CPL_UNCONSTRAINED, pb.getCouplingState());
    EXPECT_EQ(0.0, pb.getInverseSquareBW());
    EXPECT_EQ(0.0f, pb.getMerit().merit(kvTagCoupling));
    EXPECT_EQ(0.0f, pb.getMerit().merit(kvTagLowpass));
}

TEST(PathBehavior, CouplingMachine)
{
    // In these rows mode 0 is DC, 1 and 2 are AC, 3 and 4 are ground. State 5 means nothing
    // imposed yet, 0 is DC, 1 AC, 4 ground and 6 a conflict. Two AC elements conflict, ground
    // absorbs AC in either order, and DC after AC leaves it AC. A conflicting route also reports
    // VERTgnd, so only isValid tells it from a grounded one.
    struct Case {
        const char* name;
        std::vector<int32_t> modes;
        int32_t state;
        bool valid;
        uint32_t cplg;
    } cases[] = {
        {"no coupling element", {}, 5, true, VERTdc},
        {"DC elements alone", {0, 0}, 0, true, VERTdc},
        {"one AC", {1}, 1, true, VERTac},
        {"DC then AC", {0, 2}, 1, true, VERTac},
        {"AC then DC", {1, 0}, 1, true, VERTac},
        {"two AC", {1, 1}, 6, false, VERTgnd},
        {"AC of both kinds", {2, 1}, 6, false, VERTgnd},
        {"ground", {3}, 4, true, VERTgnd},
        {"AC then ground", {1, 4}, 4, true, VERTgnd},
        {"ground then AC", {3, 1}, 4, true, VERTgnd},
        {"a mode no row knows", {5}, 6, false, VERTgnd},
        {"a negative mode", {-1}, 6, false, VERTgnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathBehavior pb;
        for (int32_t mode : c.modes)
            pb.imposeCoupling(mode, 0);
        EXPECT_EQ(c.state, pb.getCouplingState());
        EXPECT_EQ(c.valid, pb.isValid());
        EXPECT_EQ(c.cplg, pb.getCplg());
    }
}

TEST(PathBehavior, AcCouplingNeedsInputSpanAndSetsTheCouplingMerit)
{
    struct Case {
        float low, high, scale;
        bool valid;
    } cases[] = {
        {-10.0f, 10.0f, 1.0f, false},   // 20 V of span: too little to hold a settling offset
        {-15.0f, 15.0f, 1.0f, false},   // exactly 30 is not above
        {-16.0f, 16.0f, 1.0f, true},
        {-10.0f, 10.0f, 2.0f, true},    // the span counts at the nominal scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " x" << c.scale);
        PathBehavior pb;
        // The range goes in while the scale is still 1, so the input limits stay at -10 and 10
        // when the scale becomes 2, and the span is 20 x 2 = 40, above 30. Imposed after the
        // scale, the same range would give input limits of -5 and 5 and a span of only 20.
        pb.imposeDynamicRange(c.low, c.high);
        pb.accumulateScaleFactor(c.scale);
        pb.imposeCoupling(1, 3);
        EXPECT_EQ(c.valid, pb.isValid());
        // The merit is set on the rows that invalidate the route too, so a merit alone does not
        // show that a route is usable.
        EXPECT_FLOAT_EQ(3.0f, pb.getMerit().merit(kvTagCoupling));
    }

    // Each ground element raises the coupling merit by one from where it stood.
    PathBehavior pb;
    // The AC element sets the merit to 2 and the two ground elements make it 3, then 4. The 7s
    // they pass leave no trace in it.
    pb.imposeCoupling(1, 2);
    pb.imposeCoupling(3, 7);
    pb.imposeCoupling(4, 7);
    EXPECT_FLOAT_EQ(4.0f, pb.getMerit().merit(kvTagCoupling));
}

TEST(PathBehavior, LowPassElementsKeepTheLowerCorner)
{
    const double noLimit = vertDetentBW(1e18);
    PathBehavior none;
    EXPECT_FLOAT_EQ(noLimit, none.getUpperBW());

    struct Case {
        double first, second, kept;
    } cases[] = {{20e6, 200e6, 20e6}, {200e6, 20e6, 20e6}, {150e6, 150e6, 150e6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        PathBehavior pb;
        pb.imposeUpperBWlimit(c.first, 0);
        pb.imposeUpperBWlimit(c.second, 0);
        // The corner is kept as 1/f², so the lower corner is the larger number: 20 MHz gives
        // 2.5e-15 against 2.5e-17 for 200 MHz, and a route without a filter holds 0. The rounding
        // to a detent shows in getUpperBW, not in this value.
        EXPECT_DOUBLE_EQ(1.0 / (c.kept * c.kept), pb.getInverseSquareBW());
        EXPECT_FLOAT_EQ(vertDetentBW(c.kept), pb.getUpperBW());
        EXPECT_LT(pb.getUpperBW(), noLimit);
    }

    // A corner between the one kept and its detent never widens the route.
    PathBehavior pb;
    pb.imposeUpperBWlimit(19.5e6, 0);
    pb.imposeUpperBWlimit(19.8e6, 0);
    EXPECT_DOUBLE_EQ(1.0 / (19.5e6 * 19.5e6), pb.getInverseSquareBW());

    // Only a filter of an accessory stage ranks the route.
    PathBehavior ranked;
    ranked.imposeUpperBWlimit(1e9, 0);
    EXPECT_EQ(0.0f, ranked.getMerit().merit(kvTagLowpass));
    // The repeated corner does not tighten the bandwidth, yet the merit still moves: the second
    // argument is entered negated, so 2 gives -2 and a smaller stage number ranks higher.
    ranked.imposeUpperBWlimit(1e9, 2);
    EXPECT_FLOAT_EQ(-2.0f, ranked.getMerit().merit(kvTagLowpass));
}

TEST(PathBehavior, ScaleFactorsAndTheProbeSnapshot)
{
    PathBehavior pb;
    pb.declareImbalance(0.5f);
    pb.accumulateScaleFactor(0.1f);           // a 10X probe
    pb.expandScaleEnvelope(2.0f, 0.5f);
    pb.markProbePartComplete();
    pb.accumulateScaleFactor(4.0f);           // the instrument's own gain
    pb.accumulateActualScale(1.25f);          // post-compensation
    pb.declareImbalance(0.1f);

    // The nominal scale is 0.1 x 4 = 0.4. The actual scale also takes the post-compensation, 0.4 x
    // 1.25 = 0.5. The envelope follows the nominal scale only, 0.4 x 2 = 0.8 and 0.4 x 0.5 = 0.2.
    EXPECT_FLOAT_EQ(0.4f, pb.getNominalScale());
    EXPECT_FLOAT_EQ(0.5f, pb.getActualScale());
    EXPECT_FLOAT_EQ(0.8f, pb.getScaleEnvelopeHigh());
    EXPECT_FLOAT_EQ(0.2f, pb.getScaleEnvelopeLow());
    EXPECT_FLOAT_EQ(0.1f, pb.getScaleSnapshot());   // stopped at the probe boundary
    // An imbalance is carried through every gain met after it: 0.5 becomes 0.25 at the output, and
    // the 0.1 declared last is added unscaled, giving 0.35.
    EXPECT_FLOAT_EQ(0.5f * 0.1f * 4.0f * 1.25f + 0.1f, pb.getImbalance());

    pb.accumulatePropDelay(1e-9f);
    pb.accumulatePropDelay(2e-9f);
    EXPECT_FLOAT_EQ(3e-9f, pb.getPropDelay());
}

TEST(PathBehavior, VarigainRangeOnlyWithoutADeclaredScaleRange)
{
    PathBehavior plain;
    plain.accumulateScaleFactor(2.0f);   // scales the envelope evenly
    plain.declareVarigainRange(2.01f);
    EXPECT_FLOAT_EQ(2.01f, plain.getVarigainRange());

    PathBehavior ranged;
    // High and low now differ by 4 to 1, so the route already has a scale range and the later
    // declaration is ignored, leaving the default 2.5. A plain scale factor moves both ends
    // together and does not count as a range.
    ranged.expandScaleEnvelope(4.0f, 1.0f);
    ranged.declareVarigainRange(2.01f);
    EXPECT_FLOAT_EQ(2.5f, ranged.getVarigainRange());
}

TEST(PathBehavior, DynamicRangeAndSafetyLimitsKeepTheTightest)
{
    PathBehavior pb;
    pb.expandScaleEnvelope(1.0f, 0.5f);
    pb.imposeDynamicRange(-4.0f, 6.0f);   // at the envelope's low end: -8 .. 12
    pb.imposeDynamicRange(-10.0f, 10.0f); // -20 .. 20 is looser
    EXPECT_FLOAT_EQ(12.0f, pb.getMaxInput());
    EXPECT_FLOAT_EQ(-8.0f, pb.getMinInput());
    // The merit is the width of the input range that was kept, 12 - (-8) = 20.
    EXPECT_FLOAT_EQ(20.0f, pb.getMerit().merit(kvTagDynamicRange));

    pb.setSafetyLimits(400.0f);
    pb.setSafetyLimits(42.0f);
    pb.setSafetyLimits(300.0f);
    EXPECT_FLOAT_EQ(42.0f, pb.getSafetyLimit());

    // A NaN stored by an element is replaced, not kept forever.
    PathBehavior nan;
    // An ordered comparison with NaN is false, so a plain "is the new limit tighter" test would
    // never replace a stored NaN. The limits imposed next must win over it.
    nan.imposeDynamicRange(std::nanf(""), std::nanf(""));
    nan.setSafetyLimits(std::nanf(""));
    nan.imposeDynamicRange(-1.0f, 1.0f);
    nan.setSafetyLimits(5.0f);
    EXPECT_FLOAT_EQ(1.0f, nan.getMaxInput());
    EXPECT_FLOAT_EQ(-1.0f, nan.getMinInput());
    EXPECT_FLOAT_EQ(5.0f, nan.getSafetyLimit());
}

TEST(PathBehavior, OffsetFromTheProbeOrTheInstrument)
{
    // Offset injected by the instrument only: user offset = DAC / injection scale.
    PathBehavior instrument;
    instrument.accumulateScaleFactor(0.1f);
    instrument.markProbePartComplete();
    instrument.accumulateScaleFactor(2.0f);
    // Injected past the probe boundary, so it counts as the instrument's. The injection scale is
    // everything before it, 0.1 x 2 = 0.2, and the DAC limits are divided by that: 0.25 / 0.2 =
    // 1.25 and -0.5 / 0.2 = -2.5.
    instrument.injectOffset(1.0f, -0.5f, 0.25f);
    EXPECT_FALSE(instrument.isProbeOffsettable());
    EXPECT_FLOAT_EQ(0.2f, instrument.getOffsetInjectionScale());
    EXPECT_FLOAT_EQ(1.25f, instrument.getMaxUserOffset());
    EXPECT_FLOAT_EQ(-2.5f, instrument.getMinUserOffset());
    EXPECT_FLOAT_EQ(5e-5f / 0.2f, instrument.getOffsetResolution());

    // A probe that applies offset keeps its DAC limits past the instrument's injector.
    PathBehavior probe;
    probe.accumulateScaleFactor(0.5f);
    probe.injectOffset(-10.0f, -1.0f, 1.0f);   // offset scale = 10 / 0.5
    probe.markProbePartComplete();
    // After markProbePartComplete a second injector is accepted. It leaves the probe's offset
    // scale of 20 and DAC limits of -1 and 1 alone, so the user range stays at 20 x 1 either way,
    // but it still contributes its resolution, 5e-5 / 0.5 = 1e-4.
    probe.injectOffset(1.0f, -0.3f, 0.3f);
    EXPECT_TRUE(probe.isValid());
    EXPECT_TRUE(probe.isProbeOffsettable());
    EXPECT_FLOAT_EQ(20.0f, probe.getOffsetScale());
    EXPECT_FLOAT_EQ(1.0f, probe.getOffsetDacUpper());
    EXPECT_FLOAT_EQ(-1.0f, probe.getOffsetDacLower());
    EXPECT_FLOAT_EQ(20.0f, probe.getMaxUserOffset());
    EXPECT_FLOAT_EQ(-20.0f, probe.getMinUserOffset());
    EXPECT_FLOAT_EQ(1e-4f, probe.getOffsetResolution());   // the injector's step is the finer
    PathBehavior coarse;
    coarse.injectOffset(-0.01f, -1.0f, 1.0f);
    EXPECT_FLOAT_EQ(1e-5f, coarse.getOffsetResolution());  // here the probe's

    // Two offset sources inside the probe conflict.
    PathBehavior twice;
    twice.injectOffset(1.0f, -1.0f, 1.0f);
    twice.injectOffset(1.0f, -1.0f, 1.0f);
    EXPECT_FALSE(twice.isValid());
}

TEST(PathBehavior, TerminationPreferences)
{
    // Preference 0 expresses nothing and never conflicts, 1 selects 1 MOhm and 2 selects 50 Ohm,
    // which is also the result when nobody declares. In a conflict the first preference stays
    // readable and only the validity is lost.
    struct Case {
        std::vector<int32_t> preferences;
        bool valid;
        uint32_t termination;
    } cases[] = {
        {{}, true, VERT50ohm},
        {{1}, true, VERT1Mohm},
        {{2}, true, VERT50ohm},
        {{1, 1}, true, VERT1Mohm},
        {{0, 1}, true, VERT1Mohm},
        {{1, 2}, false, VERT1Mohm},
        {{2, 1}, false, VERT50ohm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.preferences));
        PathBehavior pb;
        for (int32_t p : c.preferences)
            pb.declareTermination(p);
        EXPECT_EQ(c.valid, pb.isValid());
        EXPECT_EQ(c.termination, pb.getTermination());
    }
}

TEST(PathBehavior, ShuntResistanceIsStoredAndAConflictingOneInvalidatesTheRoute)
{
    // -1 stands for "none stored". A conflict goes back to it instead of keeping the first value,
    // so the two cases differ only in isValid.
    struct Case {
        std::vector<float> shunts;
        bool valid;
        float stored;
    };
    const Case cases[] = {
        {{}, true, -1.0f},
        {{50.0f}, true, 50.0f},
        {{50.0f, 50.0f}, true, 50.0f},
        {{50.0f, 75.0f}, false, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.shunts));
        PathBehavior pb;
        for (float r : c.shunts)
            pb.declareShuntResistance(r);
        EXPECT_EQ(c.valid, pb.isValid());
        EXPECT_FLOAT_EQ(c.stored, pb.getShuntResistance());
    }
}

TEST(GainMerit, NoisyPolicyPrefersAttenuation)
{
    PolicyGuard guard;
    // 10X at 10 mV against 1X at 50 mV: attenuation settings 1 and 2, steps 3 and 5.
    struct Case {
        int32_t policy;
        uint8_t tenX10mV, oneX50mV;
        int order;   // compare of the 10X route against the 1X one
    } cases[] = {{1, 10, 6, 1}, {0, 12, 13, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        noisyGainPolicy = c.policy;
        PathBehavior tenX, oneX;
        // The two routes declare attenuation and step in opposite orders, so the gain merit has to
        // come out right whichever of the two arrives last.
        tenX.declareAttenRange(1);
        tenX.declarePreampRange(3);
        oneX.declarePreampRange(5);
        oneX.declareAttenRange(2);
        EXPECT_EQ(c.tenX10mV, tenX.getInternalGainMerit());
        EXPECT_EQ(c.oneX50mV, oneX.getInternalGainMerit());
        EXPECT_FLOAT_EQ(c.tenX10mV, tenX.getMerit().merit(kvTagScale));
        EXPECT_EQ(c.order, tenX.getMerit().compare(oneX.getMerit()));
        // compare gives 1 when the left side is better, 2 when the right side is and 0 for a tie.
        // Subtracting from 3 swaps 1 and 2; it would not work for a tie, and no row here has one.
        EXPECT_EQ(3 - c.order, oneX.getMerit().compare(tenX.getMerit()));
    }

    // The corners of both tables, and settings beyond them wrap.
    noisyGainPolicy = 0;
    EXPECT_EQ(9, gainMerit(0, 0));
    EXPECT_EQ(13, gainMerit(2, 5));
    // Attenuation wraps modulo 3 and step modulo 6, so 4 becomes 1 and 9 becomes 3.
    EXPECT_EQ(gainMerit(1, 3), gainMerit(4, 9));
    noisyGainPolicy = 1;
    EXPECT_EQ(18, gainMerit(0, 5));
    EXPECT_EQ(1, gainMerit(2, 0));
}

TEST(FigureOfMerit, TagsAndComparisonOrder)
{
    FigureOfMerit m;
    m.set(kvTagScale, 3.0f);
    m.set(kvTagOffsetInjector, 9.0f);   // no merit of that tag
    EXPECT_EQ(0.0f, m.merit(kvTagOffsetInjector));
    EXPECT_FLOAT_EQ(3.0f, m.merit(kvTagScale));
    m.reset();
    EXPECT_EQ(0.0f, m.merit(kvTagScale));
    // A reset dynamic range is infinite, not 0, because a route without limits has an unbounded
    // input span.
    EXPECT_EQ(kInf, m.merit(kvTagDynamicRange));

    // Low-pass decides before coupling, coupling before scale; dynamic range never.
    auto merit = [](float lowpass, float coupling, float dynamic, float scale) {
        FigureOfMerit f;
        f.set(kvTagLowpass, lowpass);
        f.set(kvTagCoupling, coupling);
        f.set(kvTagDynamicRange, dynamic);
        f.set(kvTagScale, scale);
        return f;
    };
    // The first tag that differs settles the result. In the second row -1 against 0 in low-pass
    // loses in spite of the far better coupling and scale; in the third, coupling 2 against 1
    // outweighs scale 1 against 18.
    struct Case {
        FigureOfMerit a, b;
        int result;
    } cases[] = {
        {merit(0, 0, 1, 5), merit(0, 0, 100, 5), 0},
        {merit(-1, 9, 0, 18), merit(0, 0, 0, 1), 2},
        {merit(0, 2, 0, 1), merit(0, 1, 0, 18), 1},
        {merit(0, 1, 0, 12), merit(0, 1, 0, 13), 2},
        {merit(0, 1, 0, 1.0f), merit(0, 1, 0, std::nextafter(1.0f, 2.0f)), 0},   // fuzzy
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.a.compare(c.b));
        // Equality has to share compare's tolerance, or the neighbouring floats in the last row
        // would tie in one and differ in the other.
        EXPECT_EQ(c.result == 0, c.a == c.b);
    }
}

TEST(PathBehavior, OpticalReferenceReceiverOnlyOnTheFirstChannelsLoopback)
{
    VertChannelContext first, second;
    second.channel = 1;
    struct Case {
        const char* name;
        VertChannelContext* context;
        bool capable;
        float scale;
        bool declared;
    } cases[] = {
        {"first channel, loopback, scale 2", &first, true, 2.0f, true},
        {"scale 1", &first, true, 1.0f, true},
        {"scale 5", &first, true, 5.0f, true},
        {"scale above 5", &first, true, 5.5f, false},
        {"scale below 1", &first, true, 0.5f, false},
        {"no loopback", &first, false, 2.0f, false},
        {"second channel", &second, true, 2.0f, false},
        {"no context", nullptr, true, 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathBehavior pb(c.context);
        if (c.capable)
            pb.declareORRCapable();
        pb.accumulateScaleFactor(c.scale);
        // Called last, when the loopback capability and the scale it is judged by are already on
        // the route. The accepted scales include both ends, 1 and 5. A refusal invalidates the
        // route and leaves the safety limit infinite; acceptance lowers the limit to 0.502.
        pb.declareORR();
        EXPECT_EQ(c.declared, pb.isValid());
        EXPECT_EQ(c.declared, pb.isORRDeclared());
        EXPECT_EQ(c.declared ? ON : OFF, pb.getORR());
        EXPECT_FLOAT_EQ(c.declared ? 0.502f : kInf, pb.getSafetyLimit());
    }
}

TEST(PathBehavior, HardwareDriversAreNumberedByTheChannelsIdentities)
{
    VertChannelContext context;
    KvopticalRefReceiver a(false), b(false), c(false);
    // Takes number 0, so a and b become 1 and 2 although they are the first drivers on this route.
    // Numbers belong to the channel, which makes driver sets of different routes comparable.
    // Adding a twice leaves one member.
    context.hardwareIdentity.index(&c);   // met first on another route

    PathBehavior pb(&context);
    pb.addHardwareDriver(&a);
    pb.addHardwareDriver(&b);
    pb.addHardwareDriver(&a);
    EXPECT_EQ(1, pb.getHardwareDrivers().nextMember(-1));
    EXPECT_EQ(2, pb.getHardwareDrivers().nextMember(1));
    EXPECT_EQ(-1, pb.getHardwareDrivers().nextMember(2));

    // A copy carries its own set.
    PathBehavior copy(pb);
    copy.addHardwareDriver(&c);
    EXPECT_TRUE(copy.getHardwareDrivers().isPresent(0));
    EXPECT_FALSE(pb.getHardwareDrivers().isPresent(0));
}

class ProbeNominals : public testing::Test {
protected:
    // The description is swapped in directly: installing one refreshes the
    // channel's signal path, which these tests do not build.
    void SetUp() override
    {
        saved = probeDescriptions[kChannel];
        // The description and its banks are members of the fixture, not heap objects. They must be
        // swapped out in TearDown and never be replaced through installProbeDescription, which
        // would free them.
        probeDescriptions[kChannel] = &description;
        context.channel = kChannel;
    }
    void TearDown() override { probeDescriptions[kChannel] = saved; }

    // A 10X probe route with its own offset and a 400 MHz filter.
    PathBehavior probeRoute()
    {
        PathBehavior pb(&context);
        pb.accumulateScaleFactor(0.1f);
        pb.accumulateActualScale(1.02f);
        // Declared after both gains so that it reaches the record as 0.003; declared earlier it
        // would be scaled by 0.1 x 1.02.
        pb.declareImbalance(0.003f);
        pb.injectOffset(-2.0f, -0.8f, 0.9f);
        pb.imposeDynamicRange(-40.0f, 40.0f);
        pb.imposeUpperBWlimit(400e6, 0);
        return pb;
    }
    ProbeConfigBehavior& record(int bank) { return probeDescriptions[kChannel]->behaviors[bank]; }

    static constexpr int kChannel = 2;
    ProbeConfigBehavior banks[2] = {DefaultProbeInfo, DefaultProbeInfo};
    ProbeDesc description{banks, 0, 2, 0, 0};
    ProbeDesc* saved = nullptr;
    VertChannelContext context;
};

TEST_F(ProbeNominals, StoredIntoTheBankAndCalibrationResetUnlessRead)
{
    for (int32_t state : {0, 5}) {
        SCOPED_TRACE(state);
        context.probeCalState = state;
        record(1).gain = 7.0f;
        record(1).offsetGainCorrection = 3.0f;
        // Taken by value, before the store. The record is twelve floats in 48 bytes with no
        // padding, so memcmp compares just the fields and would also match NaN bit for bit.
        const ProbeConfigBehavior before = record(0);
        probeRoute().storeProbeNominals(1);

        const ProbeConfigBehavior& r = record(1);
        // The stored nominal is the actual scale, 0.1 x 1.02. The offset scale is 2 / 0.1 = 20
        // with the sign dropped, and the input limits are 40 / 0.1 = 400 either way.
        EXPECT_FLOAT_EQ(0.102f, r.nominalGain);
        EXPECT_FLOAT_EQ(20.0f, r.offsetScale);
        EXPECT_FLOAT_EQ(0.9f, r.offsetDacUpper);
        EXPECT_FLOAT_EQ(-0.8f, r.offsetDacLower);
        EXPECT_FLOAT_EQ(400.0f, r.maxValidInput);
        EXPECT_FLOAT_EQ(-400.0f, r.minValidInput);
        EXPECT_FLOAT_EQ(0.003f, r.nominalImbalance);
        EXPECT_FLOAT_EQ(vertDetentBW(400e6), r.upperBandwidth);
        EXPECT_TRUE(probeDescriptions[kChannel]->flags & PROBE_BANKS_IN_USE);
        // Calibration state 5 keeps the gain already in the record. In state 0 the stale 7 is
        // overwritten with the new nominal. The nominal fields are rewritten in both states.
        EXPECT_FLOAT_EQ(state == 5 ? 7.0f : 0.102f, r.gain);
        EXPECT_FLOAT_EQ(state == 5 ? 3.0f : 1.7f, r.offsetGainCorrection);
        EXPECT_EQ(0, std::memcmp(&before, &record(0), sizeof before));   // the other bank untouched
    }
}

TEST_F(ProbeNominals, ABankTheDescriptionDoesNotHoldIsNotWritten)
{
    const ProbeConfigBehavior before[2] = {record(0), record(1)};
    // The description holds two banks, so 2 is the first index past the end and -1 lies below the
    // start. Either must leave the records and the in-use flag as they were.
    for (int32_t bank : {2, -1})
        probeRoute().storeProbeNominals(bank);
    EXPECT_EQ(0, std::memcmp(before, probeDescriptions[kChannel]->behaviors, sizeof before));
    EXPECT_FALSE(probeDescriptions[kChannel]->flags & PROBE_BANKS_IN_USE);
}

}  // namespace

namespace {

// Routes reduced in the standard constraint order (bandwidth, coupling,
// termination, scale, signal limits), their traits kept in one list per slot.
class Factorable : public testing::Test {
protected:
    // The caller takes the new object over: the tests hold it in a unique_ptr or add it to a
    // FactorablePBList. Its traits live in the fixture's lists, which therefore have to outlive
    // it.
    FactorablePathBehavior* reduce(const PathBehavior& pb, uint32_t count = 5)
    {
        return new FactorablePathBehavior(pb, count, kStandardOrder, lists);
    }
    // A route that an accessory stage filters and couples.
    PathBehavior route(int32_t coupling, double corner = 20e6)
    {
        PathBehavior pb(&context);
        pb.imposeUpperBWlimit(corner, 0);
        pb.imposeCoupling(coupling, 0);
        pb.declareTermination(VERT_TERM_HIGH_Z);
        return pb;
    }

    // Each position is a trait slot and each value the constraint kind that fills it: slot 2 holds
    // kind 5, termination, and slot 3 holds kind 3, scale. The lists below are matched by slot,
    // not by kind, so the two arrays must stay in step.
    static constexpr uint32_t kStandardOrder[5] = {1, 2, 5, 3, 4};
    TraitList bandwidth, coupling, termination, scale, limits, orr;
    TraitList* lists[6] = {&bandwidth, &coupling, &termination, &scale, &limits, &orr};
    VertChannelContext context;
};

TEST_F(Factorable, OneTraitPerConstraintKind)
{
    PathBehavior pb = route(1);
    pb.accumulateScaleFactor(0.1f);
    pb.markProbePartComplete();
    pb.accumulateScaleFactor(2.0f);
    pb.injectOffset(1.0f, -1.0f, 1.0f);
    pb.imposeDynamicRange(-4.0f, 4.0f);
    pb.setSafetyLimits(50.0f);
    const std::unique_ptr<FactorablePathBehavior> f(reduce(pb));

    EXPECT_FLOAT_EQ(0.01f, f->getSafetyScale());
    ASSERT_TRUE(f->trait(0) && f->trait(0)->isFloat());
    EXPECT_FLOAT_EQ(vertDetentBW(20e6), f->trait(0)->real());
    EXPECT_EQ(static_cast<int32_t>(VERTac), f->trait(1)->id());
    EXPECT_EQ(static_cast<int32_t>(VERT1Mohm), f->trait(2)->id());
    ASSERT_TRUE(f->trait(3) && f->trait(3)->isScale());
    EXPECT_FLOAT_EQ(0.2f, f->trait(3)->scaleFactor()->nominalScale);
    EXPECT_FLOAT_EQ(0.01f, f->trait(3)->scaleFactor()->safetyScale);
    EXPECT_EQ(nullptr, f->trait(4));   // signal limits have slots of their own

    // Expected limits, indexed by name. The total scale is 0.1 x 2 = 0.2, so the user offset runs
    // to 1 / 0.2 = 5 either way, its resolution is 5e-5 / 0.2 = 2.5e-4 and the input range is 4 /
    // 0.2 = 20 either way.
    struct Limit {
        float value;
        int32_t extra;
    } expected[VERT_SIG_LIMITS] = {{-5.0f, 0}, {5.0f, 0}, {2.5e-4f, 0}, {-20.0f, 0}, {20.0f, 0}, {0.1f, -1}};
    for (int name = 0; name < VERT_SIG_LIMITS; ++name) {
        SCOPED_TRACE(name);
        const VertTrait* t = f->sigLimit(name);
        ASSERT_TRUE(t && t->isSigLimits());
        EXPECT_EQ(name, t->sigLimits()->name);
        EXPECT_FLOAT_EQ(expected[name].value, t->sigLimits()->value);
        EXPECT_EQ(expected[name].extra, t->sigLimits()->extra);
        EXPECT_NE(-1, limits.indexOf(t));
    }

    // The first channel's order with the optical receiver; no limit gives no safety scale.
    const uint32_t orrOrder[6] = {1, 2, 5, 6, 3, 4};
    // Kind 6 moves into slot 3 and pushes scale and limits one slot back. A route that never
    // declared the receiver still gets a trait there, with the OFF id.
    const std::unique_ptr<FactorablePathBehavior> o(new FactorablePathBehavior(route(0), 6, orrOrder, lists));
    EXPECT_EQ(static_cast<int32_t>(OFF), o->trait(3)->id());
    EXPECT_EQ(0.0f, o->getSafetyScale());
}

TEST_F(Factorable, EqualRoutesShareTheListsTraits)
{
    const std::unique_ptr<FactorablePathBehavior> a(reduce(route(1))), b(reduce(route(1))), dc(reduce(route(0)));
    // Compares pointers, not values: reducing an equal route must find the trait already in the
    // list. The loop stops at 4 because the signal limits do not use the fifth slot.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(a->trait(i), b->trait(i)) << i;
    for (int name = 0; name < VERT_SIG_LIMITS; ++name)
        EXPECT_EQ(a->sigLimit(name), b->sigLimit(name)) << name;
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a == *dc);
    EXPECT_EQ(a->trait(0), dc->trait(0));
    // Three routes leave one AC and one DC entry, and a single bandwidth entry because all share
    // the 20 MHz corner.
    EXPECT_EQ(2u, coupling.size());
    EXPECT_EQ(1u, bandwidth.size());
}

TEST_F(Factorable, EqualTraitSetsKeepOneBehaviour)
{
    KvopticalRefReceiver first(false), second(false);
    enum Merit { kLower, kSame, kHigher };
    struct Case {
        const char* name;
        bool sameHardware;
        Merit merit;
        bool laterWins;
    } cases[] = {
        {"same hardware, better merit", true, kHigher, false},
        {"other hardware, better merit", false, kHigher, true},
        {"other hardware, same merit", false, kSame, false},
        {"other hardware, worse merit", false, kLower, false},
    };
    // The scale trait carries the merit; without it in the order, equal trait sets can differ in merit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathBehavior early = route(1), late = route(1);
        early.imposeUpperBWlimit(1e9, 2);
        // The 1 GHz corner is looser than the 20 MHz one already imposed, so the bandwidth trait
        // stays the same and only the low-pass merit moves: -1 for better, -2 for equal, -3 for
        // worse, against -2 on the early route.
        late.imposeUpperBWlimit(1e9, c.merit == kHigher ? 1 : c.merit == kSame ? 2 : 3);
        early.addHardwareDriver(&first);
        late.addHardwareDriver(c.sameHardware ? &first : &second);

        FactorablePBList list;
        FactorablePathBehavior* a = reduce(early, 3);
        FactorablePathBehavior* b = reduce(late, 3);
        list.add(a);
        list.add(b);
        ASSERT_EQ(1u, list.size());
        // The later behaviour replaces the earlier one only if its hardware differs and its merit
        // is strictly better. Compare addresses only, since the losing behaviour is no longer in
        // the list.
        EXPECT_EQ(c.laterWins ? b : a, list[0]);
    }

    // Behaviours that differ in a trait are both kept, in the order added.
    FactorablePBList list;
    FactorablePathBehavior* ac = reduce(route(1));
    FactorablePathBehavior* dc = reduce(route(0));
    list.add(ac);
    list.add(dc);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(ac, list[0]);
    EXPECT_EQ(dc, list[1]);
}

TEST_F(Factorable, SubsetNamesTheSourcesBehavioursHoldingATrait)
{
    FactorablePBList source;
    FactorablePathBehavior* wideAc = reduce(route(1, 200e6));
    FactorablePathBehavior* narrowAc = reduce(route(1, 20e6));
    FactorablePathBehavior* narrowDc = reduce(route(0, 20e6));
    for (FactorablePathBehavior* b : {wideAc, narrowAc, narrowDc})
        source.add(b);

    FactorablePBList subset;
    subset.subset(source, 1, wideAc->trait(1));   // AC coupling
    ASSERT_EQ(2u, subset.size());
    EXPECT_EQ(wideAc, subset[0]);
    EXPECT_EQ(narrowAc, subset[1]);

    // Filling a subset again discards its earlier contents; otherwise the size would be 4 here.
    subset.subset(source, 0, narrowDc->trait(0));   // the 20 MHz corner
    ASSERT_EQ(2u, subset.size());
    EXPECT_EQ(narrowAc, subset[0]);
    EXPECT_EQ(narrowDc, subset[1]);

    // A signal-limit trait is looked up in its own slot, whatever the index.
    subset.subset(source, 4, wideAc->sigLimit(VERT_SIGLIM_MAX_INPUT));
    EXPECT_EQ(3u, subset.size());

    // The subset never destroys what the source owns.
    subset.deleteNodes();
    EXPECT_EQ(3u, source.size());
    // Reads the behaviours through the source after the subset was emptied, so they must still be
    // alive. Both AC routes still point to the same coupling trait.
    EXPECT_EQ(wideAc->trait(1), narrowAc->trait(1));
}

}  // namespace
