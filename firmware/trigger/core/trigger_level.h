// Trigger levels and the comparators that realise them: a level model holds one
// level record and one source record and leases a comparator from the warehouse
// by its allocation rule (0 main set, 1 delayed set, 2 the per-channel logic
// comparator); the leased comparator turns the level in volts into a fraction of
// its level DAC.
#pragma once
#include <cstdint>

#include "trigger/trigger_records.h"
#include "trigger/trigger_type.h"

using AnEnumInfo = TrigEnumRecord;
using AFloatInfo = TrigLevelRecord;
using TriggerEdgeInfo = TrigEdgeRecord;

class CvxComparator;

class ITriggerLevel : public virtual IModel {
public:
    virtual float getLevel() = 0;
    virtual uint32_t getSource() = 0;
    virtual uint32_t getCoupling() = 0;
    virtual uint32_t getSlope() = 0;
    virtual int32_t getSequenceId() = 0;
    virtual int32_t getTypeId() = 0;
    virtual int32_t getAllocationRule() = 0;
    virtual void lostLease() = 0;
};

enum AllocationRule : int32_t {
    TRIG_ALLOC_MAIN = 0,
    TRIG_ALLOC_DELAYED = 1,
    TRIG_ALLOC_LOGIC = 2,
};

constexpr SchedPriority COMPARATOR_LEASE_PRIORITY = 3;

class TriggerLevelModel : public RtlModel, public virtual ITriggerLevel {
public:
    explicit TriggerLevelModel(int32_t rule) : allocationRule(rule) {}
    void attachToSource(AnEnumInfo* sourceArg);
    void attachToLevel(AFloatInfo* levelArg);
    void setOwner(AbstractTriggerType* ownerArg) { owner = ownerArg; }

    void hookup() override;
    void activate() override { RtlModel::activate(); }
    void deactivate() override { RtlModel::deactivate(); }

    float getLevel() override { return level->level; }
    uint32_t getSource() override { return source->value; }
    uint32_t getCoupling() override { return owner->getCoupling(); }
    uint32_t getSlope() override { return owner->getSlope(); }
    int32_t getSequenceId() override { return owner->getSequenceId(); }
    int32_t getTypeId() override { return owner->getTypeId(); }
    int32_t getAllocationRule() override { return allocationRule; }
    void lostLease() override { comparator = nullptr; }

    void sourceChanged() { dataChanged(); }
    void setAllocationRule(int32_t rule);
    // Moves the level to the comparator's 50 % level and sends it up on the
    // immediate queue, which the caller holds.
    void doInit50();
    // Moves the level to percent of the signal's measured range and sends it up as
    // the main trigger level (edge family) or as the AMI high (rule 1) or low
    // threshold.
    void setLevel(int32_t percent);
    CvxComparator* leased() const { return comparator; }

    // Re-checks the lease and reprograms the comparator (active or not: the type
    // models call it from their own reactions).
    void doDataChanged() override;

protected:
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;

private:
    void lease();
    void giveBack();

    int32_t allocationRule;
    AnEnumInfo* source = nullptr;
    AFloatInfo* level = nullptr;
    AbstractTriggerType* owner = nullptr;
    CvxComparator* comparator = nullptr;
    CommandCaller<TriggerLevelModel>* leaser = nullptr;
};

// A leased trigger comparator of one event.
class CvxComparator {
public:
    CvxComparator(int32_t sequenceId, const ChannelTriggerInfo* channelInfo);
    int32_t sequenceId() const { return sequence; }
    // Programs the level DAC from the holder's level, source and coupling.
    void update(ITriggerLevel* holder);
    // The level (volts) midway between the extremes the level searches find on the
    // source, or at percent between them. The searches own the trigger hardware
    // while they run; the holder's slope and routing are put back after them (the
    // level model programs the new level). Without the
    // trigger hardware the level last programmed. With a mask client's request the
    // range also goes to triggerIPClevelMin/Max.
    float fiftyPercentLevel(int32_t sequenceId, uint32_t source);
    float percentLevel(int32_t sequenceId, uint32_t source, int32_t percent);
    // Volts of a level-DAC fraction, for the holder's coupling (inverse of levelFraction).
    double fractionToVolts(double fraction, uint32_t source, uint32_t coupling) const;

    // Calibration constants. The gain of the comparator chip that serves the source
    // (channel, aux or line; 0.0 for another); the hysteresis setters store into the
    // constants of the chip serving calibrationSource, true when stored unclipped.
    float getGainAt(uint32_t source) const;
    bool setHystGain(float value);
    bool setHystOffset(float value);
    bool setHystLevGain(float value);
    bool setHystRefDac(float value);
    uint32_t calibrationSource = 0x00448004u;   // WFMch1

    // The level in volts as a fraction of the level DAC's full scale:
    //   0.1 * ((level - offset) / gain + position) + 0.5
    // with gain = volts per division * probe gain * external attenuation of the
    // channel; the screen's ten divisions span the DAC. AC and LF-reject coupling
    // block the offset and position; the aux input is taken at 1 V/div; a gain of
    // 0 (or not finite) gives mid-scale, and a NaN level counts as 0. The DAC write
    // saturates.
    static double levelFraction(float level, uint32_t source, uint32_t coupling, const ChannelTriggerInfo* channelInfo);

    ITriggerLevel* holder = nullptr;

private:
    bool storeHyst(const char* key, float value) const;
    void restoreAfterSearch(int32_t sequenceId, int32_t source);
    float searched(int32_t sequenceId, uint32_t source, int32_t percent);

    int32_t sequence;
    const ChannelTriggerInfo* channels;   // the four channels' records
    float programmed = 0.0f;
    uint32_t programmedCoupling = 0x002EC004u;   // TRIGdc
};

// The last init-50's range in volts for a mask client (lowest and highest level at
// which the signal still triggers).
extern float triggerIPClevelMin;
extern float triggerIPClevelMax;

// The comparators a level model can lease: one of the main set, one of the delayed
// set. A lease taken by another level model is lost by its previous holder.
class TriggerCompWarehouse {
public:
    explicit TriggerCompWarehouse(ChannelTriggerInfo* channelInfo);
    // Reprograms the leased comparators when a channel's trigger information changes.
    void hookup();
    CvxComparator* lease(int32_t rule, ITriggerLevel* holder);
    void giveBack(CvxComparator* comparator, ITriggerLevel* holder);
    bool fits(const CvxComparator* comparator, int32_t rule) const;
    CvxComparator* comparatorFor(int32_t rule);

private:
    void channelsChanged();
    ChannelTriggerInfo* channels;
    CvxComparator mainComparator;
    CvxComparator delayedComparator;
};

// Made by the trigger factory at hookup.
extern TriggerCompWarehouse* trigCompWarehouse;
