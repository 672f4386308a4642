// The edge trigger's hardware implementor: source, coupling and slope of the
// model's event through the supervisor's routing operations.
#pragma once
#include <cstdint>

#include "trigger/edge_type.h"

class CvxEdgeImplementor : public EdgeImplementor {
public:
    double timeSkew() override;
    // The delayed event's trigger is timed by the second interpolator.
    int32_t timeInterpolator() override;

protected:
    void doUpdate() override;
    void doDeactivate() override;
};
