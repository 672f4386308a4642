// The logic trigger's hardware implementors (pattern, state, setup/hold): their
// activation selects the logic trigger type, their update programs the class.
#pragma once
#include <cstdint>

#include "trigger/logic_types.h"

class CvxLPImplementor : public LPImplementor {
public:
    double timeSkew() override { return 0.0; }
    int32_t timeInterpolator() override { return 0; }

protected:
    void doActivate() override;
    void doUpdate() override;
};

class CvxLSImplementor : public LSImplementor {
public:
    double timeSkew() override { return 0.0; }
    int32_t timeInterpolator() override { return 0; }

protected:
    void doActivate() override;
    void doUpdate() override;
};

// Clock source on the main event, data source on the delayed event.
class CvxLSHImplementor : public LSHImplementor {
public:
    double timeSkew() override { return 0.0; }
    int32_t timeInterpolator() override { return 0; }

protected:
    void doActivate() override;
    void doUpdate() override;
};
