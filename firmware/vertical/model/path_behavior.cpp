/*
 * Accumulates the electrical behaviour of one route while its elements are walked in signal order.
 * Order matters, because limits and offsets are referred to the input with the scale reached so
 * far, and some rules change once the probe part is complete. A conflict clears valid but does not
 * stop the walk. The figure of merit is gathered along the way for ranking routes, and the getters
 * turn the final state into user units and database values.
 */
#include "vertical/path_behavior.h"

#include <cmath>
#include <limits>

#include "platform/fuzzy_compare.h"
#include "constraints/conversions/vert_bandwidth.h"
#include "platform/log/sys_assert.h"
#include "vertical/mvl_connect_tags.h"
#include "vertical/gain_merit.h"
#include "vertical/probe_desc.h"
#include "vertical/vert_channel_context.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

constexpr uint32_t VERTac = 0x00418004, VERTdc = 0x00428004, VERTgnd = 0x00430004;
constexpr uint32_t VERT1Mohm = 0x00410004, VERT50ohm = 0x00414004;
constexpr uint32_t ON = 0x00268004, OFF = 0x00264004;

// A probe calibration record read back from the accessory keeps its calibrated values.
constexpr int32_t kProbeCalStateRead = 5;

// Fuzzy comparison folded to FigureOfMerit::compare's answer (1 greater, 2 smaller).
int meritOrder(float a, float b)
{
    // Values that are equal within the fuzzy tolerance count as a tie, which lets compare() go on
    // to the next figure.
    const int c = fuzzyFloatCompare(a, b);
    return c == 0 ? 0 : (c > 0 ? 1 : 2);
}

}  // namespace

// The row is the imposed mode, the column the state before, the entry the state after. Mode 1
// takes state 0 to 1, and a second mode 1 takes 1 to 6. No row leads out of 6, and modes 3 and 4
// lead to 4 from every other state.
const int32_t couplingTransitionTable[VERT_CPL_MODES][VERT_CPL_STATES] = {
    {0, 1, 1, 4, 4, 0, 6},
    {1, 6, 6, 4, 4, 1, 6},
    {1, 6, 6, 4, 4, 1, 6},
    {4, 4, 4, 4, 4, 4, 6},
    {4, 4, 4, 4, 4, 4, 6},
};

// Indexed by coupling state, so it must keep the column order of the transition table.
const uint32_t couplingTranslationToDB[VERT_CPL_STATES] = {VERTdc, VERTac, VERTac, VERTgnd, VERTgnd, VERTdc, VERTgnd};

void FigureOfMerit::reset()
{
    lowpassMerit = 0.0f;
    couplingMerit = 0.0f;
    dynamicRange = kInf;
    scaleMerit = 0.0f;
}

// Tags other than these four are ignored here and read back as 0 from merit().
void FigureOfMerit::set(int32_t tag, float value)
{
    switch (tag) {
    case kvTagLowpass: lowpassMerit = value; break;
    case kvTagCoupling: couplingMerit = value; break;
    case kvTagDynamicRange: dynamicRange = value; break;
    case kvTagScale: scaleMerit = value; break;
    default: break;
    }
}

float FigureOfMerit::merit(int32_t tag) const
{
    switch (tag) {
    case kvTagLowpass: return lowpassMerit;
    case kvTagCoupling: return couplingMerit;
    case kvTagDynamicRange: return dynamicRange;
    case kvTagScale: return scaleMerit;
    default: return 0.0f;
    }
}

// The first figure that differs decides: low-pass, then coupling, then scale. Low-pass merits of
// -1 and -2 give 1 whatever the others hold. Dynamic range is stored but takes no part in the
// ranking.
int FigureOfMerit::compare(const FigureOfMerit& other) const
{
    if (int c = meritOrder(lowpassMerit, other.lowpassMerit))
        return c;
    if (int c = meritOrder(couplingMerit, other.couplingMerit))
        return c;
    return meritOrder(scaleMerit, other.scaleMerit);
}

PathBehavior::PathBehavior(VertChannelContext* context) : hardwareDrivers(kHardwareIdentities), context(context)
{
    initialize();
}

PathBehavior::PathBehavior(const PathBehavior& other) : hardwareDrivers(kHardwareIdentities)
{
    *this = other;
}

// Fields are copied one by one, and the copy constructor relies on this too. A field added to the
// class must be added here and in initialize(), or copies of a route lose it.
PathBehavior& PathBehavior::operator=(const PathBehavior& other)
{
    if (this == &other)
        return *this;
    nominalScale = other.nominalScale;
    actualScale = other.actualScale;
    scaleEnvelopeHigh = other.scaleEnvelopeHigh;
    scaleEnvelopeLow = other.scaleEnvelopeLow;
    scaleSnapshot = other.scaleSnapshot;
    offsetInjectionScale = other.offsetInjectionScale;
    varigainRange = other.varigainRange;
    inverseSquareBW = other.inverseSquareBW;
    maxInput = other.maxInput;
    minInput = other.minInput;
    safetyLimit = other.safetyLimit;
    offsetScale = other.offsetScale;
    offsetDacUpper = other.offsetDacUpper;
    offsetDacLower = other.offsetDacLower;
    imbalance = other.imbalance;
    couplingState = other.couplingState;
    hardwareDrivers.fillFrom(other.hardwareDrivers);
    orrCapable = other.orrCapable;
    orrDeclared = other.orrDeclared;
    propDelay = other.propDelay;
    shuntResistance = other.shuntResistance;
    terminationPreference = other.terminationPreference;
    valid = other.valid;
    probePartComplete = other.probePartComplete;
    attenRange = other.attenRange;
    preampRange = other.preampRange;
    merit = other.merit;
    context = other.context;
    return *this;
}

// Sets the state of a route without elements: scales of 1, unbounded input, and sentinels for what
// is not declared yet, which are 0 for inverseSquareBW and offsetScale and -1 for shuntResistance.
// The context is left as it is.
void PathBehavior::initialize()
{
    nominalScale = 1.0f;
    actualScale = 1.0f;
    scaleEnvelopeHigh = 1.0f;
    scaleEnvelopeLow = 1.0f;
    scaleSnapshot = 1.0f;
    offsetInjectionScale = 1.0f;
    varigainRange = 2.5f;
    inverseSquareBW = 0.0;
    maxInput = kInf;
    minInput = -kInf;
    safetyLimit = kInf;
    offsetScale = 0.0f;
    offsetDacUpper = 0.0f;
    offsetDacLower = 0.0f;
    imbalance = 0.0f;
    couplingState = VERT_CPL_UNCONSTRAINED;
    hardwareDrivers.empty();
    orrCapable = 0;
    orrDeclared = 0;
    propDelay = 0.0f;
    shuntResistance = -1.0f;
    terminationPreference = VERT_TERM_NONE;
    valid = 1;
    probePartComplete = 0;
    attenRange = 0;
    preampRange = 0;
    merit.reset();
}

void PathBehavior::accumulateScaleFactor(float x)
{
    actualScale *= x;
    imbalance *= x;
    nominalScale *= x;
    scaleEnvelopeHigh *= x;
    scaleEnvelopeLow *= x;
    if (!probePartComplete)
        scaleSnapshot = nominalScale;
}

// Changes the real gain but not the nominal one, so limits and offsets referred through the
// nominal scale stay put.
void PathBehavior::accumulateActualScale(float x)
{
    actualScale *= x;
    imbalance *= x;
}

// Adds at the present point of the route, and later factors scale the sum: 0.02 declared before a
// factor of 0.1 ends as 0.002.
void PathBehavior::declareImbalance(float x)
{
    imbalance += x;
}

// Unequal factors pull the two ends apart, after which declareVarigainRange no longer takes
// effect.
void PathBehavior::expandScaleEnvelope(float high, float low)
{
    scaleEnvelopeHigh *= high;
    scaleEnvelopeLow *= low;
}

void PathBehavior::declareVarigainRange(float newVarigainRange)
{
    SYS_ASSERT(newVarigainRange > 0.2f);
    SYS_ASSERT(newVarigainRange < 2.5f);
    // A declared scale range trims with its own envelope, not the varigain.
    if (scaleEnvelopeHigh == scaleEnvelopeLow)
        varigainRange = newVarigainRange;
}

// Refers the limits to the route's input by dividing by the low end of the envelope, then keeps
// the tighter bound on each side. With a low end of 0.1, limits of -1 and 1 become -10 and 10, and
// a later stage that allows -50 to 50 changes nothing.
void PathBehavior::imposeDynamicRange(float low, float high)
{
    const float top = high / scaleEnvelopeLow;
    const float bottom = low / scaleEnvelopeLow;
    // Comparisons with NaN are false, so without the explicit test a NaN bound could never be
    // replaced.
    if (std::isnan(maxInput) || top < maxInput)
        maxInput = top;
    if (std::isnan(minInput) || bottom > minInput)
        minInput = bottom;
    merit.set(kvTagDynamicRange, maxInput - minInput);
}

void PathBehavior::setSafetyLimits(float x)
{
    if (std::isnan(safetyLimit) || x < safetyLimit)
        safetyLimit = x;
}

void PathBehavior::injectOffset(float a, float b, float c)
{
    // Beyond the probe the injector only fixes the scale from its point back to the input. Inside
    // the probe the offset is referred to the input with reversed sign: a = 2 at a nominal scale
    // of 0.1 gives -20.
    if (probePartComplete) {
        offsetInjectionScale = nominalScale;
    } else {
        if (offsetScale != 0.0f)
            valid = 0;   // a second offset source in the probe
        offsetScale = -a / nominalScale;
    }
    // A probe with an offset of its own keeps its DAC range when the front end's injector follows.
    if (!(probePartComplete && offsetScale != 0.0f)) {
        offsetDacUpper = c;
        offsetDacLower = b;
    }
}

void PathBehavior::imposeCoupling(int32_t mode, int32_t stage)
{
    // A mode no table row knows cannot be honoured: the route is a conflict.
    if (mode < 0 || mode >= VERT_CPL_MODES) {
        couplingState = VERT_CPL_CONFLICT;
        valid = 0;
        return;
    }
    // The state before the transition is kept because the AC test below needs it after
    // couplingState has been overwritten.
    const int32_t before = couplingState;
    couplingState = couplingTransitionTable[mode][before];
    if (couplingState == VERT_CPL_CONFLICT)
        valid = 0;
    if (mode == 1 || mode == 2) {
        // AC coupling blocks DC: a route whose span is too small to hold the
        // settling offset, or a second AC stage, is unusable.
        const float span = nominalScale * (maxInput - minInput);
        // The span is the input range as seen at this stage. At scale 1, limits of -10 and 10 give
        // 20 and fail, while -20 and 20 give 40 and pass. An unbounded input gives infinity and
        // passes too.
        if (!std::isnan(span) && span <= 30.0f)
            valid = 0;
        if (before == VERT_CPL_AC || before == VERT_CPL_AC2)
            valid = 0;
        merit.set(kvTagCoupling, static_cast<float>(stage));
    } else if (mode == 3 || mode == 4) {
        // Grounding adds 1 to the merit gathered so far, whereas AC coupling replaces it with its
        // stage number.
        merit.set(kvTagCoupling, merit.merit(kvTagCoupling) + 1.0f);
    }
}

void PathBehavior::imposeUpperBWlimit(double corner, int32_t stage)
{
    // Compared with the corner kept so far, not its detent: a corner between the
    // two must never widen the route.
    const double inverseSquare = 1.0 / (corner * corner);
    // The largest inverse square belongs to the lowest corner. 20 MHz gives 2.5e-15 and 250 MHz
    // gives 1.6e-17, so the 20 MHz limit stays in either order. Zero means that no limit has been
    // imposed.
    if (inverseSquareBW == 0.0 || inverseSquare > inverseSquareBW)
        inverseSquareBW = inverseSquare;
    // Stored negative so that a lower stage number ranks higher; stages below 1 leave the merit
    // alone.
    if (stage >= 1)
        merit.set(kvTagLowpass, static_cast<float>(-stage));
}

void PathBehavior::accumulatePropDelay(float t)
{
    propDelay += t;
}

void PathBehavior::declareTermination(int32_t preference)
{
    // Repeating the same termination is harmless. A different one makes the route invalid and
    // leaves the first in place.
    if (preference == terminationPreference)
        return;
    if (terminationPreference == VERT_TERM_NONE)
        terminationPreference = preference;
    else
        valid = 0;
}

void PathBehavior::declarePreampRange(int32_t setting)
{
    preampRange = static_cast<uint8_t>(setting);
    // Each range declaration recomputes the merit with the other range as it stands, so the last
    // of the two calls leaves the right value in either order. Under the normal policy,
    // attenuation 1 alone gives 4, and step 3 then raises it to 12.
    merit.set(kvTagScale, gainMerit(attenRange, preampRange));
}

void PathBehavior::declareAttenRange(int32_t setting)
{
    attenRange = static_cast<uint8_t>(setting);
    merit.set(kvTagScale, gainMerit(attenRange, preampRange));
}

// The gain test uses the nominal scale reached at this point, so the receiver's place on the route
// matters: 2.0 is accepted, 0.5 or 10.0 makes the route invalid.
void PathBehavior::declareORR()
{
    // The optical reference receiver sits on the first channel only, behind a
    // loopback, and takes 1 to 5 times the digitizer's gain.
    if (context != nullptr && context->channel == 0 && orrCapable && nominalScale >= 1.0f && nominalScale <= 5.0f) {
        orrDeclared = 1;
        safetyLimit = 0.502f;
    } else {
        valid = 0;
    }
}

void PathBehavior::addHardwareDriver(KvElement* element)
{
    // Identities are numbered by the channel's context; without one there is
    // nothing to number the element by.
    if (context == nullptr)
        return;
    // index() lists the element if it is new, so routes that share a context give the same element
    // the same number and their driver sets can be compared.
    hardwareDrivers.add(static_cast<uint32_t>(context->hardwareIdentity.index(element)));
}

void PathBehavior::storeProbeNominals(int32_t bank)
{
    if (context == nullptr || context->channel >= 4)
        return;
    ProbeDesc* description = probeDescriptions[context->channel];
    // A bank the description does not hold is never written over its neighbour.
    if (bank < 0 || bank >= description->bankCount)
        return;
    ProbeConfigBehavior& record = description->behaviors[bank];
    record.nominalGain = actualScale;
    record.offsetScale = offsetScale;
    record.offsetDacUpper = offsetDacUpper;
    record.offsetDacLower = offsetDacLower;
    record.maxValidInput = maxInput;
    record.minValidInput = minInput;
    record.nominalImbalance = imbalance;
    record.upperBandwidth = getUpperBW();
    // selectProbeCalValueBank returns early until this flag is set.
    description->flags |= PROBE_BANKS_IN_USE;
    if (context->probeCalState != kProbeCalStateRead) {
        // Unless calibrated values were read, calibration starts from the nominal ones.
        record.gain = record.nominalGain;
        record.imbalance = record.nominalImbalance;
        record.offsetZero = 0.0f;
        record.offsetGainCorrection = 1.7f;
    }
}

void PathBehavior::declareShuntResistance(float r)
{
    // The first shunt on a route is kept; a second one that disagrees makes the
    // route unusable.
    if (shuntResistance <= 0.0f) {
        shuntResistance = r;
    } else if (fuzzyFloatCompare(shuntResistance, r) != 0) {
        valid = 0;
        // The sentinel lets a third shunt be taken as if it were the first, but valid stays 0.
        shuntResistance = -1.0f;
    }
}

float PathBehavior::userOffsetFrom(float x) const
{
    // Converts a DAC value to an offset at the input. An offset scale of -20 turns 1 into -20;
    // without a probe offset, an injection scale of 0.1 turns 1 into 10.
    return isProbeOffsettable() ? x * offsetScale : x / offsetInjectionScale;
}

float PathBehavior::getMaxUserOffset() const
{
    // The scale may be negative and swap the ends, so both are converted before comparing. With
    // DAC ends of 1 and -1, a scale of -20 gives -20 and 20, and the maximum comes from the lower
    // end.
    const float upper = userOffsetFrom(offsetDacUpper), lower = userOffsetFrom(offsetDacLower);
    return upper > lower ? upper : lower;
}

float PathBehavior::getMinUserOffset() const
{
    const float upper = userOffsetFrom(offsetDacUpper), lower = userOffsetFrom(offsetDacLower);
    return upper < lower ? upper : lower;
}

float PathBehavior::getOffsetResolution() const
{
    // The finer of the two steps wins. An injection scale of 0.1 gives 5e-4 and an offset scale of
    // -20 gives 0.02, so the result is 5e-4. The 9e9 keeps a probe without offset out of the
    // choice.
    const float injector = 5e-05f / std::fabs(offsetInjectionScale);
    const float probe = isProbeOffsettable() ? std::fabs(offsetScale) / 1000.0f : 9e9f;
    return injector < probe ? injector : probe;
}

uint32_t PathBehavior::getCplg() const
{
    return couplingTranslationToDB[couplingState];
}

uint32_t PathBehavior::getTermination() const
{
    // A route that declared no termination reads as 50 Ohm as well.
    return terminationPreference == VERT_TERM_HIGH_Z ? VERT1Mohm : VERT50ohm;
}

uint32_t PathBehavior::getORR() const
{
    return orrDeclared ? ON : OFF;
}

float PathBehavior::getUpperBW() const
{
    // Turns the inverse square back into a corner, 2.5e-15 into 20 MHz, before the detent is
    // taken. 1e18 stands for no limit.
    return vertDetentBW(inverseSquareBW == 0.0 ? 1e18 : 1.0 / std::sqrt(inverseSquareBW));
}

uint8_t PathBehavior::getInternalGainMerit() const
{
    // Looked up anew, so it follows noisyGainPolicy at the time of the call, while the stored
    // scale merit keeps the policy of its declaration.
    return gainMerit(attenRange, preampRange);
}
