// The hardware side of the qualifier and of the delayed event's sequencer. The
// sequencer implementor answers the whole trigger's skew and time interpolator
// while the delayed trigger is on; neither programs holdoff, mode or delay
// hardware yet (the supervisor's set-up stands).
#pragma once
#include <cstdint>

#include "mapper/implementor.h"
#include "trigger/trigger_sequencers.h"

class CvxQualifierImplementor : public Implementor, public virtual IQualifierImplementor {
public:
    void attachToQualifier(TriggerQualifier* qualifierArg) override { qualifier = qualifierArg; }
    IImplementor* asIImplementor() override { return this; }

protected:
    void doActivate() override {}
    void doDeactivate() override {}
    void doUpdate() override {}

private:
    TriggerQualifier* qualifier = nullptr;
};

class CvxSequencerImplementor : public Implementor, public virtual ISequencerImplementor {
public:
    void attachToSequencer(TriggerSequencer* sequencerArg) override { sequencer = sequencerArg; }
    IImplementor* asIImplementor() override { return this; }
    // Off: the main event's values pass; on: the delayed type's, its skew moved by
    // the delay mode's path.
    double timeSkew(double incoming, ITriggerType* type) override;
    int32_t timeInterpolator(int32_t incoming, ITriggerType* type) override;

protected:
    void doActivate() override {}
    void doDeactivate() override {}
    void doUpdate() override {}

private:
    TriggerSequencer* sequencer = nullptr;
};
