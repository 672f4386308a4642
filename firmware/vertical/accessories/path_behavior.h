// What one route from the probe tip to the digitizer does to the signal. The
// route's elements, in order, each update one PathBehavior; a conflict clears
// the valid flag (the channel context drops invalid routes) and never asserts.
// Scales are gains relative to 0.05 V/div at the digitizer; inputs in volts.
#pragma once
#include <cstdint>

#include "platform/containers/number_set.h"

class KvElement;
struct VertChannelContext;

// Ranks otherwise equivalent routes. Each merit is addressed by the accessory
// description's element tag (MvlConnectTags): low-pass, coupling, dynamic range
// and scale; any other tag is ignored by set and reads as 0.
class FigureOfMerit {
public:
    FigureOfMerit() { reset(); }
    void reset();
    void set(int32_t tag, float value);
    float merit(int32_t tag) const;
    // Fuzzy comparison of the low-pass, then coupling, then scale merits (the
    // dynamic range is not compared): 1 this greater, 2 smaller, 0 equal.
    int compare(const FigureOfMerit& other) const;
    bool operator==(const FigureOfMerit& other) const { return compare(other) == 0; }

private:
    float lowpassMerit;
    float couplingMerit;
    float dynamicRange;
    float scaleMerit;
};

// Coupling machine states.
enum VertCouplingState : int32_t {
    VERT_CPL_DC = 0,
    VERT_CPL_AC = 1,
    VERT_CPL_AC2 = 2,
    VERT_CPL_GND = 3,
    VERT_CPL_GND2 = 4,
    VERT_CPL_UNCONSTRAINED = 5,
    VERT_CPL_CONFLICT = 6,
};
constexpr int VERT_CPL_STATES = 7;
constexpr int VERT_CPL_MODES = 5;   // element coupling modes (KvCouplingMode) 0..4

extern const int32_t couplingTransitionTable[VERT_CPL_MODES][VERT_CPL_STATES];
// Database coupling enumerator of each state.
extern const uint32_t couplingTranslationToDB[VERT_CPL_STATES];

// Termination preferences.
constexpr int32_t VERT_TERM_NONE = 0, VERT_TERM_HIGH_Z = 1, VERT_TERM_50_OHM = 2;

class PathBehavior {
public:
    // Hardware identities a route can name (bits of the hardware-driver set).
    static constexpr uint32_t kHardwareIdentities = 256;

    explicit PathBehavior(VertChannelContext* context = nullptr);
    PathBehavior(const PathBehavior& other);
    PathBehavior& operator=(const PathBehavior& other);
    void initialize();   // the defaults; the context stays

    // Updates, called by the route's elements.
    void accumulateScaleFactor(float x);
    void accumulateActualScale(float x);
    void declareImbalance(float x);
    void expandScaleEnvelope(float high, float low);
    void declareVarigainRange(float newVarigainRange);
    void imposeDynamicRange(float low, float high);
    void setSafetyLimits(float x);
    void injectOffset(float a, float b, float c);
    void imposeCoupling(int32_t mode, int32_t stage);
    void imposeUpperBWlimit(double corner, int32_t stage);
    void accumulatePropDelay(float t);
    void declareTermination(int32_t preference);
    void declarePreampRange(int32_t setting);
    void declareAttenRange(int32_t setting);
    void declareORR();
    void addHardwareDriver(KvElement* element);
    void storeProbeNominals(int32_t bank);
    void declareShuntResistance(float r);
    void declareORRCapable() { orrCapable = 1; }
    void markProbePartComplete() { probePartComplete = 1; }
    void setContext(VertChannelContext* c) { context = c; }

    // Queries.
    bool isProbeOffsettable() const { return offsetScale != 0.0f; }
    float userOffsetFrom(float x) const;
    float getMaxUserOffset() const;
    float getMinUserOffset() const;
    float getOffsetResolution() const;
    uint32_t getCplg() const;
    uint32_t getTermination() const;
    uint32_t getORR() const;
    float getUpperBW() const;
    uint8_t getInternalGainMerit() const;

    float getNominalScale() const { return nominalScale; }
    float getActualScale() const { return actualScale; }
    float getScaleEnvelopeHigh() const { return scaleEnvelopeHigh; }
    float getScaleEnvelopeLow() const { return scaleEnvelopeLow; }
    float getScaleSnapshot() const { return scaleSnapshot; }
    float getOffsetInjectionScale() const { return offsetInjectionScale; }
    float getVarigainRange() const { return varigainRange; }
    double getInverseSquareBW() const { return inverseSquareBW; }
    float getMaxInput() const { return maxInput; }
    float getMinInput() const { return minInput; }
    float getSafetyLimit() const { return safetyLimit; }
    float getOffsetScale() const { return offsetScale; }
    float getOffsetDacUpper() const { return offsetDacUpper; }
    float getOffsetDacLower() const { return offsetDacLower; }
    float getImbalance() const { return imbalance; }
    int32_t getCouplingState() const { return couplingState; }
    const NumberSet& getHardwareDrivers() const { return hardwareDrivers; }
    bool isORRCapable() const { return orrCapable != 0; }
    bool isORRDeclared() const { return orrDeclared != 0; }
    float getPropDelay() const { return propDelay; }
    float getShuntResistance() const { return shuntResistance; }
    int32_t getTerminationPreference() const { return terminationPreference; }
    bool isValid() const { return valid != 0; }
    bool isProbePartComplete() const { return probePartComplete != 0; }
    uint8_t getAttenRange() const { return attenRange; }
    uint8_t getPreampRange() const { return preampRange; }
    const FigureOfMerit& getMerit() const { return merit; }
    VertChannelContext* getContext() const { return context; }

private:
    float nominalScale;
    float actualScale;
    float scaleEnvelopeHigh;
    float scaleEnvelopeLow;
    float scaleSnapshot;
    float offsetInjectionScale;
    float varigainRange;
    double inverseSquareBW;   // 1 / (lowest low-pass corner)^2; 0: no limit
    float maxInput;
    float minInput;
    float safetyLimit;
    float offsetScale;        // volts at the tip per full scale of the probe offset DAC
    float offsetDacUpper;
    float offsetDacLower;
    float imbalance;
    int32_t couplingState;
    NumberSet hardwareDrivers;
    uint8_t orrCapable;
    uint8_t orrDeclared;
    float propDelay;          // seconds
    float shuntResistance;
    int32_t terminationPreference;
    uint8_t valid;
    uint8_t probePartComplete;
    uint8_t attenRange;
    uint8_t preampRange;
    FigureOfMerit merit;
    VertChannelContext* context;
};
