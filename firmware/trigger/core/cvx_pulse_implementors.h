// The pulse trigger's hardware implementors: each update reads every getter of
// its model and programs its pulse class through the supervisor.
#pragma once
#include <cstdint>

#include "trigger/pulse_types.h"

class CvxPGImplementor : public PGImplementor {
public:
    double timeSkew() override;
    int32_t timeInterpolator() override { return 0; }

protected:
    void doUpdate() override;
};

// Programs the main event and routes the source to both events (two thresholds).
class CvxPRImplementor : public PRImplementor {
public:
    double timeSkew() override;
    int32_t timeInterpolator() override { return 0; }

protected:
    void doUpdate() override;
};

class CvxPWImplementor : public PWImplementor {
public:
    double timeSkew() override;
    int32_t timeInterpolator() override { return 0; }

protected:
    void doUpdate() override;
};

// An either-polarity timeout also routes its source to the delayed event.
class CvxPTImplementor : public PTImplementor {
public:
    double timeSkew() override;
    int32_t timeInterpolator() override { return 0; }

protected:
    void doUpdate() override;
};

// Transition time (and the AMI communication trigger, which shows itself as one).
class CvxPNImplementor : public PNImplementor {
public:
    double timeSkew() override;
    int32_t timeInterpolator() override { return 0; }

protected:
    void doUpdate() override;
};
