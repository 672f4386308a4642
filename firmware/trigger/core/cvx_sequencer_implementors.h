// The hardware side of the qualifier and of the delayed event's sequencer. The
// qualifier implementor programs the trigger mode (auto, with its two timers chosen
// from the time base and the acquisition, or normal) and the holdoff; the
// sequencer implementor programs how the delayed event follows the main one (by
// time, by events or not at all) and answers the whole trigger's skew and time
// interpolator while the delayed trigger is on.
#pragma once
#include <cstdint>

#include "mapper/implementor.h"
#include "trigger/trigger_sequencers.h"

// The short auto timer is 1 s over one of these: shortDef1 for a time base faster
// than 1/59 s per division, shortDef3 for a slower one, shortDef2 for the
// acquisitions that build a record over many triggers.
extern int32_t shortDef1;   // 15
extern int32_t shortDef2;   // 2000
extern int32_t shortDef3;   // 4

class CvxQualifierImplementor : public Implementor, public virtual IQualifierImplementor {
public:
    // A null model is an assertion failure.
    void attachToQualifier(TriggerQualifier* model) override;
    IImplementor* asIImplementor() override { return this; }

    // TRIGauto: both auto timers, then the auto trigger on; any other mode: off.
    void setMode(uint32_t mode);
    void setHoldoff(float seconds);
    // Asks for an update while active.
    void qualifierChanged();

protected:
    void doActivate() override {}
    // The minimum holdoff and no auto trigger.
    void doDeactivate() override;
    // Mode, then holdoff, from the model.
    void doUpdate() override;

private:
    TriggerQualifier* qualifierModel = nullptr;
};

class CvxSequencerImplementor : public Implementor, public virtual ISequencerImplementor {
public:
    // delayEdgeSource: the delayed edge's source record (null: never the aux input).
    explicit CvxSequencerImplementor(const AnEnumInfo* delayEdgeSource = nullptr)
        : delayEdgeSourceRecord(delayEdgeSource)
    {
    }
    void attachToSequencer(TriggerSequencer* model) override { sequencerModel = model; }
    TriggerSequencer* getSequencerModel() const { return sequencerModel; }
    IImplementor* asIImplementor() override { return this; }
    // Off: the main event's values pass; on: the delayed type's, its skew moved by
    // the delay mode's path.
    double timeSkew(double incoming, ITriggerType* type) override;
    int32_t timeInterpolator(int32_t incoming, ITriggerType* type) override;

protected:
    void doActivate() override {}
    // The delayed trigger stays as it was.
    void doDeactivate() override {}
    // ON: the delay set-up by time or by events (with the aux path to the B trigger
    // when events are counted on the aux input); otherwise the main trigger only.
    void doUpdate() override;

private:
    TriggerSequencer* sequencerModel = nullptr;
    const AnEnumInfo* delayEdgeSourceRecord = nullptr;
};
