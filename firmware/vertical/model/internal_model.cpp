/*
 * Builds for each channel a tree of switches and elements that stands for its front end:
 * termination, coupling and attenuation, then offset injection, step gain and bandwidth. A branch
 * holds a stage setter and, where the setting alters the signal, an element that states the
 * effect. The first getInternalModel call builds all channels and counts their hardware-driving
 * elements; later calls return the stored results. On a route, updatePathBehavior describes what
 * an element does and updateHardware carries it out.
 */
#include "vertical/internal_model.h"

#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "platform/inventory/hw_account.h"
#include "platform/sys_assert.h"
#include "vertical/kv_element_kinds.h"
#include "vertical/kv_stage_elements.h"
#include "vertical/path_behavior.h"
#include "vertical/vert_stage.h"

namespace {

constexpr uint32_t signalPathMgr_ac50 = 0x00830070;
constexpr uint32_t AC50on = 0x00CAC004;
constexpr auto kAcCouplingMode = static_cast<KvCouplingMode>(1);
constexpr auto kGroundCouplingMode = static_cast<KvCouplingMode>(3);

// A null routes[0] means that nothing has been built yet; counts holds real numbers only after the
// build.
KvERoute* routes[CHANNELMAX] = {};
int counts[CHANNELMAX] = {};

KvPathBranch* branch(std::initializer_list<KvElement*> elements)
{
    auto* b = new KvPathBranch;
    for (KvElement* e : elements)
        b->add(e);
    return b;
}

KvPathSwitch* choice(std::initializer_list<KvPathBranch*> branches)
{
    auto* s = new KvPathSwitch;
    for (KvPathBranch* b : branches)
        s->add(b);
    return s;
}

KvstageSetter* setter(int channel, vertSelectableStage& stage, int setting, KvSS_purpose purpose, const char* label)
{
    return new KvstageSetter(channel, stage, setting, purpose, label);
}

// Makes new elements on each call, so the two termination branches share none. The DC branch
// carries only a setter with KvSS_none, so it adds a hardware driver but declares no coupling.
KvPathSwitch* couplingSwitch(int channel, bool squawk)
{
    KvPathBranch* ac = squawk ? branch({new SquawkAC50, new KvCoupling(kAcCouplingMode),
                                        setter(channel, Coupler, COUPLING_AC, KvSS_none, "AC coupling")})
                              : branch({new KvCoupling(kAcCouplingMode),
                                        setter(channel, Coupler, COUPLING_AC, KvSS_none, "AC coupling")});
    return choice({ac, branch({setter(channel, Coupler, COUPLING_DC, KvSS_none, "DC coupling")}),
                   branch({new KvCoupling(kGroundCouplingMode),
                           setter(channel, Coupler, COUPLING_GND, KvSS_none, "GND coupling")})});
}

// The scale is the fraction of the input that passes: 0.1 for 10X, 0.01 for 100X, and none needed
// for 1X. Without 100X, as behind 50 Ohm, the switch offers two choices instead of three.
KvPathSwitch* attenuationSwitch(int channel, bool with100X)
{
    KvPathBranch* x1 = branch({setter(channel, Attenuation, ATTEN_1X, KvSS_attenRange, "1X")});
    KvPathBranch* x10 = branch({setter(channel, Attenuation, ATTEN_10X, KvSS_attenRange, "10X"), new KvScale(0.1)});
    if (!with100X)
        return choice({x1, x10});
    return choice(
        {x1, x10, branch({setter(channel, Attenuation, ATTEN_100X, KvSS_attenRange, "100X"), new KvScale(0.01)})});
}

// Counts e itself and, by recursion, the drivers in every branch below it. Branches that exclude
// each other on a route all count, so the result is the number of drivers in the tree, not on one
// route.
int hardwareCount(const KvElement* e)
{
    int n = e->outputsToHardware() ? 1 : 0;
    auto* sw = const_cast<KvElement*>(e);
    for (KvPathBranch* b = sw->branchIterate(nullptr); b != nullptr; b = sw->branchIterate(b))
        for (KvElement* x = b->elementIterate(nullptr); x != nullptr; x = b->elementIterate(x))
            n += hardwareCount(x);
    return n;
}

void buildInternalModel(int channel)
{
    auto* route = new KvERoute;
    SYS_ASSERT(route);
    KvPathBranch* ohm50 = branch({new KvInputResistance(50.0),
                                  setter(channel, Termination, TERM_50OHM, KvSS_termination, "50Ohm Termination"),
                                  couplingSwitch(channel, true), attenuationSwitch(channel, false)});
    KvPathBranch* mohm = branch({new KvInputResistance(1e6),
                                 setter(channel, Termination, TERM_1MOHM, KvSS_termination, "1MOhm Termination"),
                                 couplingSwitch(channel, false), attenuationSwitch(channel, true)});
    route->add(choice({ohm50, mohm}));
    route->add(new KvOffsetInjector(1.0, 1.0, -1.0));
    const char* const gainLabels[6] = {"1mV", "2mV", "5mV", "10mV", "20mV", "50mV"};
    // Step gain is relative to the 50 mV setting: 50 / 1 = 50 for 1 mV and 50 / 20 = 2.5 for 20
    // mV. The sixth setting would have factor 1, so it gets a ShortVarigainRange in place of a
    // scale.
    const double gainScales[5] = {50.0, 25.0, 10.0, 5.0, 2.5};
    auto* gains = new KvPathSwitch;
    for (int k = 0; k < 6; ++k) {
        KvElement* shaping = k < 5 ? static_cast<KvElement*>(new KvScale(gainScales[k])) : new ShortVarigainRange;
        // k is the label index, the scale index and the StepGain setting at once, so all three
        // must keep the same order.
        gains->add(branch({setter(channel, StepGain, k, KvSS_preampRange, gainLabels[k]), shaping}));
    }
    route->add(gains);
    // The bandwidth is read once, while building, and a later change does not reach the finished
    // routes. It is converted from MHz, so 500 gives a corner of 5e8 Hz.
    SYS_ASSERT(hwAccount.Acq_bandwidth != NOTINIT);
    const double fullBandwidth = static_cast<double>(hwAccount.Acq_bandwidth) * 1e6;
    route->add(choice({branch({setter(channel, Bandwidth, BW_20MHZ, KvSS_none, "20MHz BW"), new KvLowpass(2e7)}),
                       branch({setter(channel, Bandwidth, BW_250MHZ, KvSS_none, "250MHz BW"), new KvLowpass(2.5e8)}),
                       branch({setter(channel, Bandwidth, BW_FULL, KvSS_none, "Full BW"),
                               new KvLowpass(fullBandwidth)})}));
    routes[channel] = route;
    counts[channel] = 0;
    for (KvElement* e : route->getElements())
        counts[channel] += hardwareCount(e);
}

}  // namespace

void SquawkAC50::updatePathBehavior(PathBehavior& pb) { pb.addHardwareDriver(this); }

void SquawkAC50::updateHardware()
{
    openImmediateQ();
    UpMapperQueues[UPQ_IMMEDIATE]->sendLong(signalPathMgr_ac50, static_cast<int32_t>(AC50on));
    closeImmediateQ();
}

// 2.01 lies inside the open interval 0.2 to 2.5 that declareVarigainRange asserts.
void ShortVarigainRange::updatePathBehavior(PathBehavior& pb) { pb.declareVarigainRange(2.01f); }

const KvERoute* getInternalModel(int channel, int* count)
{
    SYS_ASSERT(0 <= channel && channel < CHANNELMAX);
    // One call fills the entries of all channels, so testing the first is enough.
    if (routes[0] == nullptr)
        for (int c = 0; c < CHANNELMAX; ++c)
            buildInternalModel(c);
    if (count != nullptr)
        *count = counts[channel];
    return routes[channel];
}
