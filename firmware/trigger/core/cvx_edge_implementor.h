// The hardware implementor of the edge-like trigger types (main and delayed
// edge, the communication types that trigger on a data or clock edge): source,
// coupling and slope of the model's event through the supervisor's routing
// operations, and the auxiliary input of a delayed trigger that counts events.
#pragma once
#include <cstdint>

#include "trigger/edge_type.h"

class CvxEdgeImplementor : public EdgeImplementor {
public:
    // The hardware's type code of an edge trigger.
    static constexpr int32_t kEdgeTypeCode = 47;
    virtual int32_t getTypeId() { return kEdgeTypeCode; }
    double timeSkew() override;
    // The delayed event's trigger is timed by the second interpolator.
    int32_t timeInterpolator() override;

    // The delay sequencer record's delay-by word (the factory's); null: delay by time.
    static void useDelayBy(const uint32_t* delayByWord) { delayBy = delayByWord; }

protected:
    void doActivate() override {}
    void doUpdate() override;
    void doDeactivate() override;

private:
    static inline const uint32_t* delayBy = nullptr;
};
