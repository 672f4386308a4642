// The logic trigger's hardware implementors (pattern, state, setup/hold). The logic
// hardware is one AND gate over the four channel comparators, output invertible and
// each input high, low or ignored: the implementors reduce the user's function,
// inputs and condition to it. Activation makes the main event's path a logic trigger.
#pragma once
#include <cstdint>

#include "trigger/logic_types.h"

class CvxLPImplementor : public LPImplementor {
public:
    // Channel 1's path; through the glitch filter when time-qualified.
    double timeSkew() override;
    int32_t timeInterpolator() override { return 0; }

    void updateFunction();
    void updateInputs();
    void updateInput(uint32_t channel);
    // The pattern's time limits (less or more than a time); nothing for true/false.
    void updateTiming();
    bool isTimeQualified();

protected:
    void doActivate() override;
    void doUpdate() override;
};

// Channels 1-3 into the gate, sampled on channel 4's edge (channel 4 itself ignored).
class CvxLSImplementor : public LSImplementor {
public:
    // Channel 4's (the clock's) path.
    double timeSkew() override;
    int32_t timeInterpolator() override { return 0; }

    void updateFunction();
    void updateInputs();
    void updateInput(uint32_t channel);

protected:
    void doActivate() override;
    void doUpdate() override;
};

// Clock source on the main event, data source on the delayed event; the window
// of setup plus hold is at least 2 ns.
class CvxLSHImplementor : public LSHImplementor {
public:
    double timeSkew() override;
    int32_t timeInterpolator() override { return 0; }

protected:
    void doActivate() override;
    void doUpdate() override;
};
