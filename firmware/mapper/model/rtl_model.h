// Models of the acquisition block: a model watches real-time data and, when they
// change, reacts in the next pass at priority 0 (before any implementor is switched
// off at 1, on at 4, or updated at 5). Models live from hookup to power-off.
#pragma once
#include <cstdint>

#include "mapper/acq_rtl_data.h"

class IModel {
public:
    virtual void hookup() = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual ~IModel() = default;
};

class RtlModel : public virtual IModel {
public:
    RtlModel() = default;
    // Registers the model's reaction (dataChanged) at priority 0.
    void hookup() override;
    void activate() override;
    void deactivate() override;
    ~RtlModel() override;   // never destroyed: asserts

    // The reaction: only an active model digests the change.
    virtual void dataChanged();
    // An active model goes through deactivate and activate again.
    virtual void refresh();
    virtual void doDataChanged() = 0;
    virtual void doEarlyActivate() = 0;
    virtual void doEarlyDeactivate() = 0;

    // The reaction runs whenever the datum that delivers the record arrives.
    void subscribeToData(void* data);
    // The same if some datum delivers the record; whether it subscribed.
    bool subscribeIfData(void* data);
    void subscribeToChange(unsigned long identifier);
    bool isActive() const { return active == 1; }

private:
    CommandCaller<RtlModel>* scheduler = nullptr;
    int32_t active = 0;
};
