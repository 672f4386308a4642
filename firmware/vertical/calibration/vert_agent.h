// The vertical agent: the one object through which table rebuilds (and, once
// they exist, the compensation's channel and hardware steps) reach the channels.
// Its semaphore serialises table uploads.
#pragma once
#include <cstdint>

#include "semLib.h"

class VertAbstractAgent {
public:
    VertAbstractAgent();
    virtual ~VertAbstractAgent();
    VertAbstractAgent(const VertAbstractAgent&) = delete;
    VertAbstractAgent& operator=(const VertAbstractAgent&) = delete;

    // Rebuilds and uploads the channel's tables while holding the semaphore.
    void installChannelLUT(int32_t channel);

private:
    SEM_ID semaphore;
};

class VertAgent : public VertAbstractAgent {};

extern VertAbstractAgent* theVertAgent;

// The rebuild of one channel's tables on its context: the empty table first, the
// routes, then (holding the probe-characteristics section) behaviours, tables and
// stored calibration, and last the database tables.
void buildAndUploadLUT(int32_t channel);
// Asks for a rebuild of channels 4, 3, 2 and 1 through the probe monitor.
void vertUploadTables();
