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
    // The records the model reads.
    const AFloatInfo* levelRecord() const { return level; }
    const AnEnumInfo* sourceRecord() const { return source; }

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

#include "trigger/cvx_comparator.h"
#include "trigger/cvx_comparator_warehouse.h"   // the level models lease from it
