// One physical trigger level comparator: turns its lessee's level (volts, on a
// source, with a coupling and a slope) into the fraction of full scale written to
// its 12-bit level DAC, sets its hysteresis DAC from the channel's bandwidth and
// sensitivity, keeps the calibration constants that make both exact, and runs
// the 50 % and percent level searches for its lessee.
//
// Seven exist, told apart by identity: alpha and beta (channels 1-2, main and
// delayed event), gamma and delta (channels 3-4), line, aux and a dummy that
// serves no source and drives nothing.
#pragma once
#include <cstdint>

#include "trigger/trigger_level.h"

// The four channels' trigger records (the factory's), read by every comparator;
// null before the factory made them.
void trigSetChannelInfo(ChannelTriggerInfo* fourChannels);
ChannelTriggerInfo* trigChannelInfo();
// Line and aux inputs: nominal at hookup, changed only from the shell.
extern ChannelTriggerInfo lineInfo;
extern ChannelTriggerInfo auxInfo;
// Expected trigger noise (fractions of a division) by bandwidth row (20 MHz,
// 250 MHz, other) and sensitivity column (internal V/div < 0.001, < 0.002,
// < 0.005, < 0.01, the rest).
extern float noise[3][5];

// The calibration-constant ids of one source: its gain, and an offset per key
// (TRIGdc, TRIGac, TRIGhfRej, TRIGlfRej couplings and the TRIGslopeNegative slope).
struct ChannelConstants {
    static constexpr int kKeys = 5;
    int32_t gainId = 0;
    uint32_t keys[kKeys] = {};
    int32_t offsetIds[kKeys] = {};
    bool hasKey(uint32_t key) const;
    // The offset id of key; asserts that the key has one.
    int32_t offsetId(uint32_t key) const;
};

class CvxComparator : public AbstractComparator {
public:
    CvxComparator();

    // Identities (each made once, right after construction).
    void asAlpha();
    void asBeta();
    void asGamma();
    void asDelta();
    void asLine();
    void asAux();
    void asDummy();

    // The event (45 main, 46 delayed) whose level DAC this comparator drives.
    int32_t sequenceId() const { return trigId; }
    // "alpha" ... "dummy"; "" before an identity.
    const char* name() const { return chip; }
    // The sources served, ended by -1 (0xFFFFFFFF); null for the dummy.
    const uint32_t* getSources() const { return sources; }
    bool serves(uint32_t source) const;

    void hookup() override;

    void calibrate() override;
    double doInit50(int32_t sequenceId, uint32_t source) override;
    float setLevel(int32_t sequenceId, uint32_t source, int32_t percent) override;
    void setDacLevelTo(double fraction) override;
    virtual void ch1Changed();
    virtual void ch2Changed();
    virtual void ch3Changed();
    virtual void ch4Changed();
    virtual bool sanityCheck(const char* where);
    virtual bool isDummy() const { return sources == nullptr; }

    // Calibration constants (the store's float constants by id). Setters answer
    // true when the value was stored as given, false when it was clipped.
    virtual float getGainAt(uint32_t source) const;
    virtual float getOffsetAt(uint32_t source, uint32_t key) const;
    virtual bool setGainAt(uint32_t source, float value);
    virtual bool setOffsetAt(uint32_t source, uint32_t key, float value);
    virtual float getHystGain() const;
    virtual bool setHystGain(float value);
    virtual float getHystOffset() const;
    virtual bool setHystOffset(float value);
    virtual float getHystLevGain() const;
    virtual bool setHystLevGain(float value);
    virtual float getHystRefDac() const;
    virtual bool setHystRefDac(float value);
    virtual float getHystCurOffset() const;
    virtual bool setHystCurOffset(float value);

    // Writes the level and hysteresis DACs for the holder's setting now (what an
    // update does for the lessee).
    void program(ITriggerLevel* holder);

    static void setToNominal(ChannelTriggerInfo& info);
    // The record of WFMch1..4, AUXtrigSrc or LINEtrigSrc; asserts otherwise.
    static ChannelTriggerInfo& getChannelInfo(uint32_t source);
    static float getInternalVoltsPerDiv(const ChannelTriggerInfo& info);
    // Calibration offset (fraction of full scale) for the lessee's slope.
    float getCalOffsetOn(uint32_t source, uint32_t coupling) const;
    void updateHysteresis(uint32_t bandwidth, float internalVoltsPerDiv);
    float getInitFiftyOffset(uint32_t source) const;
    int32_t getHysteresisDacId(uint32_t source) const;
    // Inverse of the level formula for the lessee's source and coupling.
    float convertRangeToVolts(float fraction) const;
    void channelChanged(uint32_t source);
    static void writeNoise(int16_t row, int16_t column, int32_t thousandths);

    // The level-DAC fraction of a level in volts for the holder's setting.
    float levelFraction(ITriggerLevel* holder) const;

protected:
    void doUpdate() override;

private:
    // The level (volts) last programmed; without the hardware a search finds it.
    float programmedLevel = 0.0f;

    void makeChannelConstants(uint32_t source, int32_t gainId, const int32_t offsetIds[5]);
    const ChannelConstants& constantsOf(uint32_t source) const;
    bool hasOffsetFor(uint32_t source, uint32_t key) const;
    void setHystIds(int32_t gain, int32_t offset, int32_t levGain, int32_t refDac, int32_t curOffset);
    uint32_t lesseeSlope() const;
    uint32_t lesseeCoupling() const;
    float searchLevel(int32_t sequenceId, uint32_t source, int32_t percent, bool fifty);

    int32_t trigId = 45;
    const char* chip = "";
    static constexpr int kMaxSources = 2;
    uint32_t constantSources[kMaxSources] = {};
    ChannelConstants constants[kMaxSources];
    int32_t hystGainId = 0;
    int32_t hystOffsetId = 0;
    int32_t hystLevGainId = 0;
    int32_t hystRefDacId = 0;
    int32_t hystCurOffsetId = 0;
    const uint32_t* sources = nullptr;
};

// Non-zero (from the shell): the comparator calibrations log their progress.
extern int32_t trigComparatorDebug;
// 1 at start; flipped by toggleTrigDebugLoop.
extern int32_t trigDebugLoop;

// Shell commands.
extern "C" {
void toggleTrigDebugLoop();
void setAuxScale(float value);
void setAuxOffset(float value);
void setAuxPosition(float value);
void setLineScale(float value);
void setLineOffset(float value);
void setLinePosition(float value);
void updateTrigCal();
}
