// The pulse trigger's hardware implementors: each update reads the type's settings
// fresh from its model and programs the whole pulse class through the supervisor;
// each answers its path's time skew (seconds) and interpolator 0 (the main event's).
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

// Programs the main event and routes the source to both events (two thresholds);
// runts wider than a time go through the glitch filter, the others the runt path.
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

// An either-polarity timeout runs on the delayed event's path and parks the
// source's main level at the bottom.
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
