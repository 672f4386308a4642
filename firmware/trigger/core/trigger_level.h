// Trigger levels and the comparators that realise them: a level model holds one
// level record and one source record and leases a comparator from the warehouse
// by its allocation rule (0 main set, 1 delayed set, 2 the per-channel logic
// comparator); the leased comparator turns the level in volts into a fraction of
// its level DAC.
#pragma once
#include <cstdint>

#include "trigger/trigger_records.h"
#include "trigger/trigger_type.h"

class CvxComparator;
class AbstractComparator;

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

// The leasing side of a comparator: it remembers which level holds it and gives
// the lease back when the warehouse re-allocates. Its switching on, off and
// programming run later in the pass (4, 1 and 5).
class AbstractComparator : public Implementor {
public:
    void setLessee(ITriggerLevel* level) { lessee = level; }
    ITriggerLevel* getLessee() const { return lessee; }
    bool isInUse() const { return lessee != nullptr; }
    // An active comparator in use tells its lessee, switches off and comes free.
    void loseLease();
    void modelChanged() override { update(); }
    // A comparator whose source moved makes every level lease afresh.
    virtual void sourceChanged();
    virtual void calibrate() = 0;
    // The level (volts) the 50 % search finds on the source for the event.
    virtual double doInit50(int32_t sequenceId, uint32_t source) = 0;
    // The level (volts) at percent of the signal's range.
    virtual float setLevel(int32_t sequenceId, uint32_t source, int32_t percent) = 0;
    virtual void setDacLevelTo(double fraction) = 0;

protected:
    void doDeactivate() override {}
    void doActivate() override { update(); }

private:
    ITriggerLevel* lessee = nullptr;
};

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
    void lostLease() override;

    virtual void sourceChanged() { dataChanged(); }
    void setAllocationRule(int32_t rule);
    // Moves the level to the comparator's 50 % level and sends it up on the
    // immediate queue, which the caller holds.
    void doInit50();
    // Moves the level to percent of the signal's measured range and sends it up as
    // the main trigger level (edge family) or as the AMI high (rule 1) or low
    // threshold.
    void setLevel(int32_t percent);
    CvxComparator* leased() const;
    // The lease command (priority 3): an active model takes the comparator the
    // warehouse names for it and switches it on.
    virtual void leaseResources();

protected:
    // A moved source re-allocates every lease; a moved level only reprograms the
    // comparator held. Either clears the latched trigger status.
    void doDataChanged() override;
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;

private:

    int32_t allocationRule;
    AnEnumInfo* source = nullptr;
    AFloatInfo* level = nullptr;
    AbstractTriggerType* owner = nullptr;
    AbstractComparator* comparator = nullptr;
    CommandCaller<TriggerLevelModel>* leaser = nullptr;
};

// A leased trigger comparator of one event.
class CvxComparator : public AbstractComparator {
public:
    CvxComparator(int32_t sequenceId, const ChannelTriggerInfo* channelInfo, const char* chipName = "");
    int32_t sequenceId() const { return sequence; }
    const char* name() const { return chip; }
    // Programs the level DAC from the holder's level, source and coupling.
    void program(ITriggerLevel* holder);
    void calibrate() override {}
    double doInit50(int32_t sequenceId, uint32_t source) override { return fiftyPercentLevel(sequenceId, source); }
    float setLevel(int32_t sequenceId, uint32_t source, int32_t percent) override
    {
        return percentLevel(sequenceId, source, percent);
    }
    void setDacLevelTo(double) override {}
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

protected:
    void doUpdate() override;

private:
    bool storeHyst(const char* key, float value) const;
    void restoreAfterSearch(int32_t sequenceId, int32_t source);
    float searched(int32_t sequenceId, uint32_t source, int32_t percent);

    int32_t sequence;
    const char* chip;
    const ChannelTriggerInfo* channels;   // the four channels' records
    float programmed = 0.0f;
    uint32_t programmedCoupling = 0x002EC004u;   // TRIGdc
};

#include "trigger/cvx_comparator_warehouse.h"   // the level models lease from it
